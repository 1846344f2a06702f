// The exports of the command processor.
#include <windows.h>

#include <algorithm>
#include <string>

#include "base/text.h"
#include "hostsession/companions/framework/core_commands.h"
#include "hostsession/companions/framework/core_session.h"

namespace q7 {

namespace {

CommandProcessor* CommandsOf(Processor* processor) {
  Session* session = FindSession(processor);
  return session ? &session->processor.commands : nullptr;
}

constexpr size_t kTraceLength = 64;

// Name(arguments): numbers in decimal and texts in double quotes. A command that takes an address shows its name
// alone, since no statement can give it again.
std::string TraceStatement(Instance instance, UINT command, const INT_PTR* words) {
  char name[32] = "";
  if (!GetCommandName(instance, command, name, sizeof name)) return base::Format("Command %u", command);
  const auto params = CommandParams(command);
  std::string arguments;
  for (size_t i = 0; i < params.size(); ++i) {
    const INT_PTR word = words ? words[i] : 0;
    std::string argument;
    if (params[i] == ParamType::Number || params[i] == ParamType::Boolean) {
      argument = std::to_string(int32_t(word));
    } else if (params[i] == ParamType::OptionalText && !word) {
      argument = "\"\"";
    } else if ((params[i] == ParamType::Text || params[i] == ParamType::OptionalText) && word) {
      argument = "\"";
      for (const char* c = reinterpret_cast<const char*>(word); *c; ++c)
        argument += *c == '"' ? "\\\"" : std::string(1, *c);
      argument += "\"";
    } else {
      return name;
    }
    arguments += (i ? ", " : "") + argument;
  }
  return std::string{name} + "(" + arguments + ")";
}

bool IsMode(UINT mode) {
  return mode == UINT(CommandMode::Now) || mode == UINT(CommandMode::Queued) || mode == UINT(CommandMode::NowOrQueued);
}

}  // namespace

extern "C" {

BOOL WINAPI RegisterCommand(Processor* processor, UINT command, CommandHandler handler) {
  CommandProcessor* commands = CommandsOf(processor);
  if (!commands || !handler) return FALSE;
  commands->Register(command, handler);
  return TRUE;
}

CommandHandler WINAPI SetCommandHandler(Processor* processor, UINT command, CommandHandler handler) {
  CommandProcessor* commands = CommandsOf(processor);
  return commands ? commands->Register(command, handler) : nullptr;
}

INT_PTR WINAPI RunCommand(Processor* processor, UINT command, UINT flags, UINT mode, INT_PTR* words) {
  CommandProcessor* commands = CommandsOf(processor);
  if (!commands || !IsMode(mode)) return 0;
  // The session keeps the most recent commands for its trace, as the statements that would run them again.
  Session* session = FindSession(processor);
  auto& trace = session->trace;
  if (trace.size() >= kTraceLength) trace.erase(trace.begin());
  trace.emplace_back(command, TraceStatement(session->instance, command, words));
  // A close that has to wait for the running command tells it, so that a script can end and let the close run.
  const bool waits = mode != UINT(CommandMode::Now) && commands->IsRunning();
  const INT_PTR result = commands->Run(command, flags, CommandMode(mode), words);
  if (waits && result && int32_t(command) == session->applicationRecord.closeCommand) {
    session->application.store.SetNumber(UINT(Setting::CloseWaiting), 1);
  }
  return result;
}

UINT WINAPI GetCommandError(Application* application) {
  Session* session = FindSession(application);
  return session ? session->application.commandError : 0;
}

void WINAPI SetCommandError(Application* application, UINT error) {
  if (Session* session = FindSession(application)) session->application.commandError = error;
}

void WINAPI ProcessCommands(Processor* processor, UINT mode) {
  CommandProcessor* commands = CommandsOf(processor);
  if (!commands) return;
  switch (PumpMode(mode)) {
    case PumpMode::QueueOnly:
    case PumpMode::Waiting:
    case PumpMode::OneMessage:
    case PumpMode::Session:
      commands->Pump(PumpMode(mode));
      break;
  }
}

BOOL WINAPI HasPendingCommands(Processor* processor) {
  CommandProcessor* commands = CommandsOf(processor);
  return commands && commands->HasPending();
}

void WINAPI FlushCommands(Processor* processor) {
  if (CommandProcessor* commands = CommandsOf(processor)) commands->Flush();
}

BOOL WINAPI EnableCommand(Processor* processor, UINT command, BOOL enable) {
  CommandProcessor* commands = CommandsOf(processor);
  return commands && commands->Enable(command, enable != FALSE);
}

BOOL WINAPI IsCommandEnabled(Processor* processor, UINT command) {
  CommandProcessor* commands = CommandsOf(processor);
  return commands && commands->IsEnabled(command);
}

BOOL WINAPI IsProcessorReady(Processor* processor) {
  Session* session = FindSession(processor);
  return session && session->processor.ready;
}

UINT WINAPI GetCommandParamCount(Instance instance, UINT command, uint8_t* types) {
  if (types) std::fill_n(types, kParamTypes, uint8_t(ParamType::None));
  if (!FindSession(instance)) return 0;
  const auto params = CommandParams(command);
  if (types) std::ranges::transform(params, types, [](ParamType type) { return uint8_t(type); });
  return UINT(params.size());
}

BOOL WINAPI ValidateCommandParam(Instance instance, UINT command, UINT index, const INT_PTR* words) {
  const auto params = CommandParams(command);
  if (!FindSession(instance) || !words || index >= params.size()) return FALSE;
  const INT_PTR word = words[index];
  switch (params[index]) {
    case ParamType::Number:
      // The first parameter of the setting commands names the setting.
      return index != 0 || !NamesSetting(command) || FindSetting(uint32_t(word)) != nullptr;
    case ParamType::Boolean:
      return word == 0 || word == 1;
    case ParamType::OptionalText:
      return TRUE;
    case ParamType::Text:
    case ParamType::TextBuffer:
    case ParamType::NumberAddress:
      return word != 0;
    case ParamType::None:
      break;
  }
  return FALSE;
}

}  // extern "C"

}  // namespace q7
