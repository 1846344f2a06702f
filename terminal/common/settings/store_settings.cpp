#include <algorithm>

#include "base/scope_guard.h"
#include "base/text.h"
#include "terminal/common/app_state.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/global_store.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/record_access.h"
#include "terminal/common/settings/setting_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr int kErrorTextAsNumber = 88;
// Scripts written for an older limit ask for this length when they mean "as long as possible".
constexpr int kLongestVariable = 32767;

// Set while the handler of a recorded change runs: what it changes in turn happens again on playback by itself.
bool recorderGuard = false;

std::size_t Index(SettingId id) { return static_cast<std::size_t>(id); }

bool IsKept(const SettingItem& item, StoreFlags flags) {
  return (flags.Has(StoreFlag::KeepLocked) && !item.flags.Has(SettingFlag::Changeable)) ||
         (flags.Has(StoreFlag::KeepSiteLocked) && !item.flags.Has(SettingFlag::Unlockable));
}

int Narrow(SettingType type, int value) {
  if (type == SettingType::Long || type == SettingType::Seconds) return value;
  return type == SettingType::Short ? static_cast<std::int16_t>(value) : static_cast<std::uint8_t>(value);
}

int Clamp(const SettingItem& item, int value, bool report) {
  if (item.size > 2) return value;
  const int minimum = GetSettingMinimum(item.id);
  const int maximum = GetSettingMaximum(item.id);
  if (value >= minimum && value <= maximum) return value;
  if (item.id == Id::VariableLength && value == kLongestVariable) return maximum;
  if (report) SettingStoreHooks().ReportValueOutOfRange(item.id, value);
  return value > maximum ? maximum : minimum;
}

void TraceSettingChange(SettingId id) {
  if (id >= Id::ElapsedTime && id <= Id::EventTrace) return;
  const int number = static_cast<int>(id);
  if (number > 0xFF) Scripts().TraceEvent(TraceType::SettingHigh, number >> 8);
  Scripts().TraceEvent(TraceType::SettingLow, number);
}

// Whether the recorder writes a change of the setting as a line of its own.
bool RecordedByItself(const SettingItem& item, int value) {
  return item.flags.Has(SettingFlag::HasKeyword) || !Automation().DescribeSettingForScript(item.id, value).empty();
}

// What goes with one change of a value: the modified mark, the event trace and the script recorder. A number is
// recorded only when it changed in the session; a text whatever record it went into, with the session's value.
class Change {
 public:
  enum class Of { Number, Text };

  Change(Of kind, const SettingItem& item, int value, const SettingsRecord& record, StoreFlags flags) : id_(item.id) {
    const bool current = IsCurrent(record);
    const bool marked = !flags.HasAny(StoreFlag::Internal | StoreFlag::Unmarked);
    if (current && marked && item.flags.Has(SettingFlag::InDocument)) SetSettingsModified(SettingsPart::Terminal);
    if (current && record.IsOn(Id::EventTrace)) TraceSettingChange(id_);
    if (!Scripts().IsRecording() || (kind == Of::Number && !current)) return;
    recorded_ = !recorderGuard;
    if (RecordedByItself(item, value)) recorderGuard = true;
  }

  void Record() const {
    if (recorded_) Scripts().RecordSetting(id_);
  }

 private:
  SettingId id_;
  bool recorded_ = false;
  base::ScopedValue<bool> guard_{recorderGuard, recorderGuard};
};

void StoreNumber(SettingItem& item, int value, SettingsRecord& record, StoreFlags flags) {
  const int oldValue = std::exchange(record.numbers[Index(item.id)], value);
  if (value == oldValue) return;
  const Change change(Change::Of::Number, item, value, record, flags);
  if (!flags.Has(StoreFlag::Internal)) {
    SettingStoreHooks().ApplySettingChange(item.id, value, oldValue, record, flags);
    const bool refused = record.Number(item.id) == oldValue;
    if (refused) return;
  }
  change.Record();
}

