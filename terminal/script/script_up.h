// What scripts ask of the automation layer above them: the DDE client and server, the names of settings as
// properties, and the object that BASIC scripts call "Application".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/common/command_id.h"
#include "terminal/common/hook.h"
#include "terminal/common/settings/setting_id.h"

struct IDispatch;

namespace terminal {

struct ScriptUpHooks {
  // The DDE client. Each leaves its status (0 or 201 to 212) in App().commandErrorStatus and shows its own message.
  // Texts are in the host's character set, except the answer of a request.
  Hook<std::optional<int>(const std::string& service, const std::string& topic)> DdeInitiate;
  Hook<void(int conversation, const std::string& item, int variable)> DdeAdvise;
  Hook<void(int conversation, const std::string& item)> DdeUnadvise;
  Hook<void(int conversation, const std::string& command)> DdeExecute;
  Hook<void(int conversation, const std::string& item, const std::string& text)> DdePoke;
  Hook<std::optional<std::string>(int conversation, const std::string& item)> DdeRequest;
  Hook<std::optional<std::string>(const std::string& service, const std::string& topic)> DdeQueryServerTopics;
  Hook<void(int conversation)> DdeTerminate;
  Hook<void()> DdeTerminateAll;

  // For the DDE server's advise links.
  Hook<void(int variable)> VariableChanged;
  Hook<void(int resultCode)> ResultCodeChanged;

  // Empty for a setting that is no property. The names of values come from Automation().ScriptValueName.
  Hook<std::string(SettingId)> PropertyName;
  // The constant by which TransmitTerminalKey names a key of the terminal's keyboard, such as "vcVtPF1Key"; empty
  // for a command that is no such key.
  Hook<std::string(CommandId)> TerminalKeyConstant;

  // The BASIC engine's own Application object, which the automation layer owns and frees; the caller takes no
  // reference. It reports errors by EXCEPINFO.
  Hook<IDispatch*()> CreateEngineObject;
  Hook<void()> FreeEngineObject;
  Hook<void(bool stop)> SetAutomationStopRequest;
  Hook<void()> CloseStatusBox;
  Hook<std::string(int error)> LookupErrorMessage;
};

inline ScriptUpHooks& ScriptUp() {
  static constinit ScriptUpHooks hooks;
  return hooks;
}

}  // namespace terminal
