#include "hostsession/shell/core/bound_core.h"

#include <algorithm>
#include <array>

#include "base/path.h"
#include "base/win/module.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/companions/framework/shell_services.h"

namespace hostsession::shell {
namespace {

// The one session of this process, for the core's callbacks, which carry no context.
BoundCore* bound = nullptr;

// Entries of the core's callback table that the automation members read.
constexpr size_t kShortTextEntry = size_t(q7::CallbackSlot::CoreText);
constexpr size_t kNumberEntry = size_t(q7::CallbackSlot::CoreNumber);
constexpr size_t kLongTextEntry = size_t(q7::CallbackSlot::LongText);
constexpr size_t kErrorTextSize = 132;
constexpr size_t kStringSize = 261;
constexpr UINT kMostInstances = 32;

using TextEntry = void(WINAPI*)(DWORD instance, int number, char* buffer, int* length);
using NumberEntry = void(WINAPI*)(DWORD instance, int number, int* result);

ParameterType FromCore(q7::ParamType type) {
  switch (type) {
    case q7::ParamType::Text:
    case q7::ParamType::OptionalText:
      return ParameterType::Text;
    case q7::ParamType::NumberAddress:
      return ParameterType::Address;
    case q7::ParamType::TextBuffer:
      return ParameterType::TextBuffer;
    case q7::ParamType::Boolean:
      return ParameterType::Boolean;
    case q7::ParamType::Number:
    case q7::ParamType::None:
      break;
  }
  return ParameterType::Number;
}

// The core reads all eleven words of a command.
std::array<INT_PTR, q7::kCommandWords> Words(CommandWords words) {
  std::array<INT_PTR, q7::kCommandWords> all{};
  std::copy_n(words.begin(), std::min(words.size(), all.size()), all.begin());
  return all;
}

}  // namespace

BoundCore::BoundCore(DWORD instance, const DialogLibrary& dialogs) : instance_(instance), dialogs_(dialogs) {
  bound = this;
}

BoundCore::~BoundCore() {
  if (bound == this) bound = nullptr;
}

void BoundCore::Bind() {
  application_ = q7::GetSettings(instance_);
  processor_ = q7::GetCommandProcessor(instance_);
}

int BoundCore::GetNumber(int setting) { return q7::GetNumber(application_, UINT(setting)); }

int BoundCore::SetNumber(int setting, int value) { return q7::SetNumber(application_, UINT(setting), value); }

bool BoundCore::GetString(int setting, std::span<char> buffer) {
  if (buffer.empty()) return false;
  buffer[0] = '\0';
  return q7::GetString(application_, UINT(setting), buffer.data(), UINT(buffer.size()));
}

void BoundCore::SetString(int setting, const char* text) { q7::SetString(application_, UINT(setting), text); }

bool BoundCore::GetBinary(int setting, std::span<uint8_t> buffer) {
  return q7::GetBinary(application_, UINT(setting), buffer.data(), UINT(buffer.size())) != 0;
}

void BoundCore::SetBinary(int setting, std::span<const uint8_t> bytes) {
  q7::SetBinary(application_, UINT(setting), bytes.data(), UINT(bytes.size()));
}

CommandIds BoundCore::Commands() {
  CommandIds ids;
  if (const q7::ApplicationRecord* record = q7::GetApplicationRecord(instance_)) {
    ids.setNumber = record->setNumberCommand;
    ids.setString = record->setTextCommand;
    ids.getNumber = record->getNumberCommand;
    ids.getString = record->getTextCommand;
    ids.close = record->closeCommand;
    ids.passThrough = record->passThroughCommand;
    ids.openFile = record->openCommand;
    ids.runScript = record->scriptCommand;
    ids.move = record->moveCommand;
  }
  return ids;
}

void BoundCore::RunCommand(int command, CommandOrigin origin, CommandMode mode, CommandWords words) {
  auto all = Words(words);
  q7::RunCommand(processor_, UINT(command), UINT(origin), UINT(mode), all.data());
  // The command may have written into its words.
  std::copy_n(all.begin(), std::min(words.size(), all.size()), words.begin());
}

void BoundCore::ProcessCommands(ProcessMode mode) { q7::ProcessCommands(processor_, UINT(mode)); }

int BoundCore::CommandError() { return int(q7::GetCommandError(application_)); }

void BoundCore::SetCommandError(int error) { q7::SetCommandError(application_, UINT(error)); }

std::span<const ParameterType> BoundCore::CommandParameters(int command) {
  uint8_t types[q7::kParamTypes] = {};
  const UINT count = std::min<UINT>(q7::GetCommandParamCount(instance_, UINT(command), types), q7::kParamTypes);
  parameterTypes_.clear();
  for (UINT i = 0; i < count; ++i) parameterTypes_.push_back(FromCore(q7::ParamType{types[i]}));
  return parameterTypes_;
}

bool BoundCore::ValidateParameter(int command, int index, CommandWords words) {
  const auto all = Words(words);
  return q7::ValidateCommandParam(instance_, UINT(command), UINT(index), all.data());
}

bool BoundCore::CommandEnabled(int command) { return q7::IsCommandEnabled(processor_, UINT(command)); }

void BoundCore::EnableCommand(int command, bool enabled) { q7::EnableCommand(processor_, UINT(command), enabled); }

void BoundCore::DisableSetting(int setting) { q7::DisableSetting(application_, UINT(setting), FALSE); }

bool BoundCore::SettingIsBoolean(int setting) {
  // A number that can only be 0 or 1: typed within its range, or chosen between two named values.
  if (q7::GetSettingKind(instance_, UINT(setting)) != UINT(q7::SettingKind::Number)) return false;
  LONG choice = 0;
  UINT_PTR cursor = 0;
  if (!q7::IsSettingRanged(instance_, UINT(setting)) &&
      !q7::EnumerateChoice(instance_, UINT(setting), &choice, &cursor, 1)) {
    return false;
  }
  LONG minimum = 0;
  LONG maximum = 0;
  q7::GetSettingMinimum(instance_, UINT(setting), &minimum, nullptr, nullptr);
  q7::GetSettingMaximum(instance_, UINT(setting), &maximum, nullptr, nullptr);
  return minimum == 0 && maximum == 1;
}

namespace {

// Lives until the core has run the command.
struct QueuedCompletion {
  q7::CommandCompletion record;
  Core::CommandDone done;
  void* context;

