// Texts and message boxes by message number, from one resource module: what client definitions say about themselves
// (generated descriptions, default prompts, why a definition cannot start) and how the client starter reports.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/win/module.h"
#include "xserver/core/report/message.h"
#include "xserver/core/report/report.h"

namespace xserver::definitions {

class MessageText {
 public:
  static constexpr int kCaptionId = 100;

  explicit MessageText(HMODULE module, int captionId = kCaptionId);

  void SetModule(HMODULE module);
  // The library baseName followed by the user-interface language code, as "ztres3.dll", from the folder of the
  // instance's module. S_OK when it was found and loaded, and its texts are then the current ones; otherwise E_FAIL
  // after a box that names the path.
  HRESULT LoadLanguageLibrary(HINSTANCE instance, const std::string& baseName);
  HMODULE Module() const { return module_; }
  const std::string& Caption() const { return caption_; }

  struct Formatted {
    bool found = false;
    std::string text;
    int helpContext = 0;
  };
  // Message::Literal takes its first insert as the text. A missing text gives string 0 with the number, or the number.
  Formatted Format(Message id, Inserts inserts, bool appendNumber) const;

  template <class... Values>
  std::string Text(Message id, const Values&... values) const {
    return Format(id, InsertsOf(values...), false).text;
  }
  // The text, without its number, cut to the buffer and terminated; false when the module has no such text, and
  // then the buffer holds the stand-in text. An empty buffer gives false.
  template <class... Values>
  bool FormatTo(std::span<char> buffer, Message id, const Values&... values) const {
    return CopyFormatted(buffer, Format(id, InsertsOf(values...), false));
  }
  // A list such as a file dialog's filter, whose entries the text separates by "|": each becomes a terminator.
  bool FormatList(std::span<char> buffer, Message id) const;
  // With the message's help button when the message table gives it a help context.
  // IDYES, IDNO or IDCANCEL.
  template <class... Values>
  int AskYesNoCancel(HWND owner, Message id, const Values&... values) const {
    return Box(owner, MB_YESNOCANCEL | MB_ICONQUESTION, id, InsertsOf(values...));
  }
  template <class... Values>
  bool AskYesNo(HWND owner, Message id, const Values&... values) const {
    return Box(owner, MB_YESNO | MB_ICONQUESTION, id, InsertsOf(values...)) == IDYES;
  }
  template <class... Values>
  int ShowError(HWND owner, Message id, const Values&... values) const {
    return Box(owner, MB_OK | MB_ICONSTOP, id, InsertsOf(values...));
  }
  template <class... Values>
  int ShowWarning(HWND owner, Message id, const Values&... values) const {
    return Box(owner, MB_OK | MB_ICONEXCLAMATION, id, InsertsOf(values...));
  }
  template <class... Values>
  int ShowInformation(HWND owner, Message id, const Values&... values) const {
    return Box(owner, MB_OK | MB_ICONINFORMATION, id, InsertsOf(values...));
  }

 private:
  static bool CopyFormatted(std::span<char> buffer, const Formatted& formatted);
  // 0, and no box, when the module has no such text.
  int Box(HWND owner, UINT style, Message id, Inserts inserts) const;
  std::optional<int> HelpContext(int id) const;

  HMODULE module_ = nullptr;
  std::string caption_;
  std::vector<std::pair<int, int>> helpContexts_;
  std::vector<win::Library>
      libraries_;  // kept while windows made from their templates may be open  // message number, help context
  bool tableLoaded_ = false;
  int captionId_;
};

// The texts of definitions, from the language library unless another module is set.
MessageText& DefinitionTexts();

}  // namespace xserver::definitions
