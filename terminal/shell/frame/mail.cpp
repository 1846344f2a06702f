/*
 * Passes one file to the system's MAPISendMail, which is looked up at run time so that a system
 * without it gets a message instead of a program that fails to start. A cancelled mail is not
 * reported as a failure.
 */
#include "terminal/shell/frame/mail.h"

#include <windows.h>

#include <mapi.h>

#include "base/win/module.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {

void SendMailWithAttachment(const std::string& path, const std::string& shownName) {
  const win::Library library = win::LoadSystemLibrary("mapi32.dll");
  const auto send = win::FindExport<MAPISENDMAIL>(library, "MAPISendMail");
  if (!send) {
    ShowMessage(IDS_MAIL_UNAVAILABLE, kError);
    return;
  }
  // The MAPI structures take pointers to writable characters, so the texts are copied, and the
  // copies must live until send returns.
  std::string file = path;
  std::string name = shownName;
  constexpr ULONG kOutsideTheText = ULONG_MAX;
  MapiFileDesc attachment{.nPosition = kOutsideTheText, .lpszPathName = file.data(), .lpszFileName = name.data()};
  MapiMessage message{.lpszSubject = name.data(), .nFileCount = 1, .lpFiles = &attachment};
  const ULONG result =
      send(0, reinterpret_cast<ULONG_PTR>(GetTopLevelWindow()), &message, MAPI_DIALOG | MAPI_LOGON_UI, 0);
  if (result != SUCCESS_SUCCESS && result != MAPI_USER_ABORT)
    ShowMessage(IDS_MAIL_FAILED, kError, {std::to_string(result)});
}

}  // namespace terminal
