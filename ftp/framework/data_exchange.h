// Moves values between a dialog's controls and its data. A dialog lists its controls once, and the
// same calls load them and save them. After a check has failed, the remaining calls do nothing.
#pragma once

#include <climits>

#include "base/win/dialog.h"
#include "ftp/common/ftp_string.h"
#include "ftp/framework/messages.h"

namespace ftp {

// One choice: a string of a combo box, or a radio button.
template <class Code>
struct Choice {
  int id;
  Code code;
};

// Adds the strings in the table's order, each with its code, and selects the one of `selected`.
template <class Code, size_t kCount>
void FillChoices(win::ListControl combo, const Choice<Code> (&table)[kCount], Code selected) {
  for (const Choice<Code>& choice : table) combo.Add(UiText(choice.id), static_cast<LPARAM>(choice.code));
  combo.SelectData(static_cast<LPARAM>(selected));
}

class DataExchange {
 public:
  DataExchange(const win::Dialog& dialog, bool saving) : dialog_(dialog), saving_(saving) {}

  // Saving, and nothing has failed so far.
  bool Saving() const { return saving_ && !failed_; }
  bool Failed() const { return failed_; }
  // Shows the message and puts the focus on the control.
  void Fail(int id, const std::string& message, UINT style = MB_OK | MB_ICONWARNING);

  void Text(int id, std::string& text);
  void Text(int id, CFtpString& text);
  void Check(int id, BOOL& on);
  void Number(int id, int32_t& number, int32_t least = INT32_MIN, int32_t most = INT32_MAX);

  // For a combo box filled by FillChoices. In both, a code outside the table selects nothing, and
  // with nothing selected the code stays as it is.
  template <class Code>
  void Combo(int id, Code& code) {
    if (!saving_) dialog_.List(id).SelectData(static_cast<LPARAM>(code));
    if (const auto chosen = dialog_.List(id).SelectedData(); chosen && Saving()) code = static_cast<Code>(*chosen);
  }
  template <class Code, size_t kCount>
  void Radios(const Choice<Code> (&buttons)[kCount], Code& code) {
    for (const Choice<Code>& button : buttons) {
      if (!saving_) dialog_.Item(button.id).SetChecked(button.code == code);
      if (Saving() && dialog_.Item(button.id).Checked()) code = button.code;
    }
  }

 private:
  const win::Dialog& dialog_;
  bool saving_;
  bool failed_ = false;
};

}  // namespace ftp