std::optional<int> FindTerminalId(std::string_view name) {
  const ValueNames names = GetSettingItem(Id::TerminalId).valueNames;
  const auto found = std::ranges::find(names, name);
  if (found == names.end()) return std::nullopt;
  return static_cast<int>(found - names.begin());
}

bool IsAcceptable(SettingId id, std::string_view text) {
  switch (id) {
    case Id::OleServerName:
      return text.find_first_of(" \t\n\v\f\r") == text.npos;
    case Id::TerminalIdName:
      return FindTerminalId(text).has_value();
    case Id::AutoDetectAsciiList:
    case Id::AutoDetectBinaryList:
    case Id::AutoDetectImageList:
    case Id::AutoDetectScanList:
      return !SettingStoreHooks().RefusesExtensionList(id, text);
    default:
      return true;
  }
}

// A terminal name in small letters is stored in capitals, and the store that gave it so is told that its name was
// not one of the names.
bool StoredInCapitals(const SettingItem& item, const std::string& text, SettingsRecord& record, StoreFlags flags) {
  if (item.id != Id::TerminalIdName) return false;
  const std::string capitals = base::ToUpper(text);
  if (capitals == text) return false;
  PutSettingText(item.id, capitals, record, flags);
  return true;
}

std::string FitText(const SettingItem& item, std::string_view text) {
  if (item.type != SettingType::CountedText) text = TruncateAtChar(text, '\0');
  return std::string(text.substr(0, static_cast<std::size_t>(item.size - 1)));
}

SettingError StoreText(SettingItem& item, const std::string& text, SettingsRecord& record, StoreFlags flags) {
  if (record.Text(item.id) == text) return SettingError::None;
  if (StoredInCapitals(item, text, record, flags)) return SettingError::BadValue;
  // The lists of one record are judged against each other, so only the session's can be checked.
  const bool isList = item.id >= Id::AutoDetectAsciiList && item.id <= Id::AutoDetectScanList;
  const bool checked = !isList || (IsCurrent(record) && !flags.Has(StoreFlag::DocumentOnly));
  if (checked && !IsAcceptable(item.id, text)) return SettingError::BadValue;

  const Change change(Change::Of::Text, item, 0, record, flags);
  record.texts[Index(item.id)] = text;
  if (item.id == Id::TerminalIdName) PutSettingValue(Id::TerminalId, *FindTerminalId(text), record, flags);
  if (!flags.Has(StoreFlag::Internal)) SettingStoreHooks().SetSettingSpecial(item.id, text, record, flags);
  change.Record();
  return SettingError::None;
}

}  // namespace

void PutSettingValue(SettingId id, SettingValue value, SettingsRecord& record, StoreFlags flags) {
  SettingItem& item = GetSettingItem(id);
  if (item.size == 0) return;
  if (IsTextSetting(id)) return SettingStoreHooks().ReportError(kErrorTextAsNumber);
  if (IsKept(item, flags)) return;
  if (!item.flags.Has(SettingFlag::PerSession)) {
    if (GetSettingValueIn(id, record) != value.number) PutGlobalValue(id, value.number, record, flags);
    if (!LiesInside(item, record)) return;
  }
  const bool report = IsCurrent(record) && !flags.Has(StoreFlag::Quiet);
  const int number = flags.Has(StoreFlag::Internal) ? value.number : Clamp(item, value.number, report);
  StoreNumber(item, Narrow(item.type, number), record, flags);
}

SettingError PutSettingText(SettingId id, std::string_view text, SettingsRecord& record, StoreFlags flags) {
  SettingItem& item = GetSettingItem(id);
  const bool character = item.type == SettingType::Character;
  if (item.size == 0 || (!character && !IsTextSetting(id))) return SettingError::BadValue;
  if (IsKept(item, flags)) return SettingError::None;
  if (character) {
    StoreNumber(item, text.empty() ? 0 : static_cast<std::uint8_t>(text.front()), record, flags);
    return SettingError::None;
  }
  if (!item.flags.Has(SettingFlag::PerSession)) {
    if (GetSettingTextIn(id, record) == text) return SettingError::None;
    const SettingError error = PutGlobalText(id, text, record, flags);
    if (error != SettingError::None || !LiesInside(item, record)) return error;
  }
  return StoreText(item, FitText(item, text), record, flags);
}

