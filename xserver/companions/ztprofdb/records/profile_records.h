// The records of the profile database: which users the X server knows, where each one's settings are kept, and the
// text that goes with them. The database is a text file of sections; this module reads and writes that text and
// holds the rules for new users, so that it runs without Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ztprofdb {

// The longest user name, profile path or text that a record holds; the callers' buffers take 261 bytes.
inline constexpr size_t kMaxFieldLength = 260;
inline constexpr char kProfileExtension[] = ".ini";

struct UserProfile {
  std::string user;
  std::string profileFile;
  std::string text;  // the user's own folder, or empty
};

struct ProfileDatabase {
  bool disableAutoAddUser = false;
  std::vector<UserProfile> users;
};

// Lines that cannot be understood are skipped; a record without a user name, or with a field that is too long, is
// dropped, as is a second record of a user already read.
ProfileDatabase ParseProfileDatabase(std::string_view text);
std::string FormatProfileDatabase(const ProfileDatabase& database);

// User names are compared without regard to case.
const UserProfile* FindUser(const ProfileDatabase& database, std::string_view user);

// A name that a record can hold: not empty, not too long, and on one line.
bool IsValidUserName(std::string_view user);

// A file name made from the user name that stays inside its folder: letters, digits, "-", "_" and inner dots are
// kept, anything else becomes "_"; a name that Windows keeps for a device gets a "_" in front.
std::string ProfileFileNameFor(std::string_view user);

// Adds the user with the default values: a profile file of its own in the folder (which ends without a separator),
// never one that another user already has, and no text. Nothing when the name is not valid or the path too long.
const UserProfile* AddUser(ProfileDatabase& database, std::string_view user, std::string_view folder);

}  // namespace ztprofdb
