/*
 * Puts the engine's questions into modal dialogs and message boxes and hands back the answers. The
 * login dialog writes straight into the caller's variables, but only once OK finds no gap. The
 * choice questions share one template, whose result stays empty unless an answer button was
 * pressed.
 */
#include "ftp/companions/vFtpCom/session/prompts.h"

#include "base/text.h"
#include "base/win/dialog.h"
#include "base/win/module.h"
#include "ftp/companions/vFtpCom/resources/ids.h"

namespace ftp {
namespace {

class LoginDialog final : public win::Dialog {
 public:
  LoginDialog(std::string& address, Credentials& login)
      : Dialog(win::ThisModule(), IDD_LOGIN), address_(address), login_(login) {}

 private:
  void OnInit() override {
    Item(IDC_LOGIN_ADDRESS).SetText(address_);
    Item(IDC_LOGIN_USER).SetText(login_.user);
    Item(IDC_LOGIN_PASSWORD).SetText(login_.password);
    // The cursor starts in the first empty field, or in the password when address and user are
    // both known.
    Item(FirstGap().value_or(IDC_LOGIN_PASSWORD)).Focus();
  }

  bool OnOk() override {
    // While there is a gap, nothing is copied to the caller. An empty password is let through, as
    // FirstGap looks at the address and the user only.
    if (const auto gap = FirstGap()) {
      Item(*gap).Focus();
      return false;
    }
    address_ = base::Trim(Item(IDC_LOGIN_ADDRESS).Text());
    login_.user = Item(IDC_LOGIN_USER).Text();
    login_.password = Item(IDC_LOGIN_PASSWORD).Text();
    return true;
  }

  std::optional<int> FirstGap() const {
    for (const int id : {IDC_LOGIN_ADDRESS, IDC_LOGIN_USER}) {
      if (Item(id).Text().empty()) return id;
    }
    return std::nullopt;
  }

  std::string& address_;
  Credentials& login_;
};

// A question with one button for each choice.
template <class Choice>
class QuestionDialog final : public win::Dialog {
 public:
  QuestionDialog(int templateId, std::string question, std::vector<Choice> choices)
      : Dialog(win::ThisModule(), templateId), question_(std::move(question)), choices_(std::move(choices)) {}

  std::optional<Answer<Choice>> Ask(HWND owner) {
    RunModal(owner);
    return answer_;
  }

 private:
  void OnInit() override { Item(IDC_QUESTION).SetText(question_); }

  void OnCommand(int id, int) override {
    // A button's id minus IDC_FIRST_ANSWER is its place in choices_. A lower id turns into a huge
    // unsigned number, so this one test rejects it along with ids past the last choice.
    const auto index = static_cast<size_t>(id - IDC_FIRST_ANSWER);
    if (index >= choices_.size()) return;
    answer_ = {choices_[index], Item(IDC_FOR_ALL).Checked()};
    End(id);
  }

  std::string question_;
  std::vector<Choice> choices_;
  std::optional<Answer<Choice>> answer_;
};

}  // namespace

bool AskForLogin(HWND owner, std::string& address, Credentials& login) {
  return LoginDialog{address, login}.RunModal(owner) == IDOK;
}

bool ConfirmDelete(HWND owner, const std::string& what) {
  const std::string question = "Are you sure you want to delete " + what + '?';
  return MessageBoxA(owner, question.c_str(), "Confirm File Delete", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::optional<Answer<IfExists>> AskIfExists(HWND owner, const std::string& path) {
  // The order has to match the button ids in the template: IDC_FIRST_ANSWER means Overwrite, the
  // next id Append, then Skip and Unique.
  const std::vector choices{IfExists::Overwrite, IfExists::Append, IfExists::Skip, IfExists::Unique};
  return QuestionDialog{IDD_FILE_EXISTS, "The file '" + path + "' already exists.", choices}.Ask(owner);
}

std::optional<Answer<DataType>> AskForType(HWND owner, const std::string& name) {
  const std::vector choices{DataType::Binary, DataType::Ascii, DataType::Tenex};
  return QuestionDialog{IDD_TRANSFER_TYPE, "How should the file '" + name + "' be transferred?", choices}.Ask(owner);
}

}  // namespace ftp
