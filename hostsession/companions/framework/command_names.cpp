// The names of the session's commands and their statement forms, for completion on the command line.
#include <windows.h>

#include <string>

#include "base/text.h"
#include "hostsession/companions/framework/core_session.h"

namespace q7 {

namespace {

using enum CommandKind;

struct CommandName {
  Command id;
  CommandKind kind;
  std::string_view name;
  std::string_view arguments;    // the statement's argument template
  std::string_view description;  // one line for the command list's tip
};

// In ascending order of name, without regard to case, as completion expects them.
constexpr CommandName kNames[] = {
    {Command::About, Action, "About", "", "Shows the program's version and modules"},
    {Command::Close, Action, "Close", "", "Ends the session"},
    {Command::GetNumber, Internal, "GetNumber", "setting", "Reads a number setting"},
    {Command::GetText, Internal, "GetText", "setting", "Reads a text setting"},
    {Command::Help, Action, "Help", "\"file\", topic, \"keyword\"", "Opens a help topic"},
    {Command::OpenFile, Action, "OpenFile", "kind, \"file\"", "Opens a file by its kind"},
    {Command::PassThrough, Internal, "PassThrough", "command, arguments", "Hands a command to a component"},
    {Command::PasswordBox, Internal, "PasswordBox", "\"prompt\", \"title\"", "Asks for a password"},
    {Command::QueueCommandText, Action, "QueueCommand", "\"statement\"", "Queues the command of a statement"},
    {Command::RunScript, Action, "RunScript", "\"file\", \"arguments\"", "Runs a BASIC script"},
    {Command::SetNumber, Value, "SetNumber", "setting, value", "Changes a number setting"},
    {Command::SetSettingsPassword, Action, "SetSettingsPassword", "", "Changes the password that guards the settings"},
    {Command::SetText, Value, "SetText", "setting, \"text\"", "Changes a text setting"},
    {Command::StartInternalTrace, Action, "StartInternalTrace", "", "Shows the commands the session has run"},
    {Command::TraceToFile, Action, "TraceToFile", "\"file\"", "Writes the session's trace to a file"},
    {Command::ViewSetupSettings, Action, "ViewSetupSettings", "", "Lists the session's settings"},
};

constexpr char kObjectPrefix[] = "Session.";

const CommandName* Find(UINT command) {
  for (const CommandName& row : kNames) {
    if (UINT(row.id) == command) return &row;
  }
  return nullptr;
}

}  // namespace

extern "C" {

UINT WINAPI CountCommands(Instance instance, UINT) { return FindSession(instance) ? UINT(std::size(kNames)) : 0; }

UINT WINAPI EnumerateCommands(Instance instance, UINT, CommandVisitor visit, LPARAM context) {
  if (!FindSession(instance) || !visit) return 0;
  UINT count = 0;
  for (const CommandName& row : kNames) {
    ++count;
    if (!visit(instance, UINT(row.id), context)) break;
  }
  return count;
}

UINT WINAPI GetCommandName(Instance instance, UINT command, char* buffer, UINT size) {
  const CommandName* row = FindSession(instance) ? Find(command) : nullptr;
  if (!row || !buffer || size == 0) return 0;
  return UINT(base::CopyText({buffer, size}, row->name));
}

// This core's command language spells every name alike in both syntaxes.
UINT WINAPI GetCommandNameInSyntax(Instance instance, UINT command, BOOL, char* buffer, UINT size) {
  return GetCommandName(instance, command, buffer, size);
}

UINT WINAPI GetCommandTipName(Instance instance, UINT command, char* buffer, UINT size) {
  Session* session = FindSession(instance);
  if (!session) return 0;
  const BOOL alternate = session->application.store.Number(UINT(Setting::StatementStyle)).value_or(0) != 0;
  return GetCommandNameInSyntax(instance, command, alternate, buffer, size);
}

UINT WINAPI GetCommandKind(Application* application, UINT command) {
  const CommandName* row = FindSession(application) ? Find(command) : nullptr;
  return UINT(row ? row->kind : Unknown);
}

UINT WINAPI GetCommandDescription(Instance instance, UINT command, char* buffer, UINT size) {
  const CommandName* row = FindSession(instance) ? Find(command) : nullptr;
  if (!row || !buffer || size == 0) return 0;
  return UINT(base::CopyText({buffer, size}, row->description));
}

UINT WINAPI GetObjectPrefix(Instance instance, char* buffer, UINT size) {
  if (!FindSession(instance) || !buffer || size == 0) return 0;
  return UINT(base::CopyText({buffer, size}, kObjectPrefix));
}

// The command that a word names, with or without the object prefix; 0 when none.
UINT WINAPI FindCommandByName(Instance instance, Instance, const char* word, BOOL* prefixed) {
  if (!FindSession(instance) || !word) return 0;
  std::string_view name = word;
  const bool hasPrefix = base::StartsWithIgnoringCase(name, kObjectPrefix);
  if (hasPrefix) name.remove_prefix(std::size(kObjectPrefix) - 1);
  if (prefixed) *prefixed = hasPrefix;
  for (const CommandName& row : kNames) {
    if (base::EqualsIgnoringCase(row.name, name)) return UINT(row.id);
  }
  return 0;
}

// Writes the command's statement form over the text; the length written, 0 when it does not fit.
UINT WINAPI WriteStatementForm(Instance instance, UINT command, BOOL prefixed, char* text, UINT room) {
  const CommandName* row = FindSession(instance) ? Find(command) : nullptr;
  if (!row || !text) return 0;
  const std::string form =
      std::string{prefixed ? kObjectPrefix : ""} + std::string{row->name} + "(" + std::string{row->arguments} + ")";
  if (form.size() >= room) return 0;
  return UINT(base::CopyText({text, room}, form));
}

UINT WINAPI FormatProcedure(Instance instance, BOOL, UINT command, const char* procedure, char* text, UINT room) {
  Session* session = FindSession(instance);
  if (!session || !procedure || !text || room == 0) return 0;
  text[0] = 0;
  if (int32_t(command) != session->applicationRecord.scriptCommand) return 0;
  const std::string argument = "\"" + std::string{procedure} + "\"";
  if (argument.size() >= room) return 0;
  return UINT(base::CopyText({text, room}, argument));
}

}  // extern "C"

}  // namespace q7
