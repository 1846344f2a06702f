#include "xserver/frontend/program/performance_tuner.h"

#include <windows.h>

#include "base/command_line.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "base/win/process.h"
#include "base/win/window.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/connection/listeners.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/frontend/about/help.h"
#include "xserver/frontend/platform/launch_program.h"
#include "xserver/frontend/program/initial_session.h"
#include "xserver/frontend/program/tuner_ids.h"

namespace xserver {
namespace {

constexpr char kTunerProgram[] = "ztprf.exe";
constexpr DWORD kTuneHelpContext = 1018;
constexpr int kHelpButton = 1501;

// Without an owner, the question stands in the middle of the screen.
INT_PTR CALLBACK TuneNowProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR filtered =
      ztctrl::PreProcessDialogMessage(dialog, message, wParam, lParam, ztctrl::DialogKind::Question);
  if (message == WM_INITDIALOG) {
    win::CentreWindow(dialog);
    SendDlgItemMessageA(dialog, IDC_TUNE_NOW_ICON, STM_SETICON,
                        reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_QUESTION)), 0);
    return TRUE;
  }
  if (message != WM_COMMAND) return filtered;
  switch (LOWORD(wParam)) {
    case IDOK:
    case IDCANCEL:
      EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    case kHelpButton:
      ShowHelp(dialog, StoredSetting(StringSetting::HelpFile), HELP_CONTEXT, kTuneHelpContext);
      return TRUE;
    default:
      return filtered;
  }
}

}  // namespace

// The display is the one the server listens on.
bool StartPerformanceTuner(bool firstStart) {
  const std::string program = base::JoinPath(win::ProgramFolder(), kTunerProgram);
  if (!win::FileExists(program)) {
    ReportErrorMessage(nullptr, Message::TunerMissing, kTunerProgram);
    return false;
  }
  std::string arguments = base::Format("-d :%d -h ", listenerStatus.activeDisplayNumber) +
                          base::QuoteArgument(StoredSetting(StringSetting::HelpFile));
  if (firstStart) arguments += " -f";
  const Launched launched = LaunchProgram(program, arguments, std::nullopt, false);
  switch (launched.result) {
    case LaunchResult::Started:
      break;
    case LaunchResult::Missing:
      ReportErrorMessage(nullptr, Message::TunerMissing, kTunerProgram);
      return false;
    case LaunchResult::NoMemory:
      ReportErrorMessage(nullptr, Message::TunerNoMemory);
      return false;
    default:
      ReportErrorMessage(nullptr, Message::TunerNotStarted, kTunerProgram, win::SystemErrorText(launched.error));
      return false;
  }
  frontendLink.tunerStarted = true;
  return true;
}

// A missing template counts as no.
bool AskTuneNow() {
  const INT_PTR answer =
      DialogBoxParamA(ztctrl::LanguageLibrary(), MAKEINTRESOURCEA(IDD_TUNE_NOW), nullptr, &TuneNowProcedure, 0);
  return answer == IDOK;
}

void InstallPerformanceTuner() {
  initialSession.OfferPerformanceTuner = [] { return AskTuneNow() && StartPerformanceTuner(true); };
}

}  // namespace xserver
