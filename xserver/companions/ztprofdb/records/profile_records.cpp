#include "xserver/companions/ztprofdb/records/profile_records.h"

#include "base/text.h"

namespace ztprofdb {
namespace {

constexpr char kOptionsSection[] = "[Options]";
constexpr char kUserSection[] = "[User]";
constexpr char kDisableAutoAddKey[] = "DisableAutoAddUser";
constexpr char kNameKey[] = "Name";
constexpr char kProfileKey[] = "Profile";
constexpr char kTextKey[] = "Text";
constexpr size_t kMaxFileStem = 64;
constexpr int kMostSameStems = 1000;

enum class Section { None, Options, User };

bool FitsOneLine(std::string_view text) {
  return text.size() <= kMaxFieldLength && text.find_first_of("\r\n") == std::string_view::npos;
}

bool IsValid(const UserProfile& profile) {
  return IsValidUserName(profile.user) && FitsOneLine(profile.profileFile) && FitsOneLine(profile.text);
}

void Finish(ProfileDatabase& database, std::optional<UserProfile>& pending) {
  if (pending && IsValid(*pending) && !FindUser(database, pending->user)) database.users.push_back(*pending);
  pending.reset();
}

bool KnownFile(const ProfileDatabase& database, std::string_view path) {
  for (const UserProfile& profile : database.users)
    if (base::EqualsIgnoringCase(profile.profileFile, path)) return true;
  return false;
}

bool IsFileNameCharacter(char c) { return base::IsDigit(c) || base::IsLetter(c) || c == '-' || c == '_' || c == '.'; }

// Windows takes these names for devices, whatever extension follows them.
bool NamesDevice(std::string_view stem) {
  const std::string name = base::ToLower(stem.substr(0, stem.find('.')));
  if (name == "con" || name == "prn" || name == "aux" || name == "nul") return true;
  return name.size() == 4 && (name.starts_with("com") || name.starts_with("lpt")) && base::IsDigit(name[3]);
}

}  // namespace

bool IsValidUserName(std::string_view user) { return !base::Trim(user).empty() && FitsOneLine(user); }

ProfileDatabase ParseProfileDatabase(std::string_view text) {
  ProfileDatabase database;
  std::optional<UserProfile> pending;
  Section section = Section::None;
  for (std::string_view line : base::Split(text, '\n')) {
    line = base::Trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      Finish(database, pending);
      section = base::EqualsIgnoringCase(line, kOptionsSection) ? Section::Options
                : base::EqualsIgnoringCase(line, kUserSection)  ? Section::User
                                                                : Section::None;
      if (section == Section::User) pending.emplace();
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = base::Trim(line.substr(0, equals));
    const std::string value{base::Trim(line.substr(equals + 1))};
    if (section == Section::Options && base::EqualsIgnoringCase(key, kDisableAutoAddKey)) {
      database.disableAutoAddUser = base::ParseNumber<int>(value).value_or(0) != 0;
    } else if (section == Section::User && base::EqualsIgnoringCase(key, kNameKey)) {
      pending->user = value;
    } else if (section == Section::User && base::EqualsIgnoringCase(key, kProfileKey)) {
      pending->profileFile = value;
    } else if (section == Section::User && base::EqualsIgnoringCase(key, kTextKey)) {
      pending->text = value;
    }
  }
  Finish(database, pending);
  return database;
}

std::string FormatProfileDatabase(const ProfileDatabase& database) {
  std::string text =
      base::Format("%s\r\n%s=%d\r\n", kOptionsSection, kDisableAutoAddKey, database.disableAutoAddUser ? 1 : 0);
  for (const UserProfile& profile : database.users) {
    text += base::Format("\r\n%s\r\n%s=%s\r\n%s=%s\r\n%s=%s\r\n", kUserSection, kNameKey, profile.user.c_str(),
                         kProfileKey, profile.profileFile.c_str(), kTextKey, profile.text.c_str());
  }
  return text;
}

const UserProfile* FindUser(const ProfileDatabase& database, std::string_view user) {
  user = base::Trim(user);
  for (const UserProfile& profile : database.users)
    if (base::EqualsIgnoringCase(profile.user, user)) return &profile;
  return nullptr;
}

std::string ProfileFileNameFor(std::string_view user) {
  std::string stem;
  for (const char c : base::Trim(user).substr(0, kMaxFileStem)) stem += IsFileNameCharacter(c) ? c : '_';
  // Dots at either end could name the folder above or vanish from the name; a device name would take the file.
  if (stem.empty() || stem.front() == '.' || NamesDevice(stem)) stem.insert(stem.begin(), '_');
  if (stem.back() == '.') stem.back() = '_';
  return stem;
}

const UserProfile* AddUser(ProfileDatabase& database, std::string_view user, std::string_view folder) {
  if (!IsValidUserName(user) || FindUser(database, user)) return nullptr;
  const std::string stem = std::string(folder) + '\\' + ProfileFileNameFor(user);
  std::string path = stem + kProfileExtension;
  for (int number = 2; KnownFile(database, path); ++number) {
    if (number > kMostSameStems) return nullptr;
    path = base::Format("%s-%d%s", stem.c_str(), number, kProfileExtension);
  }
  if (path.size() > kMaxFieldLength) return nullptr;
  database.users.push_back({std::string(base::Trim(user)), path, ""});
  return &database.users.back();
}

}  // namespace ztprofdb
