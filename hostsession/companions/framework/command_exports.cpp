// The exports of the command processor.
#include <windows.h>

#include "hostsession/companions/framework/core_session.h"

namespace q7 {

namespace {

CommandProcessor* CommandsOf(Processor* processor) {
  Session* session = FindSession(processor);
  return session ? &session->processor.commands : nullptr;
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

INT_PTR WINAPI RunCommand(Processor* processor, UINT command, UINT flags, UINT mode, INT_PTR* words) {
  CommandProcessor* commands = CommandsOf(processor);
  if (!commands || !IsMode(mode)) return 0;
  return commands->Run(command, flags, CommandMode(mode), words);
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

}  // extern "C"

}  // namespace q7
