#include "terminal/connect/library_transfer/transfer_presets.h"

#include <map>

#include "base/win/unicode.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/library_transfer/transfer_options.h"
#include "terminal/resources/library_transfer_ids.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"

namespace terminal {
namespace {

using Id = SettingId;
using xfer::TransferServiceBlock;

constexpr std::string_view kEnglishNames[] = {"To OpenVMS", "To UNIX", "To Bulletin Board", "Standard", "Large Blocks"};
// In the order of TransferProtocol.
constexpr std::string_view kSuffixes[] = {"", "{Zmodem}", "{Xmodem}", "{Kermit}", "{FTP}", ""};
constexpr std::string_view kCharacterPrefix = "Chr$(";
constexpr DWORD kSectionNamesSize = 4096;

struct Value {
  int number = 0;
  std::string text;
  bool operator==(const Value&) const = default;
};

std::map<Id, Value> pendingSettings;

std::optional<int> ParseEnumeration(SettingId id, const std::string& text) {
  for (int value = GetSettingMinimum(id); value <= GetSettingMaximum(id); ++value) {
    for (const std::string& name :
         {Automation().ScriptValueName(id, value), GetSettingText(NameForm::Script, id, value)}) {
      if (!name.empty() && base::EqualsIgnoringCase(name, text)) return value;
    }
  }
  return std::nullopt;
}

// Of a preset's connection settings only those count that the connection's type has, and that differ.
std::string DifferingConnectionSettings(const std::string& text) {
  const std::vector<std::string> words = vcom::SplitSettingsText(text).value_or(std::vector<std::string>{});
  std::string differing;
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    std::string current;
    if (vcom::ReadNamedSetting(CurrentConnection(), words[i], current) != vcom::Error::None) continue;
    if (base::EqualsIgnoringCase(current, words[i + 1])) continue;
    differing += vcom::SettingPair(vcom::FindSetting(words[i])->property, words[i + 1]) + ' ';
  }
  return differing;
}

// Nothing when the text asks for no change: it names no permitted value.
std::optional<Value> ParseTransferSettingText(SettingId id, const std::string& text) {
  if (id == Id::ConnectionSettings) {
    const std::string differing = DifferingConnectionSettings(text);
    return differing.empty() ? std::nullopt : std::optional{Value{0, differing}};
  }
  if (IsTextSetting(id)) return Value{0, text};
  const SettingType type = GetSettingItem(id).type;
  std::optional<int> number = base::ParseNumber(text);
  if (type == SettingType::Boolean) number = base::EqualsIgnoringCase(text, "True");
  if (type == SettingType::Enumeration) number = ParseEnumeration(id, text);
  if (type == SettingType::Character) {
    if (!text.starts_with(kCharacterPrefix)) return std::nullopt;
    number = ParseSignedDecimal(text.substr(kCharacterPrefix.size()));
  }
  if (!number || *number < GetSettingMinimum(id) || *number > GetSettingMaximum(id)) return std::nullopt;
  return Value{*number};
}

std::vector<std::pair<Id, Value>> ReadPreset(const TransferServiceBlock& block) {
  const std::string section =
      std::string{TruncateAtChar(block.Text(xfer::SettingsOf(block.Protocol()).preset), '{', win::IsAnsiLeadByte)}
          .append(kSuffixes[base::ToNumber(block.Protocol())]);
  std::vector<std::pair<Id, Value>> settings;
  for (const std::string& key : GetProductProfileKeys(IDS_PRESET_FILE, section)) {
    const Id id = FindSettingByName(key);
    if (id == Id::None || !IsSettingModifiable(id)) continue;
    if (auto value = ParseTransferSettingText(id, GetProductProfileString(IDS_PRESET_FILE, section, key))) {
      settings.emplace_back(id, std::move(*value));
    }
  }
  return settings;
}

Value ValueInForce(const TransferServiceBlock& block, SettingId id) {
  if (const xfer::TransferOption* option = block.Find(id)) return {option->number, option->text};
  if (const auto pending = pendingSettings.find(id); pending != pendingSettings.end()) return pending->second;
  return {GetSetting(id), IsTextSetting(id) ? GetSettingString(id) : ""};
}

}  // namespace

std::vector<std::string> PresetNames(TransferProtocol protocol) {
  std::string sections(kSectionNamesSize, '\0');
  sections.resize(
      GetPrivateProfileSectionNamesA(sections.data(), kSectionNamesSize, ProductProfilePath(IDS_PRESET_FILE).c_str()));
  std::vector<std::string> names;
  for (const std::string_view section : base::SplitWords(sections, {"", 1})) {
    const std::string_view name = TruncateAtChar(section, '{', win::IsAnsiLeadByte);
    if (section.substr(name.size()) == kSuffixes[base::ToNumber(protocol)]) names.emplace_back(name);
  }
  return names;
}

std::string LocalizePresetName(const std::string& name) {
  const auto known = std::ranges::find(kEnglishNames, name);
  return known == std::end(kEnglishNames) ? name
                                          : LoadLangString(IDS_PRESET_NAMES + static_cast<UINT>(known - kEnglishNames));
}

std::string DelocalizePresetName(const std::string& name) {
  const auto stem = [](const std::string& text) { return text.substr(0, text.find('{')); };
  const std::string wanted = stem(name);
  for (size_t i = 0; i < std::size(kEnglishNames); ++i) {
    if (stem(LoadLangString(IDS_PRESET_NAMES + static_cast<UINT>(i))) == wanted)
      return stem(std::string{kEnglishNames[i]});
  }
  return wanted;
}

bool PresetMatchesBlock(const TransferServiceBlock& block) {
  return std::ranges::all_of(ReadPreset(block),
                             [&](const auto& entry) { return ValueInForce(block, entry.first) == entry.second; });
}

void ApplyPresetToBlock(TransferServiceBlock& block) {
  ClearPendingSettings();
  for (const auto& [id, value] : ReadPreset(block)) {
    if (ValueInForce(block, id) == value) continue;
    if (!block.Find(id)) {
      pendingSettings[id] = value;
      continue;
    }
    block.Set(id, value.number);
    block.SetText(id, value.text);
    ApplyPresetSideEffects(block, id);
  }
}

void ApplyPendingSettings() {
  for (const auto& [id, value] : std::exchange(pendingSettings, {})) {
    if (IsTextSetting(id)) SetSettingText(id, value.text);
    if (!IsTextSetting(id)) SetSetting(id, value.number);
  }
}

void ClearPendingSettings() { pendingSettings.clear(); }

}  // namespace terminal
