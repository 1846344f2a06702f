// The printer's mode, its page and its job.
#include "terminal/common/periphery_hooks.h"
#include "terminal/engine/emulator.h"
#include "terminal/input/model/command_table.h"
#include "terminal/settings/apply/change.h"
#include "terminal/shell/frame/layout.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr int kNormalColumns = 80;
constexpr int kCompressedColumns = 132;

// PrinterLogging and PrinterController each stand for one value of PrinterMode.
void ApplyModeSwitch(const SettingChange& change, PrinterMode mode) {
  if (change.IsOn()) return change.Store(Id::PrinterMode, mode);
  if (change.record.As<PrinterMode>(Id::PrinterMode) == mode) change.Store(Id::PrinterMode, PrinterMode::Normal);
}

// The open job has to be closed in the way in which it was opened.
void ApplyBypass(const SettingChange& change) {
  if (change.value == change.oldValue || !IsSettingOn(Id::PrinterOpen)) return;
  SetSettingInternal(change.id, change.oldValue);
  Periphery().ClosePrinterOutput(true);
  SetSettingInternal(change.id, change.value);
}

// A page size that the host sets while it prints reshapes the open job; any other closes the job, so that the next
// one is laid out anew.
void ApplyPageSize() {
  if (Engine().IsTakingHostData() && IsSettingOn(Id::PrinterOpen)) {
    if (!IsSettingOn(Id::PrintToDisk)) Periphery().PrinterPageSizeChanged();
    return;
  }
  Periphery().ClosePrinterOutput(false);
}

void ApplyToJob(const SettingChange& change) {
  switch (change.id) {
    case Id::PrinterColumns:
    case Id::PrinterRows:
      return ApplyPageSize();
    case Id::PrinterMode:
    case Id::PrinterFontSize:
    case Id::PrinterSkipLines:
    case Id::UseDefaultPrinterFont:
      return Periphery().ClosePrinterOutput(false);
    case Id::PrintFile:
      if (!change.IsOn() && IsSettingOn(Id::PrinterOpen)) Periphery().ClosePrinterOutput(false);
      break;
    case Id::ClosePrinterManually:
      if (!change.IsOn()) Periphery().ClosePrinterOutput(true);
      break;
    case Id::BypassPrinterDriver:
      return ApplyBypass(change);
    case Id::ToPrinter:
      if (change.IsOn()) Periphery().ValidatePrinterIfPending();
      break;
    case Id::DefaultPrinter:
      if (change.IsOn()) Periphery().PrinterChanged();
      break;
    case Id::PrinterOrientation:
      return Periphery().SetPrinterOrientation(change.value);
    case Id::PrinterOpen:
    case Id::ToDisk:
      // Only an open job can be closed.
      SetCommandState(CommandId::FileClosePrinter, change.IsOn(), false);
      return LayoutFrame();
    default:
      break;
  }
}

}  // namespace

void ApplyPrinterChange(const SettingChange& change) {
  const bool printerMode =
      change.id == Id::PrinterLogging || change.id == Id::PrinterController || change.id == Id::PrinterMode;
  if (printerMode && !change.InDecClass()) return;
  switch (change.id) {
    case Id::PrinterLogging:
      return ApplyModeSwitch(change, PrinterMode::AutoPrint);
    case Id::PrinterController:
      return ApplyModeSwitch(change, PrinterMode::Controller);
    case Id::PrinterMode:
      change.Store(Id::PrinterLogging, PrinterMode{change.value} == PrinterMode::AutoPrint);
      change.Store(Id::PrinterController, PrinterMode{change.value} == PrinterMode::Controller);
      break;
    case Id::PrinterCompressed:
      return change.Store(Id::PrinterColumns, change.IsOn() ? kCompressedColumns : kNormalColumns);
    case Id::PrinterTimeout:
      if (change.IsOn()) change.Store(Id::ClosePrinterManually, false);
      break;
    default:
      break;
  }
  if (change.InSession()) ApplyToJob(change);
}

}  // namespace terminal
