#include "xserver/companions/definitions/definition_base.h"

#include <windows.h>

#include "base/text.h"
#include "base/win/files.h"
#include "xserver/companions/definitions/definition_factory.h"
#include "xserver/companions/definitions/message_text.h"
#include "xserver/companions/definitions/path_parts.h"

namespace xserver::definitions {
namespace {

constexpr AttributeKey kCommonKeys[] = {
    {Attribute::Description, "Description"},
    {Attribute::SavedDescription, "SavedDescription"},
    {Attribute::AutoDescription, "AutoDescription"},
    {Attribute::Version, "Version"},
    {Attribute::Temporary, "Temporary"},
    {Attribute::Type, "Type"},
    {Attribute::Name, "Name"},
};

constexpr char kTemporaryExtension[] = "ztt";
constexpr size_t kShortNameLength = 8;
constexpr int kMostNumberedNames = 1000;

// The name of an 8.3 file that does not exist yet: the name itself, else the name cut to make room for a number.
bool MakeUniqueName(PathParts& parts) {
  if (!parts.ExistsOrCreatable() && parts.FileName().size() > kShortNameLength)
    parts.SetFileName(parts.FileName().substr(0, kShortNameLength));
  if (!parts.ExistsOrCreatable()) return false;
  if (!parts.Exists()) return true;
  std::string name = parts.FileName();
  if (name.size() < 7) name += "0000000";
  for (int number = 0; number < kMostNumberedNames; ++number) {
    const size_t kept = number < 10 ? 7 : number < 100 ? 6 : 5;
    parts.SetFileName(name.substr(0, kept) + std::to_string(number));
    if (!parts.Exists()) return true;
  }
  return false;
}

}  // namespace

bool ReadDefinitionHeader(DefinitionPersist& profile, DefinitionHeader& header, int32_t fallbackType,
                          int16_t descriptionSize, bool stayInOldSection) {
  profile.SetSection(kCurrentSection);
  header.version = profile.GetIntDefault("Version", 0);
  if (header.version != 0) {
    header.temporary = profile.GetIntDefault("Temporary", 0);
    header.type = profile.GetIntDefault("Type", static_cast<int16_t>(fallbackType));
  } else {
    profile.SetSection(kOldSection);
    if (profile.GetStringDefault(nullptr, "", 5).empty()) {
      profile.SetSection(kCurrentSection);
      return false;
    }
    header.temporary = 0;
    header.version = profile.GetIntDefault("Version", 0);
    header.type = static_cast<int32_t>(DefinitionType::RemoteClient);
  }
  header.description = profile.GetString("Description", descriptionSize);
  if (!stayInOldSection || profile.GetSection() != kOldSection) profile.SetSection(kCurrentSection);
  return true;
}

DefinitionBase::DefinitionBase() {
  SetString(Attribute::Name, DefinitionTexts().Text(Message::DefaultDefinitionName), true);
  ClearAllModified();
}

DefinitionBase::DefinitionBase(const DefinitionFactory& factory) : DefinitionBase() {
  const DefinitionHeader& header = factory.Header();
  SetString(Attribute::Description, header.description, true);
  SetString(Attribute::SavedDescription, header.description, true);
  SetInt(Attribute::Version, header.version, true);
  SetInt(Attribute::Temporary, header.temporary, true);
  fileName_ = factory.GetFileName();
}

int32_t DefinitionBase::DefaultNumber(Attribute id) const {
  switch (id) {
    case Attribute::AutoDescription:
      return 1;
    case Attribute::Version:
    case Attribute::Temporary:
      return 0;
    case Attribute::Type:
      return static_cast<int32_t>(GetType());
    default:
      return DefaultInt(id);
  }
}

int32_t DefinitionBase::GetInt(Attribute id) const {
  const auto found = table_.find(id);
  return found != table_.end() ? found->second.number : DefaultNumber(id);
}

int DefinitionBase::SetInt(Attribute id, int32_t value, bool mark) {
  const auto found = table_.find(id);
  if (found == table_.end()) {
    table_[id] = Record{std::nullopt, value, Kind::Number, mark, KeyName(id).value_or("")};
  } else if (found->second.number != value) {
    found->second.number = value;
    if (mark) found->second.modified = true;
  }
  return 0;
}

std::string DefinitionBase::TableString(Attribute id) const {
  const auto found = table_.find(id);
  if (found == table_.end()) return DefaultString(id);
  return found->second.text.value_or("");
}

std::string DefinitionBase::GetString(Attribute id) { return TableString(id); }

std::string DefinitionBase::CopyString(Attribute id, size_t size) {
  if (size == 0) return "";
  return GetString(id).substr(0, size - 1);
}

int DefinitionBase::SetString(Attribute id, const std::string& text, bool mark) {
  const auto found = table_.find(id);
  if (found == table_.end()) {
    if (!text.empty()) table_[id] = Record{text, 0, Kind::Text, mark, KeyName(id).value_or("")};
    return 0;
  }
  if (found->second.text == text) return 0;
  found->second.text = text;
  if (mark) found->second.modified = true;
  return 0;
}

bool DefinitionBase::IsModified(Attribute id) const {
  const auto found = table_.find(id);
  return found != table_.end() && found->second.modified;
}

bool DefinitionBase::IsAnyModified() const {
  for (const auto& [id, record] : table_)
    if (record.modified) return true;
  return false;
}

void DefinitionBase::ClearModified(Attribute id) {
  if (const auto found = table_.find(id); found != table_.end()) found->second.modified = false;
}

void DefinitionBase::ClearAllModified() {
  for (auto& [id, record] : table_) record.modified = false;
}

void DefinitionBase::MarkSaved() {
  loaded_ = false;
  ClearAllModified();
}

bool DefinitionBase::SetFileName(const std::string& path) {
  fileName_ = path;
  const PathParts parts{path};
  SetString(Attribute::Name, parts.NameWithExtension(), true);
  return true;
}

bool DefinitionBase::SaveTemporary(PathParts& parts) {
  const std::unique_ptr<DefinitionBase> copy = Clone();
  copy->SetInt(Attribute::Temporary, 1, true);
  parts.SetFileName(TemporaryName());
  parts.SetExtension(kTemporaryExtension);
  if (!MakeUniqueName(parts)) return false;
  return copy->SaveToFile(parts.FullPath());
}

std::string DefinitionBase::FormatMessageText(Message id) { return DefinitionTexts().Text(id); }

std::optional<std::string> DefinitionBase::KeyName(Attribute id) const {
  if (auto common = FindKeyName(kCommonKeys, id)) return common;
  return ClassKeyName(id);
}

bool DefinitionBase::LoadFromFile(const std::optional<std::string>& path) {
  if (loaded_) return false;
  return ReloadFromFile(path);
}

bool DefinitionBase::ReloadFromFile(const std::optional<std::string>& path) {
  const std::string file = path.value_or(fileName_);
  Profile profile{file};
  return profile.IsOpen() && ReadFromProfile(profile);
}

bool DefinitionBase::SaveToFile(const std::optional<std::string>& path) {
  const std::string file = path.value_or(fileName_);
  if (file.empty() || !FileExistsOrCreatable(file)) return false;
  win::FileReplacement replacement{win::FullPath(file)};
  if (win::FileExists(file)) {
    const auto earlier = win::ReadWholeFile(file);
    if (!earlier || !replacement.Write(*earlier)) return false;
  }
  if (!replacement) return false;
  Profile profile{replacement.HandOver()};
  return profile.IsOpen() && WriteToProfile(profile) && replacement.Commit();
}

void DefinitionBase::ReadText(DefinitionPersist& profile, Attribute id, int16_t size) {
  const std::optional<std::string> key = KeyName(id);
  if (key) SetString(id, profile.GetString(key->c_str(), size), true);
}

void DefinitionBase::ReadNumber(DefinitionPersist& profile, Attribute id) {
  const std::optional<std::string> key = KeyName(id);
  if (key) SetInt(id, profile.GetIntDefault(key->c_str(), static_cast<int16_t>(DefaultNumber(id))), true);
}

bool DefinitionBase::WriteText(DefinitionPersist& profile, Attribute id) {
  const std::optional<std::string> key = KeyName(id);
  return key && profile.WriteString(key->c_str(), GetString(id));
}

bool DefinitionBase::WriteNumber(DefinitionPersist& profile, Attribute id) {
  const std::optional<std::string> key = KeyName(id);
  return key && profile.WriteInt(key->c_str(), GetInt(id));
}

bool DefinitionBase::ReadFromProfile(DefinitionPersist& profile) {
  DefinitionHeader header;
  if (!ReadDefinitionHeader(profile, header, static_cast<int32_t>(GetType()), kDescriptionSize, true)) return false;
  // A file of the oldest layout has no version of its own, whatever its "Client Startup" says.
  const bool oldestLayout = profile.GetSection() == kOldSection;
  SetInt(Attribute::Version, oldestLayout ? 0 : header.version, true);
  SetInt(Attribute::Temporary, header.temporary, true);
  SetString(Attribute::Description, header.description, true);
  SetString(Attribute::SavedDescription, header.description, true);
  SetInt(Attribute::AutoDescription, 0, true);
  const bool read = Read(profile);
  profile.SetSection(kCurrentSection);
  if (GetInt(Attribute::AutoDescription) != 0) UpdateAutoDescription();
  loaded_ = true;
  ClearAllModified();
  return read;
}

bool DefinitionBase::WriteToProfile(DefinitionPersist& profile) {
  profile.SetSection(kCurrentSection);
  bool header = WriteNumber(profile, Attribute::AutoDescription) && profile.WriteInt("Version", kCurrentVersion) &&
                WriteNumber(profile, Attribute::Type) && WriteNumber(profile, Attribute::Temporary) &&
                WriteText(profile, Attribute::Description);
  SetString(Attribute::SavedDescription, GetString(Attribute::Description), true);
  if (!header) return false;
  if (!Write(profile)) return false;
  ClearAllModified();
  return true;
}

std::unique_ptr<DefinitionBase> CloneDefinition(const DefinitionBase& definition) { return definition.Clone(); }

}  // namespace xserver::definitions
