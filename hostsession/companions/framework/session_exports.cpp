// The exports that open, bind and close sessions, and find a session's parts.
#include <windows.h>

#include "base/text.h"
#include "base/win/module.h"
#include "hostsession/companions/framework/core_commands.h"
#include "hostsession/companions/framework/core_session.h"
#include "hostsession/companions/framework/instance_table.h"
#include "hostsession/companions/framework/profile.h"

namespace q7 {

struct InstanceList {
  std::vector<InstanceEntry> entries;
};

extern "C" {

SessionRecord* WINAPI OpenSessionRecord(const char* profile, Instance instance) {
  if (instance == 0) return nullptr;
  if (Session* open = FindSession(instance)) return &open->record;
  Session& session = OpenSession(instance);
  session.profilePath = ProfilePath(profile ? profile : "");
  ReadProfile(session);
  for (const SettingRow& row : SettingRows()) {
    const uint32_t id = uint32_t(row.id);
    session.startValues[id] = {session.application.store.Number(id).value_or(0),
                               session.application.store.Text(id).value_or("")};
  }
  session.savedValues = session.startValues;
  FillApplicationRecord(session);
  RegisterCoreCommands(session);
  InstallCoreCallbacks(session);
  AddInstance(instance, session.record.sessionKind);
  return &session.record;
}

void WINAPI CloseSessionRecord(Instance instance) {
  if (!FindSession(instance)) return;
  RemoveInstance(instance);
  CloseSession(instance);
}

SessionRecord* WINAPI GetSessionRecord(Instance instance) {
  Session* session = FindSession(instance);
  return session ? &session->record : nullptr;
}

Session* WINAPI CreateSession(Instance instance, HWND mainWindow) {
  Session* session = FindSession(instance);
  if (!session || session->created || (mainWindow && !IsWindow(mainWindow))) return nullptr;
  session->created = true;
  session->application.mainWindow = mainWindow;
  session->processor.ready = true;
  SetInstanceWindow(instance, mainWindow);
  return session;
}

BOOL WINAPI StartSession(Session* handle) {
  Session* session = FindSession(handle);
  if (!session) return FALSE;
  session->started = true;
  session->application.store.SetNumber(UINT(Setting::SessionStarted), 1);
  return TRUE;
}

void WINAPI DeleteSession(Session* handle) {
  Session* session = FindSession(handle);
  if (!session) return;
  if (WriteProfileSettings(*session)) {
    for (auto& [id, value] : session->savedValues) {
      value = {session->application.store.Number(id).value_or(0), session->application.store.Text(id).value_or("")};
    }
  }
  session->created = false;
  session->started = false;
  session->processor.ready = false;
  session->application.mainWindow = nullptr;
  session->callbacks = {};
  session->statusTextRoutine = nullptr;
  session->savedCommandRoutine = nullptr;
  SetInstanceWindow(session->instance, nullptr);
}

void WINAPI NotifySessionEnd(Instance instance) {
  if (Session* session = FindSession(instance)) session->processor.commands.Flush();
}

UINT WINAPI CountInstances(UINT kind) { return UINT(OtherInstances(GetCurrentProcessId(), kind).size()); }

HWND WINAPI GetInstanceWindow(UINT kind) {
  for (const InstanceEntry& entry : OtherInstances(GetCurrentProcessId(), kind)) {
    if (entry.window) return entry.window;
  }
  return nullptr;
}

InstanceList* WINAPI ListInstances(UINT kind, UINT* count, Instance* first) {
  auto* list = new InstanceList{OtherInstances(GetCurrentProcessId(), kind == 0 ? kAnyKind : kind)};
  if (count) *count = UINT(list->entries.size());
  if (first) *first = list->entries.empty() ? 0 : list->entries.front().process;
  return list;
}

void WINAPI FreeInstanceList(InstanceList* list) { delete list; }

ApplicationRecord* WINAPI GetApplicationRecord(Instance instance) {
  Session* session = FindSession(instance);
  return session ? &session->applicationRecord : nullptr;
}

Application* WINAPI GetSettings(Instance instance) {
  Session* session = FindSession(instance);
  return session ? &session->application : nullptr;
}

HWND WINAPI GetMainWindow(Application* application) {
  Session* session = FindSession(application);
  return session ? session->application.mainWindow : nullptr;
}

Processor* WINAPI GetCommandProcessor(Instance instance) {
  Session* session = FindSession(instance);
  return session ? &session->processor : nullptr;
}

HMODULE WINAPI GetResourceModule(Instance instance) { return FindSession(instance) ? win::ThisModule() : nullptr; }

FARPROC* WINAPI GetCallbackTable(Instance instance) {
  Session* session = FindSession(instance);
  return session ? session->callbacks.data() : nullptr;
}

BOOL WINAPI InstallCallback(Instance instance, UINT slot, FARPROC function) {
  Session* session = FindSession(instance);
  if (!session || slot >= session->callbacks.size()) return FALSE;
  session->callbacks[slot] = function;
  return TRUE;
}

BOOL WINAPI SetCoreCallback(Instance instance, UINT slot, FARPROC function) {
  Session* session = FindSession(instance);
  if (!session) return FALSE;
  // The routines' own types are told apart by the slot.
  auto* routine = reinterpret_cast<void (*)()>(function);
  switch (DocumentCallback(slot)) {
    case DocumentCallback::StatusText:
      session->statusTextRoutine = reinterpret_cast<StatusTextRoutine>(routine);
      return TRUE;
    case DocumentCallback::SavedCommand:
      session->savedCommandRoutine = reinterpret_cast<SavedCommandRoutine>(routine);
      return TRUE;
  }
  return FALSE;
}

UINT WINAPI GetUserDirectory(char* buffer, UINT size) {
  const std::string folder = UserDirectory();
  if (!buffer || folder.empty() || folder.size() >= size) return 0;
  return UINT(base::CopyText({buffer, size}, folder));
}

void WINAPI NoteDialogBuilt(Application* application, HWND) {
  if (Session* session = FindSession(application)) ++session->application.dialogsBuilt;
}

void WINAPI NoteDialogCode(Application* application, UINT code) {
  if (Session* session = FindSession(application)) session->application.lastDialogCode = code;
}

UINT WINAPI GetLastDialogCode(Application* application) {
  Session* session = FindSession(application);
  return session ? session->application.lastDialogCode : 0;
}

void WINAPI PrepareSettings1(Application* application) {
  if (Session* session = FindSession(application)) {
    session->application.store.SetNumber(UINT(Setting::Modified), 0);
  }
}

void WINAPI PrepareSettings2(Application* application) {
  if (Session* session = FindSession(application)) {
    session->application.store.SetNumber(UINT(Setting::Busy), 0);
  }
}

UINT WINAPI GetRequestMessageA() { return RegisterWindowMessageA("Q7SessionRequestA"); }
UINT WINAPI GetRequestMessageB() { return RegisterWindowMessageA("Q7SessionRequestB"); }

BOOL WINAPI StoreProfilePassword(const char* profile, const char* password) {
  return StorePassword(ProfilePath(profile ? profile : ""), password ? password : "");
}

UINT WINAPI GetProductKind() { return ProductKindOfProcess(); }

}  // extern "C"

}  // namespace q7
