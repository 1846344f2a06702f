// Members that print: a range of the display, a text, a file, and the end of the print job.
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/shell/frame/about.h"

namespace terminal::automation {
namespace {

// These numbers are what a script passes as the range and must keep their values.
enum class PrintRange { Selection = 16, Screen = 32, All = 64 };

void Print(Call& call) {
  const auto copies = OptionalInteger(call, 1, 1);
  if (!copies) return call.Raise(AutomationError::TypeMismatch);
  CommandId command{};
  // A number outside the enumeration, such as 17, survives the cast and ends in the default
  // branch.
  switch (static_cast<PrintRange>(call.Integer(0))) {
    case PrintRange::Selection:
      command = CommandId::PrintSelection;
      break;
    case PrintRange::Screen:
      command = CommandId::VtPrintScreen;
      break;
    case PrintRange::All:
      command = CommandId::PrintAll;
      break;
    default:
      return call.Raise(AutomationError::InvalidArgument);
  }
  // The count is checked after the range, so a call with both wrong reports the range; both raise
  // InvalidArgument.
  if (*copies < 1) return call.Raise(AutomationError::InvalidArgument);
  // Each copy is a separate run of the command with a poll after it. If the poll after the second
  // of three copies answers false, AbortedByUser is raised and the third is not started.
  for (int copy = 0; copy < *copies && !call.Failed(); ++copy) {
    RunCommandForScript(call, command);
    if (!PollDuringWait(call.Object(), 0)) call.Raise(AutomationError::AbortedByUser);
  }
}

void PrintFile(Call& call) {
  const std::string file = call.Text(0);
  if (file.empty()) return call.Raise(AutomationError::LocalFileDoesNotExist);
  if (!Periphery().PrintTextFile(file)) call.Raise(AutomationError::OperationFailed);
}

void PrintString(Call& call) {
  const std::string text = call.Text(0);
  // Empty text is no error here, unlike an empty name in PrintFile, and leaves the setting alone.
  if (text.empty()) return;
  SetSettingOff(SettingId::PrintStatusAllowed);
  if (!Periphery().PrintText(text)) call.Raise(AutomationError::OperationFailed);
}

// Raises no error, even when there was nothing to close.
void FlushPrinter(Call&) { Periphery().ClosePrinterOutput(true); }

void CopyAboutBoxInfo(Call& call) {
  if (!CopySupportReport()) call.Raise(AutomationError::OperationFailed);
}

constexpr MemberBinding kBindings[] = {
    {Member::Print, Print},
    {Member::PrintFile, PrintFile},
    {Member::PrintString, PrintString},
    {Member::FlushPrinter, FlushPrinter},
    {Member::CopyAboutBoxInfo, CopyAboutBoxInfo},
};

}  // namespace

void BindPrintMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
