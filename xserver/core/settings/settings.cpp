#include "xserver/core/settings/settings.h"

#include <map>

#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/hooks/graphics_hooks.h"

namespace xserver {
namespace {

constexpr int32_t kSmallestReceiveBuffer = 4096;
constexpr int32_t kObsoleteBackingStoreMode = 3;
constexpr int32_t kBackingStoreWhenMapped = 2;
constexpr int32_t kLastFontServerQuestionMode = 2;
constexpr int32_t kWindows95PatternSize = 8;
constexpr int32_t kDecwindowsLayer = 1;

constexpr Setting kCachedDrawingSettings[] = {
    Setting::GdiLines,         Setting::ThinWidthOneLines,
    Setting::GdiWholeEllipses, Setting::GdiPatternFills,
    Setting::SpansAsLines,     Setting::MaskedSpansAsLines,
    Setting::GdiPartialArcs,   Setting::BestPatternSize,
    Setting::BatchDrawCount,   Setting::BatchPeriod,
    Setting::GdiCircles,       Setting::GdiEllipses,
    Setting::DrawingOption,    Setting::PatternPolygonHeightLimit,
};

std::map<Setting, int32_t> numericMemory;
std::map<StringSetting, std::string> stringMemory;

int32_t InRange(Setting id, int32_t value) {
  const NumericSettingInfo& info = *FindSetting(id);
  const bool isSwitch = info.lowest == 0 && info.highest == 1;
  return isSwitch ? value != 0 : std::clamp(value, info.lowest, info.highest);
}

void Load(Setting id) { ActiveSetting(id) = InRange(id, StoredSetting(id)); }

bool OnWindowsNT() { return frontendHooks.GetWindowsPlatform() == WindowsPlatform::NT; }

// Only Windows 95 and 98 run short of GDI resources; there the store keeps the percentage as a 16-bit value.
void LoadFreeGdiThreshold() {
  if (OnWindowsNT()) return;
  const auto stored = static_cast<uint16_t>(StoredSetting(Setting::FreeGdiThreshold));
  ActiveSetting(Setting::FreeGdiThreshold) = InRange(Setting::FreeGdiThreshold, stored);
}

void LimitBatchDrawCount() {
  int32_t& count = ActiveSetting(Setting::BatchDrawCount);
  count = std::min(count, ActiveSetting(Setting::BatchPeriod));
}

// Gives an existing file its full path, in the store as well.
void NormalizePathSetting(StringSetting id) {
  const std::string path = frontendHooks.FullPathIfExists(ActiveSetting(id));
  if (path.empty() || path == ActiveSetting(id)) return;
  ActiveSetting(id) = path;
  StoreSetting(id, path);
}

void ApplyDerivedValues() {
  if (!OnWindowsNT()) ActiveSetting(Setting::BestPatternSize) = kWindows95PatternSize;
  LimitBatchDrawCount();
  int32_t& bufferSize = ActiveSetting(Setting::ReceiveBufferSize);
  if (bufferSize != 0) bufferSize = std::max(bufferSize, kSmallestReceiveBuffer);
  int32_t& question = ActiveSetting(Setting::FontServerQuestion);
  if (question < 0 || question > kLastFontServerQuestionMode) question = 0;
  NormalizePathSetting(StringSetting::ColorDatabaseFile);
  NormalizePathSetting(StringSetting::ResourceDatabaseFile);
  std::string& siteHelp = ActiveSetting(StringSetting::SiteHelpFile);
  siteHelp = frontendHooks.FullPathIfExists(siteHelp);
}

void LoadBackingStoreGroup() {
  Load(Setting::SaveUnders);
  if (StoredSetting(Setting::BackingStoreMode) == 0) ActiveSetting(Setting::SaveUnders) = 0;
}

void LoadWindowsGroup() {
  Load(Setting::AllowWindowManagerHandover);
  if (SettingOn(Setting::ScreenWindowMode)) {
    ActiveSetting(Setting::KeepWindowsInWorkArea) = 0;
    ActiveSetting(Setting::HonourProgramPosition) = 1;
  } else {
    Load(Setting::KeepWindowsInWorkArea);
    Load(Setting::HonourProgramPosition);
  }
}

void LoadLinesGroup() {
  Load(Setting::ThinWidthOneLines);
  if (SettingOn(Setting::GdiLines)) ActiveSetting(Setting::ThinWidthOneLines) = 1;
}

}  // namespace

constinit std::array<int32_t, kSettingsOfEachKind> settings_detail::numericCopies = [] {
  std::array<int32_t, kSettingsOfEachKind> copies{};
  for (const NumericSettingInfo& info : kNumericSettings)
    copies[static_cast<int>(info.id) - kFirstNumericSetting] = std::max(info.initial, info.lowest);
  return copies;
}();

int32_t StoredSetting(Setting id) {
  if (settingStoreHooks.GetNumeric) return settingStoreHooks.GetNumeric(id);
  if (numericMemory.contains(id)) return numericMemory[id];
  const NumericSettingInfo* info = FindSetting(id);
  return info ? info->initial : 0;
}

std::string StoredSetting(StringSetting id) {
  if (settingStoreHooks.GetString) return settingStoreHooks.GetString(id);
  if (stringMemory.contains(id)) return stringMemory[id];
  const StringSettingInfo* info = FindSetting(id);
  return std::string(info ? info->initial : "");
}

void StoreSetting(Setting id, int32_t value) {
  if (settingStoreHooks.SetNumeric)
    settingStoreHooks.SetNumeric(id, value);
  else
    numericMemory[id] = value;
}

bool StoreSetting(StringSetting id, const std::string& value) {
  if (settingStoreHooks.SetString) return settingStoreHooks.SetString(id, value);
  stringMemory[id] = value;
  return true;
}

std::string& ActiveSetting(StringSetting id) {
  static std::map<StringSetting, std::string> copies;
  const auto [copy, isNew] = copies.try_emplace(id);
  if (isNew) copy->second = StoredSetting(id);
  return copy->second;
}

void LoadServerSettings() {
  if (StoredSetting(Setting::BackingStoreMode) == kObsoleteBackingStoreMode)
    StoreSetting(Setting::BackingStoreMode, kBackingStoreWhenMapped);
  for (const NumericSettingInfo& info : kNumericSettings) {
    if (info.id != Setting::FreeGdiThreshold) Load(info.id);
  }
  LoadFreeGdiThreshold();
  for (const StringSettingInfo& info : kStringSettings) ActiveSetting(info.id) = StoredSetting(info.id);
  ApplyDerivedValues();
  ReloadSettingsGroup(SettingsGroup::All);
  graphicsHooks.SettingsLoaded();
  desktopHooks.SettingsLoaded();
  frontendHooks.SettingsLoaded();
  settingStoreHooks.SettingsLoaded();
}

void ReloadSettingsGroup(SettingsGroup group) {
  using enum SettingsGroup;
  const bool all = group != Windows && group != BackingStore && group != Lines && group != WindowsAndLines;
  if (all || group == BackingStore) LoadBackingStoreGroup();
  if (all || group == Windows || group == WindowsAndLines) LoadWindowsGroup();
  if (all || group == Lines || group == WindowsAndLines) LoadLinesGroup();
}

bool UpdateCachedSetting(Setting id, int32_t value) {
  if (std::ranges::count(kCachedDrawingSettings, id) == 0) return false;
  if (id == Setting::BestPatternSize && !OnWindowsNT()) return false;
  ActiveSetting(id) = InRange(id, value);
  return true;
}

std::string VendorString() {
  const bool decwindows = ActiveSetting(Setting::KeyboardLayer) == kDecwindowsLayer;
  return (decwindows ? "DECWINDOWS compatibility. " : "") + ActiveSetting(StringSetting::VendorName);
}

}  // namespace xserver
