// The shell's view of the framework core, bound to the core and support libraries for one session.
#pragma once

#include <map>
#include <vector>

#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/shell/core/core.h"
#include "hostsession/shell/core/dialog_library.h"

namespace hostsession::shell {

// Implements the Core interface for one session, which the instance number identifies. The object
// is constructed first, and Bind follows once the core has made the session; until then the
// application and processor pointers are null. Calls go from the shell through the overrides,
// while the private static WINAPI functions have the library's own callback signatures and carry
// events back. Those events end at the watchers, command handlers and document hooks that the
// object keeps. It refers to the dialog library without owning it, so that library must outlive
// it, and copying is disabled.
class BoundCore : public Core {
 public:
  BoundCore(DWORD instance, const DialogLibrary& dialogs);
  ~BoundCore() override;
  BoundCore(const BoundCore&) = delete;
  BoundCore& operator=(const BoundCore&) = delete;

  // Takes the session's handles once the core has made the session.
  void Bind();

  q7::Application* Application() const { return application_; }
  q7::Processor* Processor() const { return processor_; }
  // Looked up from the instance number at every call, unlike the two handles above, so it does not
  // depend on Bind.
  q7::SessionRecord* Record() const { return q7::GetSessionRecord(instance_); }

  int GetNumber(int setting) override;
  int SetNumber(int setting, int value) override;
  bool GetString(int setting, std::span<char> buffer) override;
  void SetString(int setting, const char* text) override;
  bool GetBinary(int setting, std::span<uint8_t> buffer) override;
  void SetBinary(int setting, std::span<const uint8_t> bytes) override;
  CommandIds Commands() override;
  void RunCommand(int command, CommandOrigin origin, CommandMode mode, CommandWords words) override;
  void ProcessCommands(ProcessMode mode) override;
  int CommandError() override;
  void SetCommandError(int error) override;
  // The span owns no storage; a caller that needs the types for longer copies them.
  std::span<const ParameterType> CommandParameters(int command) override;
  bool ValidateParameter(int command, int index, CommandWords words) override;
  bool CommandEnabled(int command) override;
  void EnableCommand(int command, bool enabled) override;
  // Makes a setting unavailable to the session's commands and dialogs.
  void DisableSetting(int setting);
  bool SettingIsBoolean(int setting) override;
  // The context must stay alive until done has run. After a false result the caller still has to
  // release it, because no callback will.
  bool QueueCommand(int command, CommandOrigin origin, CommandWords words, CommandDone done, void* context) override;
  bool AutomationPermitted() override;
  void LongText(int number, std::span<char> buffer, int& length) override;
  void ShortText(int number, std::span<char> buffer, int& length) override;
  int CallbackNumber(int number) override;
  int CheckFileName(const char* name) override;
  std::string ErrorText(int error) override;
  std::string CoreString(int group, int id) override;
  bool ShowMessage(HWND owner, int group, int id, UINT style) override;
  void ShowHelpTopic(int topic) override;
  void ShowError(HWND owner, int error) override;
  std::string DirectoryPart(const std::string& path) override;
  void WatchSetting(int setting, SettingChanged changed, void* context) override;
  // Takes the same function and context as WatchSetting, since one setting can have several
  // watchers.
  void UnwatchSetting(int setting, SettingChanged changed, void* context) override;
  CommandObject CreateCommandObject(int command, CommandMode mode, CommandWords words) override;
  CommandObject AppendCommandObject(CommandObject list, CommandObject object) override;
  CommandObject NextCommandObject(CommandObject object) override;
  int CommandObjectId(CommandObject object) override;
  intptr_t CommandObjectWord(CommandObject object, int offset) override;
  void SetCommandObjectWord(CommandObject object, int offset, intptr_t value) override;
  void QueueCommandObjects(CommandOrigin origin, CommandObject list) override;
  void FreeCommandObjects(CommandObject list) override;
  CommandObject ParseCommandText(const std::string& text) override;
  // Keep the returned handler and pass it back here to restore it; an empty one has a null
  // function.
  Handler SetCommandHandler(int command, Handler handler) override;
  void SetDocumentHooks(DocumentHooks hooks) override;
  bool ProcessorActive() override;
  // Only records the flag; this call itself does not reach the core.
  void SetProcessorHold(bool hold) override { held_ = hold; }
  std::string CoreDirectory(int kind) override;
  void ChangeCurrentDirectory(const std::string& folder) override;
  std::vector<InstanceWindow> ListInstanceWindows() override;
  HMENU MenuBar() override;
  bool BrowserClosePrompt(HWND owner) override;
  bool BrowserDownloadPrompt(HWND owner, const char* fileName) override;
  // Texts from here go back through Free or Resize, not through delete or the C runtime, because
  // the memory is the support library's.
  char* Allocate(size_t size) override;
  void Free(char* text) override;
  char* Resize(char* text, size_t size) override;
  int PlatformKind() override;

 private:
  // The context is a plain pointer, so its owner must unwatch before it goes away, or a later
  // change would call into freed memory.
  struct Watcher {
    SettingChanged changed;
    void* context;
  };
  // Receives no context and no new value, only the application and the setting, while a
  // SettingChanged function expects both.
  static void WINAPI OnSettingChanged(q7::Application* application, UINT setting);
  static INT_PTR WINAPI OnHandledCommand(q7::Instance instance, UINT command, INT_PTR* words);
  // Has the signature of a CommandHandler, so it can itself be the function of a Handler.
  static intptr_t RunProcessorHandler(void* context, int command, intptr_t word);
  static INT_PTR WINAPI OnStatusText(q7::Instance instance, UINT kind, const char* text);
  static q7::CommandObject* WINAPI OnSavedCommand(q7::Instance instance, q7::CommandObject* command);
  // The result is untyped and must be cast to the entry's exact signature before it is called.
  FARPROC CallbackEntry(size_t entry);

  DWORD instance_;
  const DialogLibrary& dialogs_;
  q7::Application* application_ = nullptr;
  q7::Processor* processor_ = nullptr;
  std::map<int, std::vector<Watcher>> watchers_;
  // Holds one handler for each command id, so a second one for the same command displaces the
  // first.
  std::map<int, Handler> handlers_;
  std::vector<ParameterType> parameterTypes_;
  // All pointers start null; test each one before calling it.
  DocumentHooks hooks_;
  bool held_ = false;
};

}  // namespace hostsession::shell
