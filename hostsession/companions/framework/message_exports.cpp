// The exports that load the core's strings and show its messages.
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "base/win/module.h"
#include "hostsession/companions/framework/core_session.h"

namespace q7 {

struct CoreMessage {
  std::string text;
  std::string caption;
  UINT style;
  UINT helpTopic = 0;  // with a topic, the box has a Help button that shows it
};

namespace {

constexpr UINT kGroups = 65;  // ids of group * 1000 + number stay below 65536
constexpr UINT kNumbers = 1000;

std::string CoreText(UINT group, UINT number) {
  if (group >= kGroups || number >= kNumbers) return {};
  return win::LoadText(win::ThisModule(), Q7_CORE_STRING(group, number));
}

// The module kinds whose absence the core explains with a message of its own; any other module has the general one.
struct ModuleMessage {
  std::string_view prefix;
  UINT message;
};
constexpr ModuleMessage kModuleMessages[] = {
    {"NB", 4063},  // the BASIC engine and its server
    {"v_", 4064},  // the framework's font files
};
constexpr UINT kMissingModule = 4062;

// The instance whose message box is up, for the Help button's topic.
Instance& ShowingInstance() {
  static Instance instance = 0;
  return instance;
}

void CALLBACK MessageHelp(LPHELPINFO help) {
  if (help) ShowHelpTopic(ShowingInstance(), UINT(help->dwContextId));
}

std::string ProgramName() {
  const std::string name = CoreText(Q7_GROUP_SHELL, 1);
  return name.empty() ? "Vantorel" : name;
}

}  // namespace

extern "C" {

UINT WINAPI LoadCoreString(Instance, UINT group, UINT number, char* buffer, UINT size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  return UINT(base::CopyText({buffer, size}, CoreText(group, number)));
}

CoreMessage* WINAPI FormatCoreMessage(UINT group, UINT number, UINT style, UINT count, UINT_PTR parameter,
                                      UINT caption) {
  std::string text = CoreText(group, number);
  if (text.empty()) text = base::Format("Message %u-%u", group, number);
  // A small parameter is a string of the same group, a larger one the address of a text.
  const auto insertion = [group](UINT_PTR value) {
    return IS_INTRESOURCE(value) ? CoreText(group, UINT(value)) : std::string{reinterpret_cast<const char*>(value)};
  };
  if (count == 1) text = base::ReplaceAll(text, "%s", insertion(parameter));
  if (count > 1 && parameter) {
    const auto* values = reinterpret_cast<const UINT_PTR*>(parameter);
    size_t at = 0;
    for (UINT i = 0; i < count; ++i) {
      at = text.find("%s", at);
      if (at == std::string::npos) break;
      const std::string inserted = insertion(values[i]);
      text.replace(at, 2, inserted);
      at += inserted.size();
    }
  }
  std::string title = caption ? CoreText(group, caption) : std::string{};
  if (title.empty()) title = ProgramName();
  return new CoreMessage{std::move(text), std::move(title), style};
}

int WINAPI ShowCoreMessage(Instance instance, HWND window, CoreMessage* message) {
  if (!message) return 0;
  if (window && !IsWindow(window)) window = nullptr;
  MSGBOXPARAMSA box{sizeof box};
  box.hwndOwner = window;
  box.lpszText = message->text.c_str();
  box.lpszCaption = message->caption.c_str();
  box.dwStyle = message->style | (message->helpTopic ? MB_HELP : 0);
  box.dwContextHelpId = message->helpTopic;
  box.lpfnMsgBoxCallback = MessageHelp;
  const Instance before = std::exchange(ShowingInstance(), instance);
  const int answer = MessageBoxIndirectA(&box);
  ShowingInstance() = before;
  delete message;
  return answer;
}

CoreMessage* WINAPI SetCoreMessageHelp(CoreMessage* message, UINT topic) {
  if (message) message->helpTopic = topic;
  return message;
}

UINT WINAPI GetModuleMessage(Instance, const char* module) {
  const std::string_view name = module ? module : "";
  for (const ModuleMessage& row : kModuleMessages) {
    if (base::StartsWithIgnoringCase(name, row.prefix)) return row.message;
  }
  return kMissingModule;
}

UINT WINAPI GetErrorText(Instance instance, UINT error, char* buffer, UINT size) {
  return LoadCoreString(instance, error / kNumbers, error % kNumbers, buffer, size);
}

}  // extern "C"

}  // namespace q7
