#include "xserver/frontend/program/user_identity.h"

#include <windows.h>

#include <optional>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "xserver/companions/ztctrl/profile_settings.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/core/settings/settings.h"
#include "xserver/frontend/reports/reporting.h"

namespace xserver {
namespace {

constexpr char kIdentityLibrary[] = "ztuserid.dll";
constexpr char kProfileLibrary[] = "ztprofdb.dll";
constexpr char kPerUserProfiles[] = "LSL";
constexpr DWORD kUserNameSize = 261;
constexpr size_t kMaxProfileText = 260;
constexpr int kIdentified = 0;

using GetUserNameFunction = int WINAPI(char*, DWORD*, int);
using GetHideFlagFunction = BOOL WINAPI(BOOL);
using SetHideFlagFunction = void WINAPI(BOOL);

struct Identity {
  std::string user;
  std::string profileFile;
  std::string profileText;
  bool established = false;
  bool profileAnswered = false;
  bool dialogsShown = true;
};

Identity identity;

// The profile database's functions; its modes of opening and closing are its own.
struct ProfileDatabase {
  enum Mode { kWriting = 0, kReading = 1 };
  enum Answer { kFound = 0, kNoProfileYet = 1 };

  int(WINAPI* open)(int mode);
  int(WINAPI* getProfile)(int* record, const char* user, char** profileFile, char** text);
  int(WINAPI* setProfile)(const char* user, const char* profileFile, const char* text);
  int(WINAPI* write)();
  void(WINAPI* close)(int mode);
  int(WINAPI* addingDisabled)();

  // Nothing unless the library has all six.
  static std::optional<ProfileDatabase> Bind(const win::Library& library) {
    ProfileDatabase database{
        win::FindExport<int WINAPI(int)>(library, "profileDbOpenFile"),
        win::FindExport<int WINAPI(int*, const char*, char**, char**)>(library, "profileDbGetUserProfile"),
        win::FindExport<int WINAPI(const char*, const char*, const char*)>(library, "profileDbSetUserProfile"),
        win::FindExport<int WINAPI()>(library, "profileDbWriteFile"),
        win::FindExport<void WINAPI(int)>(library, "profileDbCloseFile"),
        win::FindExport<int WINAPI()>(library, "profileDbGetDisableAutoAddUserFlag")};
    if (!database.open || !database.getProfile || !database.setProfile || !database.write || !database.close ||
        !database.addingDisabled)
      return std::nullopt;
    return database;
  }

  // The library hands over its own copies of the two texts, which are freed here.
  int AskForProfile(const std::string& user) const {
    int record = 0;
    char* profileFile = nullptr;
    char* text = nullptr;
    const int answer = getProfile(&record, user.c_str(), &profileFile, &text);
    const win::LocalMemory ownedFile{profileFile};
    const win::LocalMemory ownedText{text};
    if (answer != kFound) return answer;
    if (profileFile) identity.profileFile.assign(profileFile, strnlen(profileFile, kMaxProfileText));
    if (text) identity.profileText.assign(text, strnlen(text, kMaxProfileText));
    identity.profileAnswered = true;
    return answer;
  }
};

// Only for the duration of one call, and only from beside the program.
win::Library FindBesideProgram(const char* name) {
  const std::string path =
      base::Format("%s\\%s", std::string(base::TrimRight(win::ProgramFolder(), "\\")).c_str(), name);
  if (path.size() >= MAX_PATH) return {};
  if (win::FileExists(path)) return win::Library{LoadLibraryA(path.c_str())};
  const std::string text = base::Format("Error: NOT FOUND %s", name);
  MessageBoxA(nullptr, text.c_str(), win::ModulePath(nullptr).c_str(), MB_ICONERROR);
  return {};
}

bool PerUserProfiles() { return base::EqualsIgnoringCase(StoredSetting(StringSetting::ProfileMode), kPerUserProfiles); }

void AskIdentityLibrary() {
  const win::Library library = FindBesideProgram(kIdentityLibrary);
  if (!library) return;
  if (const auto getName = win::FindExport<GetUserNameFunction>(library, "GetVantorelUserName")) {
    char name[kUserNameSize] = "";
    DWORD size = kUserNameSize;
    if (getName(name, &size, 0) == kIdentified) identity.user.assign(name, strnlen(name, sizeof name));
  }
  if (const auto getHide = win::FindExport<GetHideFlagFunction>(library, "GetHideDialogFlag"))
    identity.dialogsShown = !getHide(!identity.user.empty());
}

// A user who has no profile yet is added with the database's defaults, unless the database forbids it.
void FetchProfile() {
  const win::Library library = FindBesideProgram(kProfileLibrary);
  const auto database = library ? ProfileDatabase::Bind(library) : std::nullopt;
  if (!database || database->open(ProfileDatabase::kReading) != 0) return;
  const int answer = database->AskForProfile(identity.user);
  database->close(ProfileDatabase::kWriting);
  if (answer == ProfileDatabase::kNoProfileYet && !database->addingDisabled() &&
      database->open(ProfileDatabase::kWriting) == 0) {
    database->setProfile(identity.user.c_str(), nullptr, nullptr);
    database->write();
    database->AskForProfile(identity.user);
    database->close(ProfileDatabase::kReading);
  }
  identity.established = true;
}

}  // namespace

bool EstablishUserIdentity(const std::string& userFromCommandLine) {
  identity.established = false;
  if (!PerUserProfiles()) return true;
  identity.user = userFromCommandLine;
  if (!IdentifyUser()) return false;
  const std::string configuration = ztctrl::CurrentConfiguration();
  if (!StoredSetting(Setting::IgnoreUserProfile) && identity.profileAnswered && win::FileExists(identity.profileFile))
    ztctrl::LoadProfileSettings(identity.profileFile, configuration);
  ztctrl::UseProfileText(identity.profileText);
  return true;
}

void EndUserIdentity() {
  if (!PerUserProfiles() || !identity.established || identity.profileFile.empty()) return;
  ztctrl::SaveProfileSettings(ztctrl::CurrentConfiguration(), identity.profileFile);
}

bool IdentifyUser() {
  if (identity.user.empty()) AskIdentityLibrary();
  if (identity.user.empty()) return false;
  FetchProfile();
  return true;
}

const std::string& IdentifiedUser() { return identity.user; }
const std::string& UserProfileFile() { return identity.profileFile; }

const std::string& UserProfileText() { return identity.profileText; }

bool GetDialogsShown() { return identity.dialogsShown; }

void SetDialogsShown(bool shown) {
  if (!AskYesNoMessage(nullptr, shown ? Message::AskShowDialogs : Message::AskHideDialogs, identity.user)) return;
  if (const win::Library library = FindBesideProgram(kIdentityLibrary))
    if (const auto setHide = win::FindExport<SetHideFlagFunction>(library, "SetHideDialogFlag")) setHide(!shown);
  identity.dialogsShown = shown;
}

}  // namespace xserver
