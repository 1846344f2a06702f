#include "hostsession/companions/components/script_server.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/text.h"
#include "base/win/module.h"
#include "hostsession/companions/framework/core_ids.h"
#include "hostsession/companions/framework/q7rom.h"

namespace hostsession::components {
namespace {

// The engine library's one export fills a table of its entry points; these are the slots that the server calls.
namespace engine {

using Session = uint32_t;
using YieldCallback = int(WINAPI*)(int unused, void* context, int code, int flags);
using PumpCallback = int(WINAPI*)();
// What a yield answers to end the script.
constexpr int kAbort = -1001;

enum Slot : int { kOpenSession = 0, kRunFile = 3, kCloseSession = 4, kGetLastError = 14, kAddObject = 30 };
constexpr int kSlotCount = 39;

struct EntryTable {
  void* slots[kSlotCount];
};

struct ErrorBlock {
  int32_t alreadyReported;
  int32_t number;
  char padding[306];
  char text[256];
};
static_assert(offsetof(ErrorBlock, text) == 314);

using GetFunctionPointers = int WINAPI(EntryTable* table, int size);
using OpenSession = int(WINAPI*)(HWND owner, int, YieldCallback, int, PumpCallback, Session* session);
using RunFile = int(WINAPI*)(Session, const char* file, const char* arguments, int number);
using CloseSession = void(WINAPI*)(Session, int endingWindows);
using GetLastError = int(WINAPI*)(Session, ErrorBlock* block);
using AddObject = int(WINAPI*)(Session, const char* name, void* type, void** object);

constexpr char kLibrary[] = "NB230EX.dll";
constexpr char kGetFunctionPointers[] = "nbGetFunctionPointers";
constexpr char kApplication[] = "Application";

}  // namespace engine

struct Service {
  DWORD instance = 0;
  HWND mainWindow = nullptr;
  // The engine reads the object through this variable while a script runs.
  IDispatch* automation = nullptr;
  win::Library library;
  engine::EntryTable entries{};
  int running = 0;
  bool stopRequested = false;
  // The server ended while a script ran: it is no longer the server of the process, and the last script to return
  // frees it.
  bool ended = false;
};

Service* service = nullptr;

template <class Function>
Function Entry(const Service& server, engine::Slot slot) {
  return reinterpret_cast<Function>(server.entries.slots[slot]);
}

// Binds the engine on the first script; false when it is not there or lacks an entry that the server calls.
bool BindEngine(Service& server) {
  if (server.library) return true;
  win::Library library = win::LoadSuiteLibrary(engine::kLibrary);
  const auto fill = win::FindExport<engine::GetFunctionPointers>(library, engine::kGetFunctionPointers);
  if (!fill || !fill(&server.entries, sizeof server.entries)) return false;
  for (const engine::Slot slot :
       {engine::kOpenSession, engine::kRunFile, engine::kCloseSession, engine::kGetLastError, engine::kAddObject}) {
    if (!server.entries.slots[slot]) return false;
  }
  server.library = std::move(library);
  return true;
}

q7::Application* ApplicationOf(const Service& server) { return q7::GetSettings(server.instance); }

// Whether the running script is to end: it was stopped, the session is closing or its close waits for the script.
bool StopDue(const Service& server) {
  q7::Application* application = ApplicationOf(server);
  return server.stopRequested || q7::GetNumber(application, UINT(q7::Setting::Closing)) != 0 ||
         q7::GetNumber(application, UINT(q7::Setting::CloseWaiting)) != 0;
}

// Between the script's statements the session's window keeps working. The script ends when a stop is due or the quit
// message comes.
int WINAPI BetweenStatements(int, void*, int, int) {
  if (!service) return engine::kAbort;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(int(message.wParam));
      service->stopRequested = true;
      break;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return !service || StopDue(*service) ? engine::kAbort : 0;
}

// A session that shows its window, or is about to as a script of the command line runs, tells the user why the script
// ended; the caller hears it as the command's error.
void ReportFailure(const Service& server, const std::string& text) {
  q7::Application* application = ApplicationOf(server);
  q7::SetCommandError(application, UINT(q7::CoreError::ScriptFailed));
  if (q7::GetNumber(application, UINT(q7::Setting::WindowVisible)) == 0) return;
  char caption[128] = "";
  q7::LoadCoreString(server.instance, Q7_GROUP_SHELL, 1, caption, sizeof caption);
  MessageBoxA(server.mainWindow, text.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
  // Commands that ran while the box was shown set their own errors.
  q7::SetCommandError(application, UINT(q7::CoreError::ScriptFailed));
}

// (file, arguments): runs the script's Main, with the arguments as its command text, and returns when it has ended.
INT_PTR WINAPI RunScriptCommand(q7::Instance instance, UINT, INT_PTR* words) {
  if (!service || service->instance != instance) return 0;
  Service& server = *service;
  const char* file = reinterpret_cast<const char*>(words[0]);
  const char* arguments = reinterpret_cast<const char*>(words[1]);
  if (!file || !*file) {
    q7::SetCommandError(ApplicationOf(server), UINT(q7::CoreError::BadParameter));
    return 0;
  }
  if (!BindEngine(server)) {
    ReportFailure(server,
                  base::Format("The BASIC engine %s cannot be loaded, so %s does not run.", engine::kLibrary, file));
    return 0;
  }
  engine::Session session = 0;
  if (Entry<engine::OpenSession>(server, engine::kOpenSession)(server.mainWindow, 0, BetweenStatements, 0, nullptr,
                                                               &session) != 0) {
    ReportFailure(server, base::Format("The BASIC engine does not open a session for %s.", file));
    return 0;
  }
  Entry<engine::AddObject>(server, engine::kAddObject)(session, engine::kApplication, nullptr,
                                                       reinterpret_cast<void**>(&server.automation));
  if (server.running++ == 0) server.stopRequested = false;
  const int ran = Entry<engine::RunFile>(server, engine::kRunFile)(session, file, arguments ? arguments : "", 0);
  --server.running;
  if (server.ended) {
    Entry<engine::CloseSession>(server, engine::kCloseSession)(session, 0);
    if (server.running == 0) delete &server;
    return ran;
  }
  // A script that was stopped ends without a word to the user; its caller still hears of it.
  const bool stopped = StopDue(server);
  std::string failure;
  if (!ran) {
    engine::ErrorBlock block{};
    Entry<engine::GetLastError>(server, engine::kGetLastError)(session, &block);
    failure = base::Format("%s: %s", file, std::string{block.text, strnlen(block.text, sizeof block.text)}.c_str());
  }
  Entry<engine::CloseSession>(server, engine::kCloseSession)(session, 0);
  if (!ran && stopped) q7::SetCommandError(ApplicationOf(server), UINT(q7::CoreError::ScriptFailed));
  if (!ran && !stopped) ReportFailure(server, failure);
  return ran;
}

}  // namespace

void StartScriptService(DWORD instance, HWND mainWindow, IDispatch* automation) {
  EndScriptService();
  service = new Service{instance, mainWindow, automation};
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(instance);
  if (names && names->scriptCommand != -1) {
    q7::RegisterCommand(q7::GetCommandProcessor(instance), UINT(names->scriptCommand), RunScriptCommand);
  }
}

void EndScriptService() {
  if (!service) return;
  if (service->running) {
    service->ended = true;
    service->stopRequested = true;
  } else {
    delete service;
  }
  service = nullptr;
}

void StopRunningScript() {
  if (service && service->running) service->stopRequested = true;
}

}  // namespace hostsession::components
