// The core's state: one Session per instance id, each with its record, settings, command processor and callbacks.
// Every export finds its object here first, so that a stale or foreign handle gives the export's failure value.
#pragma once

#include <windows.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hostsession/companions/framework/command_processor.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/companions/framework/setting_store.h"

namespace q7 {

struct Application {
  explicit Application(Instance id) : instance(id) {}
  Instance instance;
  HWND mainWindow = nullptr;
  SettingStore store;
  std::multimap<uint32_t, SettingCallback> callbacks;
  std::set<uint32_t> unavailable;  // settings whose feature is off for the session
  UINT commandError = 0;
  UINT lastDialogCode = 0;
  int dialogsBuilt = 0;
};

struct Processor {
  explicit Processor(Application& application);
  CommandProcessor commands;
  bool ready = false;
};

struct FileServices {
  std::string currentFolder;
  int attachments = 0;
};

struct StatusLine {
  std::vector<std::pair<UINT_PTR, std::string>> texts;
  UINT_PTR nextToken = 1;
};

struct SavedValue {
  int32_t number = 0;
  std::string text;
};

struct Session {
  explicit Session(Instance id);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Instance instance;
  std::string profilePath;
  SessionRecord record{};
  ApplicationRecord applicationRecord{};
  Extension extension{};
  Application application;
  Processor processor;
  FileServices files;
  StatusLine status;
  std::vector<std::pair<UINT, std::string>> trace;  // commands run: id and name
  std::map<uint32_t, SavedValue> defaults;          // empty: the table's defaults
  std::map<uint32_t, SavedValue> startValues;       // as the profile left them
  std::map<uint32_t, SavedValue> savedValues;       // as the session last wrote them to the profile
  std::array<FARPROC, size_t(CallbackSlot::Count)> callbacks{};
  StatusTextRoutine statusTextRoutine = nullptr;      // DocumentCallback::StatusText
  SavedCommandRoutine savedCommandRoutine = nullptr;  // DocumentCallback::SavedCommand
  int productVariant = 1;                             // from the profile: which edition of the product the session is
  UINT productKind = 1;
  bool created = false;  // CreateSession has bound it to a window
  bool started = false;
};

// Null when the instance has no open session record.
Session* FindSession(Instance instance);
Session* FindSession(const Session* session);
Session* FindSession(const Application* application);
Session* FindSession(const Processor* processor);
Session* FindSession(const FileServices* files);
Session& OpenSession(Instance instance);
void CloseSession(Instance instance);
UINT ProductKindOfProcess();

// What the session lets its user do with a setting.
SettingState StateOf(const Application& application, uint32_t setting);

// Runs the callbacks of a changed setting.
void NotifySettingChanged(Application& application, uint32_t setting);

}  // namespace q7
