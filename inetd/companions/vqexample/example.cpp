// An example server library with one server of each kind; see docs/inetd.md.
#include <cstring>

#include "base/win/handles.h"
#include "inetd/common/server_library.h"

namespace {

CRITICAL_SECTION connectionLock;

// The library server's whole work is to hold a named event, by which others can see that it runs.
win::Handle runningMark;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&connectionLock);
  if (reason == DLL_PROCESS_DETACH) DeleteCriticalSection(&connectionLock);
  return TRUE;
}

// A listener server: it greets each client with the server's name.

extern "C" CRITICAL_SECTION* GetCriticalSection() { return &connectionLock; }

extern "C" unsigned __stdcall ExampleGreet(void* argument) {
  auto& block = *static_cast<inetd::ConnectionBlock*>(argument);
  const char* name = block.server->displayName;
  send(block.socket, name, static_cast<int>(std::strlen(name)), 0);
  inetd::FinishConnection(block, connectionLock);
  return 0;
}

// A library server.

extern "C" void ExampleStart() { runningMark.Reset(CreateEventA(nullptr, TRUE, FALSE, "VqExampleRunning")); }

extern "C" void ExampleStop(LPARAM) { runningMark.Reset(); }

// Setting the event stands for whatever makes a real server end by itself.
extern "C" int ExampleIsRunning(inetd::ServerEntry*) { return WaitForSingleObject(runningMark, 0) == WAIT_TIMEOUT; }

// Called in the server manager's process.
extern "C" void ExampleConfigure(HWND owner) { MessageBoxA(owner, "There is nothing to configure.", "Example", MB_OK); }
