#include "hostsession/companions/framework/context_help.h"

#include "hostsession/companions/framework/shell_services.h"

namespace q7 {

namespace {

void Arm(const Session& session) {
  if (const HWND window = session.application.mainWindow; window && IsWindow(window)) {
    SetTimer(window, kKeyboardTimer, kKeyboardTimerPeriod, nullptr);
  }
}

void End(Session& session) { session.application.store.SetNumber(UINT(Setting::HelpPending), 0); }

bool KeyDown(const BYTE* keys, int key) { return keys && (keys[key] & 0x80) != 0; }

}  // namespace

bool ContextHelpOn(const Session& session) {
  return session.application.store.Number(UINT(Setting::HelpPending)).value_or(0) != 0;
}

void ContextHelpChanged(Session& session) {
  if (ContextHelpOn(session)) Arm(session);
}

extern "C" {

void WINAPI NoteSessionActivation(Instance instance, HWND, UINT state) {
  Session* session = FindSession(instance);
  if (session && state == WA_INACTIVE && ContextHelpOn(*session)) End(*session);
}

BOOL WINAPI SessionTimer(Instance instance, const BYTE* keys) {
  Session* session = FindSession(instance);
  if (!session || !ContextHelpOn(*session)) return FALSE;
  if (KeyDown(keys, VK_ESCAPE)) {
    End(*session);
    return FALSE;
  }
  Arm(*session);
  return TRUE;
}

}  // extern "C"

}  // namespace q7
