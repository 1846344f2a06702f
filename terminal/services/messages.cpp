#include "terminal/services/messages.h"

#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/services/app_windows.h"

namespace terminal {
namespace {

// A trace event holds one byte, so errors from here on have an event type of their own.
constexpr int kFirstHighError = 500;

}  // namespace

Answer ShowMessage(UINT textId, MessageStyle style, const Inserts& inserts) {
  return usek::MessageBoxById(DialogOwner(), style, IDS_PROGRAM_NAME, textId, inserts);
}

void ReportError(int code) {
  Shell().TerminalBeep();
  ShowMessage(IDS_INTERNAL_ERROR, kError, {std::to_string(code)});
  if (!IsSettingOn(SettingId::EventTrace)) return;
  const bool high = code >= kFirstHighError;
  Scripts().TraceEvent(high ? TraceType::ErrorHigh : TraceType::Error, high ? code - kFirstHighError : code);
}

}  // namespace terminal
