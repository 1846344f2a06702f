// The server's own message box, whose buttons take their captions from the language library.
#pragma once

#include <windows.h>

#include <string>

#include "xserver/core/report/message.h"
#include "xserver/core/support/hook.h"

namespace xserver {

enum class BoxButtons : uint8_t {
  Ok,
  OkCancel,
  AbortRetryIgnore,
  YesNoCancel,
  YesNo,
  RetryCancel,
  YesNoYesToAllCancel,
  ContinueCancel,
  ContinueSkipCancel,
  ContinueSkipAllCancel,
  ContinueSkipSkipAllCancel,
  YesNoNoToAllCancel,
  YesIgnore,
  YesOther,
};

enum class BoxIcon : uint8_t { Warning, Error, Question, Information, None };
enum class BoxAlignment : uint8_t { Centre, Left, Right };

struct MessageBoxSpec {
  std::string caption;
  std::string text;
  BoxButtons buttons = BoxButtons::Ok;
  BoxIcon icon = BoxIcon::Warning;
  size_t defaultButton = 0;
  BoxAlignment alignment = BoxAlignment::Left;
  DWORD helpContext = 0;  // other than 0 adds a Help button
};

struct MessageBoxHooks {
  // False while the keyboard is in a language mode that only the system's box can show.
  Hook<bool()> UseOwnBox{true};
  Hook<void()> CloseSplashWindow;
};

inline MessageBoxHooks messageBoxHooks;

// Gives the chosen button, as the message that holds its caption. Closing the box counts as Cancel.
Message ShowMessageBox(HWND owner, const MessageBoxSpec& spec);

}  // namespace xserver
