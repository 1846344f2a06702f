#include "xserver/frontend/program/user_identity.h"

#include <windows.h>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "xserver/core/settings/settings.h"
#include "xserver/frontend/reports/reporting.h"

namespace xserver {
namespace {

constexpr char kIdentityLibrary[] = "ztuserid.dll";
constexpr char kPerUserProfiles[] = "LSL";
constexpr DWORD kUserNameSize = 261;
constexpr int kIdentified = 0;

using GetUserNameFunction = int WINAPI(char*, DWORD*, int);
using GetHideFlagFunction = BOOL WINAPI(BOOL);
using SetHideFlagFunction = void WINAPI(BOOL);

struct Identity {
  std::string user;
  bool established = false;
  bool dialogsShown = true;
};

Identity identity;

// Only for the duration of one call, and only from beside the program.
win::Library FindBesideProgram(const char* name) {
  const std::string path =
      base::Format("%s\\%s", std::string(base::TrimRight(win::ProgramFolder(), "\\")).c_str(), name);
  if (path.size() < MAX_PATH && win::FileExists(path)) return win::Library{LoadLibraryA(path.c_str())};
  const std::string text = base::Format("Error: NOT FOUND %s", name);
  MessageBoxA(nullptr, text.c_str(), win::ModulePath(nullptr).c_str(), MB_ICONERROR);
  return {};
}

bool PerUserProfiles() { return base::EqualsIgnoringCase(StoredSetting(StringSetting::ProfileMode), kPerUserProfiles); }

}  // namespace

bool EstablishUserIdentity(const std::string& userFromCommandLine) {
  identity.established = false;
  if (!PerUserProfiles()) return true;
  identity.user = userFromCommandLine;
  if (!IdentifyUser()) return false;
  identity.established = true;
  return true;
}

bool IdentifyUser() {
  if (!identity.user.empty()) return true;
  const win::Library library = FindBesideProgram(kIdentityLibrary);
  if (!library) return false;
  if (const auto getName = win::FindExport<GetUserNameFunction>(library, "GetVantorelUserName")) {
    char name[kUserNameSize] = "";
    DWORD size = kUserNameSize;
    if (getName(name, &size, 0) == kIdentified) identity.user.assign(name, strnlen(name, sizeof name));
  }
  if (const auto getHide = win::FindExport<GetHideFlagFunction>(library, "GetHideDialogFlag"))
    identity.dialogsShown = !getHide(!identity.user.empty());
  return !identity.user.empty();
}

const std::string& IdentifiedUser() { return identity.user; }

bool GetDialogsShown() { return identity.dialogsShown; }

void SetDialogsShown(bool shown) {
  if (!AskYesNoMessage(nullptr, shown ? Message::AskShowDialogs : Message::AskHideDialogs, identity.user)) return;
  if (const win::Library library = FindBesideProgram(kIdentityLibrary))
    if (const auto setHide = win::FindExport<SetHideFlagFunction>(library, "SetHideDialogFlag")) setHide(!shown);
  identity.dialogsShown = shown;
}

}  // namespace xserver
