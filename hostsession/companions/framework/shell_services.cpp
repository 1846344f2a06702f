#include "hostsession/companions/framework/shell_services.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "base/text.h"
#include "base/win/unicode.h"
#include "hostsession/companions/framework/context_help.h"
#include "hostsession/companions/framework/core_session.h"
#include "hostsession/companions/framework/instance_table.h"
#include "hostsession/companions/framework/profile.h"

namespace q7 {

extern "C" {

BOOL WINAPI IsProcessorActive(Processor* processor, UINT, UINT) {
  Session* session = FindSession(processor);
  if (!session) return FALSE;
  return session->processor.commands.IsRunning() || session->processor.commands.HasPending();
}

BOOL WINAPI MayEndSession(Processor* processor) {
  Session* session = FindSession(processor);
  return session && !session->processor.commands.IsRunning();
}

BOOL WINAPI SetSessionCursor(Instance instance, UINT hitTest, UINT) {
  Session* session = FindSession(instance);
  if (!session) return FALSE;
  if (ContextHelpOn(*session) && hitTest != UINT(HTERROR)) {
    SetCursor(LoadCursorA(nullptr, IDC_HELP));
    return TRUE;
  }
  if (hitTest != HTCLIENT) return FALSE;
  const bool busy = session->processor.commands.IsRunning() ||
                    session->application.store.Number(UINT(Setting::Busy)).value_or(0) != 0;
  if (!busy) return FALSE;
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  return TRUE;
}

void WINAPI UpdateSession(Instance instance) {
  Session* session = FindSession(instance);
  if (!session) return;
  AddInstance(instance, session->record.sessionKind);
  SetInstanceWindow(instance, session->application.mainWindow);
}

BOOL WINAPI NoteSessionSetting(Instance instance, LPARAM setting) {
  Session* session = FindSession(instance);
  if (!session || setting < 0 || setting > LPARAM(UINT32_MAX)) return FALSE;
  return ReadProfileSetting(*session, uint32_t(setting));
}

UINT WINAPI GetInstanceWindows(HWND* windows, UINT* kinds, UINT room) {
  if (!windows || !kinds) return 0;
  UINT count = 0;
  for (const InstanceEntry& entry : OtherInstances(GetCurrentProcessId(), kAnyKind)) {
    if (count == room) break;
    windows[count] = entry.window;
    kinds[count] = entry.kind;
    ++count;
  }
  return count;
}

char* WINAPI GetSharedTextBuffer(Instance instance) {
  static std::map<Instance, std::array<char, kSharedTextSize>> buffers;
  if (!FindSession(instance)) return nullptr;
  return buffers[instance].data();
}

UINT WINAPI GetShortcutFolder(Instance instance, UINT which, char* buffer, UINT size) {
  if (!FindSession(instance) || !buffer || size == 0) return 0;
  buffer[0] = 0;
  const int folder = which == UINT(ShortcutFolder::Desktop)     ? CSIDL_DESKTOPDIRECTORY
                     : which == UINT(ShortcutFolder::StartMenu) ? CSIDL_STARTMENU
                                                                : CSIDL_PROGRAMS;
  char path[MAX_PATH] = "";
  if (!SHGetSpecialFolderPathA(nullptr, path, folder, FALSE) || strlen(path) >= size) return 0;
  return UINT(base::CopyText({buffer, size}, path));
}

UINT WINAPI GetCoreDirectory(UINT kind, char* buffer, UINT size) {
  if (kind != kDownloadDirectory || !buffer || size == 0) return 0;
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path))) folder = win::ToAnsi(path);
  CoTaskMemFree(path);
  if (folder.empty() || folder.size() >= size) return 0;
  return UINT(base::CopyText({buffer, size}, folder));
}

}  // extern "C"

}  // namespace q7