  static void WINAPI Finished(q7::CommandCompletion* completion) {
    auto* queued = reinterpret_cast<QueuedCompletion*>(completion);
    if (queued->done) queued->done(queued->context, int(completion->result));
    delete queued;
  }
};

}  // namespace

bool BoundCore::QueueCommand(int command, CommandOrigin origin, CommandWords words, CommandDone done, void* context) {
  const auto all = Words(words);
  q7::CommandObject* object = q7::CreateCommandObject(instance_, UINT(command), UINT(CommandMode::Queued), all.data());
  if (!object) return false;
  auto* completion = new QueuedCompletion{{&QueuedCompletion::Finished, 0, FALSE, 0}, done, context};
  q7::AttachCommandCompletion(object, &completion->record);
  if (!q7::QueueCommandObject(processor_, UINT(origin), object)) {
    q7::FreeCommandObjects(object);
    delete completion;
    return false;
  }
  return true;
}

bool BoundCore::AutomationPermitted() {
  const q7::SessionRecord* record = Record();
  return record && record->automationPermitted;
}

FARPROC BoundCore::CallbackEntry(size_t entry) {
  FARPROC* table = q7::GetCallbackTable(instance_);
  if (!table || entry >= size_t(q7::CallbackSlot::Count)) return nullptr;
  return table[entry];
}

void BoundCore::LongText(int number, std::span<char> buffer, int& length) {
  const auto entry = reinterpret_cast<TextEntry>(reinterpret_cast<void (*)()>(CallbackEntry(kLongTextEntry)));
  if (entry) {
    entry(instance_, number, buffer.data(), &length);
  } else {
    length = 0;
  }
}

void BoundCore::ShortText(int number, std::span<char> buffer, int& length) {
  const auto entry = reinterpret_cast<TextEntry>(reinterpret_cast<void (*)()>(CallbackEntry(kShortTextEntry)));
  if (entry) {
    entry(instance_, number, buffer.data(), &length);
  } else {
    length = 0;
  }
}

int BoundCore::CallbackNumber(int number) {
  int result = 0;
  if (const auto entry = reinterpret_cast<NumberEntry>(reinterpret_cast<void (*)()>(CallbackEntry(kNumberEntry))))
    entry(instance_, number, &result);
  return result;
}

int BoundCore::CheckFileName(const char* name) { return q7::CheckFileName(q7::GetFileServices(instance_), name); }

std::string BoundCore::ErrorText(int error) {
  char text[kErrorTextSize] = {};
  q7::GetErrorText(instance_, UINT(error), text, sizeof text);
  return text;
}

std::string BoundCore::CoreString(int group, int id) {
  char text[kStringSize] = {};
  q7::LoadCoreString(instance_, UINT(group), UINT(id), text, sizeof text);
  return text;
}

bool BoundCore::ShowMessage(HWND owner, int group, int id, UINT style) {
  q7::CoreMessage* message = q7::FormatCoreMessage(UINT(group), UINT(id), style, 0, 0, 0);
  if (!message) return false;
  q7::ShowCoreMessage(instance_, owner, message);
  return true;
}

void BoundCore::ShowHelpTopic(int topic) { q7::ShowHelpTopic(instance_, UINT(topic)); }

void BoundCore::ShowError(HWND owner, int error) {
  const std::string text = ErrorText(error);
  if (text.empty()) return;
  const std::string caption = CoreString(Q7_GROUP_SHELL, 1);
  MessageBoxA(owner && IsWindow(owner) ? owner : nullptr, text.c_str(), caption.c_str(), MB_ICONEXCLAMATION);
}

std::string BoundCore::DirectoryPart(const std::string& path) { return std::string{base::FolderOf(path)}; }

void BoundCore::WatchSetting(int setting, SettingChanged changed, void* context) {
  auto& list = watchers_[setting];
  if (list.empty()) q7::RegisterSettingCallback(application_, UINT(setting), &BoundCore::OnSettingChanged);
  list.push_back({changed, context});
}

void BoundCore::UnwatchSetting(int setting, SettingChanged changed, void* context) {
  auto& list = watchers_[setting];
  std::erase_if(list, [&](const Watcher& w) { return w.changed == changed && w.context == context; });
  if (list.empty()) q7::UnregisterSettingCallback(application_, UINT(setting), &BoundCore::OnSettingChanged);
}

void WINAPI BoundCore::OnSettingChanged(q7::Application*, UINT setting) {
  if (!bound) return;
  const auto found = bound->watchers_.find(int(setting));
  if (found == bound->watchers_.end()) return;
  const int value = bound->GetNumber(int(setting));
  // A watcher may stop watching while it is told.
  const auto watchers = found->second;
  for (const Watcher& watcher : watchers) watcher.changed(watcher.context, int(setting), value);
}

Core::CommandObject BoundCore::CreateCommandObject(int command, CommandMode mode, CommandWords words) {
  const auto all = Words(words);
  return q7::CreateCommandObject(instance_, UINT(command), UINT(mode), all.data());
}

Core::CommandObject BoundCore::ParseCommandText(const std::string& text) {
  return q7::ParseCommandText(instance_, text.c_str());
}

Core::CommandObject BoundCore::AppendCommandObject(CommandObject list, CommandObject object) {
  return q7::AppendCommandObject(static_cast<q7::CommandObject*>(list), static_cast<q7::CommandObject*>(object));
}

// The one export of the core that the shell finds by its name rather than by its ordinal.
Core::CommandObject BoundCore::NextCommandObject(CommandObject object) {
  static const auto next = win::FindExport<decltype(q7::nextCmd)>(GetModuleHandleA("Q7ROM.dll"), "_nextCmd");
  return next ? next(static_cast<q7::CommandObject*>(object)) : nullptr;
}

int BoundCore::CommandObjectId(CommandObject object) {
  return int(q7::GetCommandObjectId(static_cast<q7::CommandObject*>(object)));
}

intptr_t BoundCore::CommandObjectWord(CommandObject object, int offset) {
  return q7::GetCommandObjectWord(static_cast<q7::CommandObject*>(object), UINT(offset));
}

void BoundCore::SetCommandObjectWord(CommandObject object, int offset, intptr_t value) {
  q7::SetCommandObjectWord(static_cast<q7::CommandObject*>(object), UINT(offset), value);
}

void BoundCore::QueueCommandObjects(CommandOrigin origin, CommandObject list) {
  if (!q7::QueueCommandObject(processor_, UINT(origin), static_cast<q7::CommandObject*>(list))) {
    q7::FreeCommandObjects(static_cast<q7::CommandObject*>(list));
  }
}

void BoundCore::FreeCommandObjects(CommandObject list) {
  q7::FreeCommandObjects(static_cast<q7::CommandObject*>(list));
}

// A handler of the processor's own travels to the caller as a handler that runs it, so that the caller can put it
// back; the shell's handlers are run by the one routine that the processor knows of them.
Core::Handler BoundCore::SetCommandHandler(int command, Handler handler) {
  const auto processorHandler = handler.function == &BoundCore::RunProcessorHandler
                                    ? reinterpret_cast<q7::CommandHandler>(handler.context)
                                    : nullptr;
  const bool shellHandler = handler.function && !processorHandler;
  const q7::CommandHandler before =
      q7::SetCommandHandler(processor_, UINT(command), shellHandler ? &BoundCore::OnHandledCommand : processorHandler);
  Handler previous;
  if (before == &BoundCore::OnHandledCommand) {
    previous = handlers_[command];
  } else if (before) {
    previous = {&BoundCore::RunProcessorHandler, reinterpret_cast<void*>(before)};
  }
  if (shellHandler) {
    handlers_[command] = handler;
  } else {
    handlers_.erase(command);
  }
  return previous;
}

intptr_t BoundCore::RunProcessorHandler(void* context, int command, intptr_t word) {
  INT_PTR words[q7::kCommandWords] = {word};
  return reinterpret_cast<q7::CommandHandler>(context)(bound ? bound->instance_ : 0, UINT(command), words);
}

INT_PTR WINAPI BoundCore::OnHandledCommand(q7::Instance, UINT command, INT_PTR* words) {
  if (!bound) return 0;
  const auto found = bound->handlers_.find(int(command));
  if (found == bound->handlers_.end() || !found->second.function) return 0;
  return found->second.function(found->second.context, int(command), words ? words[0] : 0);
}

// The core holds the routines for as long as the hooks are set; an empty hook takes its routine away.
void BoundCore::SetDocumentHooks(DocumentHooks hooks) {
  hooks_ = hooks;
  auto entry = [](auto routine) { return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(routine)); };
  q7::SetCoreCallback(instance_, UINT(q7::DocumentCallback::StatusText),
                      hooks.statusText ? entry(&BoundCore::OnStatusText) : nullptr);
  q7::SetCoreCallback(instance_, UINT(q7::DocumentCallback::SavedCommand),
                      hooks.savedCommand ? entry(&BoundCore::OnSavedCommand) : nullptr);
}