void SetSettingValueIn(SettingId id, SettingValue value, SettingsRecord& record) {
  if (IsTextSetting(id) || GetSettingValueIn(id, record) == value.number) return;
  PutSettingValue(id, value, record);
  if (id == Id::HostCharacterSet) SettingStoreHooks().MatchFontToHostCharset(record);
}

namespace {
SettingError PutSettingCounted(SettingId id, std::string_view counted, SettingsRecord& record, StoreFlags flags) {
  if (counted.empty()) return SettingError::BadValue;
  const auto length = static_cast<std::uint8_t>(counted.front());
  return PutSettingText(id, counted.substr(1, length), record, flags);
}
}  // namespace

SettingError SetSettingCounted(SettingId id, std::string_view counted) {
  return PutSettingCounted(id, counted, CurrentSettings(), {});
}

SettingError SetSettingCountedIn(SettingId id, std::string_view counted, SettingsRecord& record) {
  return PutSettingCounted(id, counted, record, StoreFlag::Internal);
}

void ReapplySetting(SettingId id) {
  if (IsTextSetting(id)) return;
  const int value = GetSetting(id);
  SettingStoreHooks().ApplySettingChange(id, value, value, CurrentSettings(), {});
}

void SetSetting(SettingId id, SettingValue value) {
  const bool internal = App().mode.Has(AppMode::InternalChange);
  PutSettingValue(id, value, CurrentSettings(), internal ? StoreFlag::Internal : StoreFlags{});
}

void CopySetting(SettingId id, SettingsRecord& to, const SettingsRecord& from, StoreFlags flags) {
  const SettingItem& item = GetSettingItem(id);
  if (&to == &from || (!LiesInside(item, to) && !LiesInside(item, from))) return;
  if (IsTextSetting(id)) {
    PutSettingText(id, GetSettingTextIn(id, from), to, flags);
  } else {
    PutSettingValue(id, GetSettingValueIn(id, from), to, flags);
  }
}

void CopySettingsRecord(SettingsRecord& to, const SettingsRecord& from, StoreFlags flags) {
  for (const SettingId id : SettingOrder()) {
    if (flags.Has(StoreFlag::DocumentOnly) && !GetSettingItem(id).flags.Has(SettingFlag::InDocument)) continue;
    CopySetting(id, to, from, flags);
  }
}

SettingHooks& SettingStoreHooks() {
  static constinit SettingHooks hooks;
  return hooks;
}

void ResetSettingToDefault(SettingId id, SettingsRecord& record, DefaultSet set, StoreFlags flags) {
  const SettingsRecord& defaults = GetDefaultRecord(set);
  CopySetting(id, record, defaults, flags);
  const bool refused = &defaults == SiteDefaultsRecord().get() && !SettingsEqual(id, record, defaults);
  if (refused) CopySetting(id, record, GetDefaultRecord(DefaultSet::BuiltIn), flags);
}

void ResetSettings(SettingsRecord& record, DefaultSet set, StoreFlags flags) {
  const SettingsRecord& defaults = GetDefaultRecord(set);
  for (const SettingId id : SettingOrder()) {
    const SettingItem& item = GetSettingItem(id);
    if (!item.flags.Has(SettingFlag::PerSession) || IsKept(item, flags)) continue;
    if (IsCurrent(record)) {
      ResetSettingToDefault(id, record, set, flags);
    } else {
      record.numbers[Index(id)] = defaults.Number(id);
      record.texts[Index(id)] = defaults.Text(id);
    }
  }
}

}  // namespace terminal
