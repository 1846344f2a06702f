// Message boxes and the input box.
#pragma once

#include <optional>

#include "terminal/companions/usek6x/language.h"

namespace terminal::usek {

enum class Buttons {
  Ok = 0,
  OkCancel = 1,
  YesNoCancel = 3,
  YesNo = 4,
  // For a file that exists; each also has Cancel.
  Replace = 7,
  ReplaceAppend = 8,
  ReplaceRename = 9,
  ReplaceAppendRename = 10,
  DisconnectOrKeep = 11,
};

enum class Icon { Information = 0, Error = 2, Question = 3, Warning = 4, None = 5 };

// Replace and Disconnect answer Ok.
enum class Answer { Ok = IDOK, Cancel = IDCANCEL, Yes = IDYES, No = IDNO, Append = 8, Rename = 9, Keep = 14 };

struct MessageStyle {
  Icon icon = Icon::Information;
  Buttons buttons = Buttons::Ok;
  bool secondIsDefault = false;
  bool topmost = false;
  bool systemModal = false;
  // With both, the box has a Help button that opens this topic.
  DWORD helpContext = 0;
  void (*showHelp)(DWORD context) = nullptr;
};

inline constexpr MessageStyle kInformation{};
inline constexpr MessageStyle kError{Icon::Error};
inline constexpr MessageStyle kWarning{Icon::Warning};
constexpr MessageStyle Question(Buttons buttons) { return {Icon::Question, buttons}; }

Answer ShowMessageBox(HWND owner, MessageStyle style, const std::string& caption, const std::string& text);
Answer MessageBoxById(HWND owner, MessageStyle style, UINT captionId, UINT textId, const Inserts& inserts = {});
void ShowOutOfMemory(HWND owner);

struct InputRequest {
  std::string title;
  std::string prompt;
  std::string initial = {};
  size_t maxLength = 254;
  bool password = false;
};
// Nothing when it was cancelled.
std::optional<std::string> InputBox(HWND owner, const InputRequest& request);

}  // namespace terminal::usek