INT_PTR WINAPI BoundCore::OnStatusText(q7::Instance, UINT kind, const char* text) {
  if (bound && bound->hooks_.statusText) bound->hooks_.statusText(bound->hooks_.context, int(kind), text);
  return 0;
}

q7::CommandObject* WINAPI BoundCore::OnSavedCommand(q7::Instance, q7::CommandObject* command) {
  if (!bound || !bound->hooks_.savedCommand) return nullptr;
  return static_cast<q7::CommandObject*>(bound->hooks_.savedCommand(bound->hooks_.context, command));
}

// The menus component hands its bar to the core's callback table.
HMENU BoundCore::MenuBar() {
  const auto bar = reinterpret_cast<q7::MenuBarRoutine>(
      reinterpret_cast<void (*)()>(CallbackEntry(size_t(q7::CallbackSlot::MenuBar))));
  return bar ? bar(instance_) : nullptr;
}

bool BoundCore::ProcessorActive() { return q7::IsProcessorActive(processor_, 0, 0); }

std::string BoundCore::CoreDirectory(int kind) {
  char folder[MAX_PATH] = {};
  return q7::GetCoreDirectory(UINT(kind), folder, sizeof folder) ? folder : "";
}

void BoundCore::ChangeCurrentDirectory(const std::string& folder) {
  if (!folder.empty()) SetCurrentDirectoryA(folder.c_str());
}

std::vector<Core::InstanceWindow> BoundCore::ListInstanceWindows() {
  HWND windows[kMostInstances] = {};
  UINT kinds[kMostInstances] = {};
  const UINT count = q7::GetInstanceWindows(windows, kinds, kMostInstances);
  std::vector<InstanceWindow> list;
  for (UINT i = 0; i < count; ++i) list.push_back({windows[i], int(kinds[i])});
  return list;
}

bool BoundCore::BrowserClosePrompt(HWND owner) { return dialogs_.BrowserClosePrompt(instance_, owner); }

bool BoundCore::BrowserDownloadPrompt(HWND owner, const char* fileName) {
  return dialogs_.BrowserDownloadPrompt(instance_, owner, fileName);
}

char* BoundCore::Allocate(size_t size) { return static_cast<char*>(q7::MiscAllocate(UINT(size), TRUE)); }

void BoundCore::Free(char* text) { q7::MiscFree(text); }

char* BoundCore::Resize(char* text, size_t size) { return static_cast<char*>(q7::MiscResize(text, UINT(size))); }

int BoundCore::PlatformKind() { return int(q7::MiscPlatformKind()); }

}  // namespace hostsession::shell
