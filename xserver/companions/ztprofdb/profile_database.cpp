// The profile-database library of the X server: the machine's list of users who keep settings of their own, with the
// file that holds each user's settings. The file of the database is named in the machine's registry, and is kept in
// the shared application data folder otherwise; the users' profile files are kept in a folder beside it.
//
// The database is read whole when it is opened. Opened for writing it stays locked against other writers until it is
// closed, so that two servers that add users at once lose none.
#include <windows.h>

#include <shlobj.h>

#include <cstring>
#include <optional>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "base/win/registry.h"
#include "xserver/companions/ztprofdb/records/profile_records.h"

namespace {

using ztprofdb::ProfileDatabase;
using ztprofdb::UserProfile;

constexpr char kDatabaseKey[] = "Software\\Vantorel\\X\\ProfileDatabase";
constexpr char kDatabaseFileValue[] = "File";
constexpr char kDefaultFolder[] = "Vantorel\\X\\Profiles";
constexpr char kDefaultFileName[] = "profiles.ini";
constexpr char kUsersFolder[] = "users";
constexpr size_t kMaxDatabaseSize = 4 << 20;

enum OpenMode { kWriting = 0, kReading = 1 };

enum Result : int {
  kSuccess = 0,
  kNoProfile = 1,
  kNotOpen = -1,
  kBadArgument = -2,
  kUnreadable = -3,
  kNotAdded = -4,
  kWriteFailed = -5,
};

struct Session {
  std::optional<ProfileDatabase> database;  // kept after closing, for the flag
  win::Handle writer;                       // open while the database is open for writing
  bool open = false;
};

Session session;

std::string DatabasePath() {
  const win::RegistryKey key = win::RegistryKey::Open(HKEY_LOCAL_MACHINE, kDatabaseKey);
  if (const auto named = key.ReadText(kDatabaseFileValue); named && !base::Trim(*named).empty())
    return std::string(base::Trim(*named));
  char shared[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, shared))) return "";
  return base::JoinPath(base::JoinPath(shared, kDefaultFolder), kDefaultFileName);
}

std::string FolderOf(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? "." : path.substr(0, separator);
}

std::optional<std::string> ReadAll(HANDLE file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart > static_cast<LONGLONG>(kMaxDatabaseSize)) return std::nullopt;
  std::string text(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!text.empty() &&
      (!ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr) || read != text.size()))
    return std::nullopt;
  return text;
}

// A database that does not exist yet reads as empty.
std::optional<ProfileDatabase> ReadDatabase(const std::string& path) {
  if (!win::FileExists(path)) return ProfileDatabase{};
  const auto bytes = win::ReadWholeFile(path, kMaxDatabaseSize);
  if (!bytes) return std::nullopt;
  return ztprofdb::ParseProfileDatabase({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
}

int OpenForWriting(const std::string& path) {
  win::CreateFolders(FolderOf(path));
  win::Handle file{CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file) return kUnreadable;
  const auto text = ReadAll(file);
  if (!text) return kUnreadable;
  session.database = ztprofdb::ParseProfileDatabase(*text);
  session.writer = std::move(file);
  return kSuccess;
}

// The caller copies the text and gives it back with LocalFree.
char* HandOver(const std::string& text) {
  char* copy = static_cast<char*>(LocalAlloc(LMEM_FIXED, text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

extern "C" int WINAPI profileDbOpenFile(int mode) {
  if (session.open) return kNotOpen;
  const std::string path = DatabasePath();
  if (path.empty()) return kUnreadable;
  if (mode == kWriting) {
    if (const int result = OpenForWriting(path); result != kSuccess) return result;
  } else {
    session.database = ReadDatabase(path);
    if (!session.database) return kUnreadable;
  }
  session.open = true;
  return kSuccess;
}

// The number of the user's record (from 1) in `record`, and the profile file and text, each a copy that the caller
// frees with LocalFree.
extern "C" int WINAPI profileDbGetUserProfile(int* record, const char* user, char** profileFile, char** text) {
  if (record) *record = 0;
  if (profileFile) *profileFile = nullptr;
  if (text) *text = nullptr;
  if (!session.open) return kNotOpen;
  if (!user) return kBadArgument;
  const UserProfile* profile = ztprofdb::FindUser(*session.database, user);
  if (!profile) return kNoProfile;
  if (record) *record = static_cast<int>(profile - session.database->users.data()) + 1;
  if (profileFile) *profileFile = HandOver(profile->profileFile);
  if (text) *text = HandOver(profile->text);
  return kSuccess;
}

// Adds the user; a profile file or text that is not given takes its default.
extern "C" int WINAPI profileDbSetUserProfile(const char* user, const char* profileFile, const char* text) {
  if (!session.open || !session.writer) return kNotOpen;
  if (!user) return kBadArgument;
  const std::string folder = base::JoinPath(FolderOf(DatabasePath()), kUsersFolder);
  const UserProfile* added = ztprofdb::AddUser(*session.database, user, folder);
  if (!added) return kNotAdded;
  UserProfile& stored = session.database->users.back();
  if (profileFile && *profileFile && std::strlen(profileFile) <= ztprofdb::kMaxFieldLength)
    stored.profileFile = profileFile;
  if (text && std::strlen(text) <= ztprofdb::kMaxFieldLength) stored.text = text;
  return kSuccess;
}

extern "C" int WINAPI profileDbWriteFile() {
  if (!session.open || !session.writer) return kNotOpen;
  const std::string text = ztprofdb::FormatProfileDatabase(*session.database);
  const HANDLE file = session.writer;
  const bool written = SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 &&
                       win::WriteAll(file, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}) &&
                       SetEndOfFile(file) && FlushFileBuffers(file);
  return written ? kSuccess : kWriteFailed;
}

// Either mode closes whatever is open.
extern "C" void WINAPI profileDbCloseFile(int) {
  session.writer = {};
  session.open = false;
}

extern "C" int WINAPI profileDbGetDisableAutoAddUserFlag() {
  if (!session.database) session.database = ReadDatabase(DatabasePath());
  return session.database && session.database->disableAutoAddUser ? 1 : 0;
}
