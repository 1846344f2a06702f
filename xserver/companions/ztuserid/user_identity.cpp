// The user-identity library of the X server: it names the Windows user who runs the server, and keeps whether that
// user wants the server's start-up dialogs hidden.
#include <windows.h>

#include <cstring>

#include "base/win/registry.h"

namespace {

constexpr char kIdentityKey[] = "Software\\Vantorel\\X\\Identity";
constexpr char kHideDialogs[] = "HideDialogs";
constexpr int kSuccess = 0;
constexpr int kNoUser = 1;
constexpr int kBufferTooSmall = 2;

}  // namespace

// The name of the user in the buffer; `size` holds the buffer's size on entry and the name's length on return.
extern "C" int WINAPI GetVantorelUserName(char* buffer, DWORD* size, int) {
  if (!buffer || !size || *size == 0) return kBufferTooSmall;
  char name[256] = "";
  DWORD length = sizeof name;
  if (!GetUserNameA(name, &length) || name[0] == '\0') return kNoUser;
  const size_t nameLength = std::strlen(name);
  if (nameLength + 1 > *size) return kBufferTooSmall;
  std::memcpy(buffer, name, nameLength + 1);
  *size = static_cast<DWORD>(nameLength);
  return kSuccess;
}

// An unidentified user sees the dialogs.
extern "C" BOOL WINAPI GetHideDialogFlag(BOOL identified) {
  if (!identified) return FALSE;
  const win::RegistryKey key = win::RegistryKey::Open(HKEY_CURRENT_USER, kIdentityKey);
  return key && key.ReadNumber(kHideDialogs).value_or(0) != 0;
}

extern "C" void WINAPI SetHideDialogFlag(BOOL hide) {
  if (const win::RegistryKey key = win::RegistryKey::Create(HKEY_CURRENT_USER, kIdentityKey))
    key.WriteNumber(kHideDialogs, hide ? 1 : 0);
}
