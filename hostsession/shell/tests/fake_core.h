// A framework core that keeps its settings in maps and records the commands that the shell runs.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hostsession/shell/core/core.h"

namespace hostsession::shell::testing {

// Keeps the words in a vector of its own, so a record can still be read after the caller's words
// are gone.
struct RunCommandRecord {
  int command;
  CommandOrigin origin;
  std::vector<intptr_t> words;
};

class FakeCore : public Core {
 public:
  // The numbers run on from 300 in the order written, so kSetString is 301 and kOpenFile is 306;
  // an entry put in the middle shifts those after it.
  enum : int { kSetNumber = 300, kSetString, kGetNumber, kGetString, kClose, kPassThrough, kOpenFile };

  std::map<int, int> numbers;
  std::map<int, std::string> strings;
  std::map<int, std::vector<ParameterType>> parameters;
  std::vector<int> booleans;
  std::vector<RunCommandRecord> commands;
  std::map<int, std::string> errorTexts;
  // The error that a command raises when it runs, and the text it writes into a text result word.
  std::map<int, int> failures;
  std::map<int, std::string> writes;
  // The number that a command leaves in the last of its address parameters.
  std::map<int, intptr_t> results;
  std::vector<int> shownErrors;
  std::map<std::pair<int, int>, std::string> coreStrings;
  bool permitted = true;
  HMENU menuBar = nullptr;
  bool processorActive = false;
  std::string downloads;
  int closePrompts = 0;
  bool keepSession = false;
  int downloadPrompts = 0;
  int error = 0;
  int allocations = 0;
  DocumentHooks hooks;
  // Commands queued with a routine for their end, and the routines that watch settings.
  struct Queued {
    int command;
    CommandDone done;
    void* context;
    std::vector<intptr_t> words;
  };
  // Nothing here runs a queued command or drops its entry. A test plays the end itself by calling
  // an entry's `done` with its `context`.
  std::vector<Queued> queued;
  struct Watcher {
    int setting;
    SettingChanged changed;
    void* context;
  };
  std::vector<Watcher> watchers;
  int fileChecks = 0;

  // A setting that was never set reads 0, and the read itself adds it to `numbers`, so the size of
  // the map does not tell how many settings were written.
  int GetNumber(int setting) override { return numbers[setting]; }
  // Returns the value held before. With 23 stored, SetNumber(91, 2424) leaves 2424 and returns 23;
  // a first write returns 0.
  int SetNumber(int setting, int value) override { return std::exchange(numbers[setting], value); }
  bool GetString(int setting, std::span<char> buffer) override;
  // A null text is stored as an empty one, because a std::string cannot be assigned from a null
  // pointer.
  void SetString(int setting, const char* text) override { strings[setting] = text ? text : ""; }
  bool GetBinary(int, std::span<uint8_t>) override { return false; }
  void SetBinary(int, std::span<const uint8_t>) override {}
  CommandIds Commands() override;
  void RunCommand(int command, CommandOrigin origin, CommandMode mode, CommandWords words) override;
  void ProcessCommands(ProcessMode) override {}
  // Reading the error does not clear it; it stays until SetCommandError or a test writes another
  // value.
  int CommandError() override { return error; }
  void SetCommandError(int value) override { error = value; }
  // The span looks into the vector held in `parameters`. Adding other commands leaves it valid,
  // but changing this command's own list may not. A command without a list gives an empty span.
  std::span<const ParameterType> CommandParameters(int command) override { return parameters[command]; }
  bool ValidateParameter(int, int, CommandWords) override { return true; }
  bool CommandEnabled(int) override { return true; }
  void EnableCommand(int, bool) override {}
  bool SettingIsBoolean(int setting) override;
  // The words are copied, since the entry may be read long after the caller's span has ended.
  // Queueing cannot fail here.
  bool QueueCommand(int command, CommandOrigin, CommandWords words, CommandDone done, void* context) override {
    queued.push_back({command, done, context, {words.begin(), words.end()}});
    return true;
  }
  bool AutomationPermitted() override { return permitted; }
  void LongText(int, std::span<char>, int&) override {}
  void ShortText(int, std::span<char>, int&) override {}
  // Doubled so that a test can tell the answer from the number passed in: 21 gives 42.
  int CallbackNumber(int number) override { return number * 2; }
  int CheckFileName(const char*) override {
    ++fileChecks;
    return 0;
  }
  std::string ErrorText(int value) override { return errorTexts[value]; }
  std::string CoreString(int group, int id) override { return coreStrings[{group, id}]; }
  bool ShowMessage(HWND, int, int, UINT) override { return true; }
  void ShowHelpTopic(int) override {}
  void ShowError(HWND, int value) override { shownErrors.push_back(value); }
  // Cuts at the last backslash and drops it: `C:\a\b.map` gives `C:\a`. Without a backslash rfind
  // returns npos, and the whole path comes back.
  std::string DirectoryPart(const std::string& path) override { return path.substr(0, path.rfind('\\')); }
  void WatchSetting(int setting, SettingChanged changed, void* context) override {
    watchers.push_back({setting, changed, context});
  }
  void UnwatchSetting(int setting, SettingChanged changed, void* context) override {
    // Setting, routine and context must all match, so two objects that watch one setting with the
    // same routine stay apart. A watcher registered twice loses both entries, and an unknown one
    // changes nothing.
    std::erase_if(watchers, [&](const Watcher& w) {
      return w.setting == setting && w.changed == changed && w.context == context;
    });
  }
  CommandObject CreateCommandObject(int, CommandMode, CommandWords) override { return nullptr; }
  CommandObject AppendCommandObject(CommandObject list, CommandObject) override { return list; }
  // Null ends a walk over a command list after its first object.
  CommandObject NextCommandObject(CommandObject) override { return nullptr; }
  int CommandObjectId(CommandObject) override { return 0; }
  intptr_t CommandObjectWord(CommandObject, int) override { return 0; }
  void SetCommandObjectWord(CommandObject, int, intptr_t) override {}
  void QueueCommandObjects(CommandOrigin, CommandObject) override {}
  void FreeCommandObjects(CommandObject) override {}
  CommandObject ParseCommandText(const std::string&) override { return nullptr; }
  Handler SetCommandHandler(int, Handler) override { return {}; }
  // Replaces the earlier hooks as a whole; a test reaches the routines through `hooks`.
  void SetDocumentHooks(DocumentHooks given) override { hooks = given; }
  bool ProcessorActive() override { return processorActive; }
  void SetProcessorHold(bool) override {}
  std::string CoreDirectory(int) override { return downloads; }
  void ChangeCurrentDirectory(const std::string&) override {}
  std::vector<InstanceWindow> ListInstanceWindows() override { return {}; }
  HMENU MenuBar() override { return menuBar; }
  bool BrowserClosePrompt(HWND) override {
    ++closePrompts;
    return keepSession;
  }
  bool BrowserDownloadPrompt(HWND, const char*) override {
    ++downloadPrompts;
    return false;
  }
  char* Allocate(size_t size) override;
  void Free(char* text) override;
  char* Resize(char* text, size_t size) override;
  int PlatformKind() override { return 2; }
};

}  // namespace hostsession::shell::testing
