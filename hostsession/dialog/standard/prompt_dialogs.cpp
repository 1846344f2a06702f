// The small prompt dialogs of a session: the browser close and download prompts, the settings-password check and
// the general password box.
#include <string>

#include "base/text.h"
#include "hostsession/dialog/framework/dialog_object.h"
#include "hostsession/dialog/q7dialog.h"
#include "hostsession/dialog/standard/standard_dialogs.h"

namespace q7dlg {

namespace {

// Asks the user something in a modal dialog and hands the exported caller a plain 0 or 1, or fills
// the caller's buffer for the general password box. Each entry point builds a dialog object on its
// stack and runs it with RunModal; the ones that take a session first look up its client and
// answer 0 when there is none. The classes fill their controls in OnInitDialog and carry the
// answer out through EndDialogWith, a public field or the caller's buffer.
constexpr int kPasswordEdit = Q7_ID_EDIT_FIRST;
constexpr int kDownloadCheck = Q7_ID_CHECK_FIRST;
constexpr int kContinueButton = 301;
constexpr int kCloseButton = 302;
constexpr int kPasswordLength = 29;
constexpr int kTitleLength = 255;

enum HelpContext : DWORD { kCloseHelp = 268, kDownloadHelp = 269, kPasswordHelp = 60, kPasswordBoxHelp = 231 };
constexpr DWORD kNone = DWORD(-1);

// Pairs of a control id and its help context, closed by a pair of zeros; a new control goes in
// before that last pair.
constexpr DWORD kCloseTable[] = {600,   kNone, 460,   kNone, 461,  kNone, 462,  kNone, 463,
                                 kNone, 464,   kNone, 301,   1155, 302,   1156, 0,     0};
constexpr DWORD kDownloadTable[] = {600, kNone, 460, kNone, 461, kNone, 550, kNone, 462, kNone,
                                    463, kNone, 380, 1160,  381, 1161,  330, 13476, 0,   0};
constexpr DWORD kPasswordTable[] = {600, kNone, 601, kNone, 602, 1120, 340, 1120, 0, 0};
constexpr DWORD kPasswordBoxTable[] = {1000, kNone, 460, 665, 340, 666, 0, 0};

void SetIcon(HWND window, int id, LPCSTR icon) {
  SendDlgItemMessageA(window, id, STM_SETICON, WPARAM(LoadIconA(nullptr, icon)), 0);
}

// Keeps the answer in choice instead of the dialog result, so a dialog that closes without either
// button leaves 0. It holds the client by reference, so the client must outlive the modal run.
class ClosePrompt : public DialogObject {
 public:
  ClosePrompt(const DialogClient& client, HWND owner) : DialogObject(client.session, owner), client_(client) {}
  int choice = 0;

 protected:
  void OnInitDialog(HWND window) override {
    DialogObject::OnInitDialog(window);
    SetIcon(window, Q7_ID_ICON, IDI_WARNING);
    char title[kTitleLength + 1] = "";
    // The prompt carries the title of the client's owner window; without an owner the title is set
    // to an empty text.
    if (client_.owner) GetWindowTextA(client_.owner, title, sizeof title);
    SetTitle(title);
    SetForegroundWindow(window);
    MessageBeep(MB_ICONEXCLAMATION);
  }
  INT_PTR OnSlot(int slot, INT_PTR a, INT_PTR b, INT_PTR c) override {
    // Button slots count up from kOnButton in the order of the button ids, so 301 lies 301 -
    // Q7_ID_BUTTON_FIRST slots above it.
    if (slot == kOnButton + kContinueButton - Q7_ID_BUTTON_FIRST) choice = kContinueButton;
    if (slot == kOnButton + kCloseButton - Q7_ID_BUTTON_FIRST) choice = kCloseButton;
    // choice stays set once made, so the bound on the slot keeps later notices from kOnAnyButton
    // upwards from ending the dialog again.
    if (choice && slot < kOnAnyButton) OnOK();
    return DialogObject::OnSlot(slot, a, b, c);
  }
  DWORD GetHelpContext() override { return kCloseHelp; }
  const DWORD* GetHelpTable() override { return kCloseTable; }

 private:
  const DialogClient& client_;
};

// Answers 1 for the first radio button and 0 for anything else, cancelling included. It copies the
// text, and a null text becomes an empty one.
class DownloadPrompt : public DialogObject {
 public:
  DownloadPrompt(const DialogClient& client, HWND owner, const char* text)
      : DialogObject(client.session, owner), text_(text ? text : "") {}

 protected:
  void OnInitDialog(HWND window) override {
    DialogObject::OnInitDialog(window);
    SetIcon(window, Q7_ID_ICON, IDI_WARNING);
    SetItemText(Q7_ID_TEXT2, text_.c_str());
    CheckRadio(0, Q7_ID_RADIO1_FIRST);
    CheckDlgButton(window, kDownloadCheck, BST_CHECKED);
  }
  void OnOK() override {
    const bool open = IsDlgButtonChecked(window_, Q7_ID_RADIO1_FIRST) == BST_CHECKED;
    // The box starts checked, and the choice is stored only once the user has cleared it. The
    // stored number runs opposite to the dialog result: opening stores 0 but returns 1, the other
    // choice stores 1 but returns 0.
    if (IsDlgButtonChecked(window_, kDownloadCheck) != BST_CHECKED) {
      SetSettingNumber(UINT(q7::Setting::DownloadChoice), open ? 0 : 1);
    }
    EndDialogWith(open ? 1 : 0);
  }
  // Cancelling gives the same 0 as the second choice but leaves the DownloadChoice setting as it
  // was.
  void OnCancel() override { EndDialogWith(0); }
  DWORD GetHelpContext() override { return kDownloadHelp; }
  const DWORD* GetHelpTable() override { return kDownloadTable; }

 private:
  std::string text_;
};

class PasswordCheck : public DialogObject {
 public:
  using DialogObject::DialogObject;

 protected:
  void OnInitDialog(HWND window) override {
    DialogObject::OnInitDialog(window);
    SetIcon(window, Q7_ID_ICON, IDI_WARNING);
    // The edit takes at most 29 characters; OnOK reads with 30 to leave room for the terminator.
    SendDlgItemMessageA(window, kPasswordEdit, EM_LIMITTEXT, kPasswordLength, 0);
  }
  void OnOK() override {
    const std::string typed = GetItemText(kPasswordEdit, kPasswordLength + 1);
    const q7::SessionRecord* record = q7::GetSessionRecord(session_);
    // Without a session record no text matches, and letter case makes no difference to the
    // comparison.
    const bool equal = record && base::EqualsIgnoringCase(typed, record->password);
    EndDialogWith(equal ? 1 : 0);
  }
  DWORD GetHelpContext() override { return kPasswordHelp; }
  const DWORD* GetHelpTable() override { return kPasswordTable; }
};

// Copies prompt and title but keeps the caller's buffer pointer, which must stay valid until
// RunModal returns.
class PasswordBox : public DialogObject {
 public:
  PasswordBox(const DialogClient& client, const char* prompt, const char* title, char* buffer, UINT size)
      : DialogObject(client.session, client.owner),
        prompt_(prompt ? prompt : ""),
        title_(title ? title : ""),
        buffer_(buffer),
        size_(size) {}

 protected:
  void OnInitDialog(HWND window) override {
    DialogObject::OnInitDialog(window);
    SetIcon(window, Q7_ID_ICON_BIG, IDI_QUESTION);
    SetTitle(title_.c_str());
    SetItemText(Q7_ID_TEXT1, prompt_.c_str());
  }
  void OnOK() override {
    // The buffer is written here alone, within its size; a null buffer or a size of 0 drops the
    // typed text and still closes the dialog.
    if (buffer_ && size_ > 0) base::CopyText({buffer_, size_}, GetItemText(kPasswordEdit, int(size_)));
    DialogObject::OnOK();
  }
  DWORD GetHelpContext() override { return kPasswordBoxHelp; }
  const DWORD* GetHelpTable() override { return kPasswordBoxTable; }

 private:
  std::string prompt_;
  std::string title_;
  char* buffer_;
  UINT size_;
};

}  // namespace

INT_PTR RunPasswordBox(DialogClient& client, INT_PTR* arguments) {
  if (!arguments) return 0;
  // The fourth argument is the address of the size, not the size; a null address counts as size 0,
  // so nothing is written to the buffer.
  const auto* size = reinterpret_cast<const UINT*>(arguments[3]);
  PasswordBox box{client, reinterpret_cast<const char*>(arguments[0]), reinterpret_cast<const char*>(arguments[1]),
                  reinterpret_cast<char*>(arguments[2]), size ? *size : 0};
  return box.RunModal("PASSWORDBOXDLG");
}

extern "C" {

int WINAPI browserClosePromptDlg(SessionId session, HWND owner) {
  DialogClient* client = ClientOf(session);
  if (!client) return 0;
  ClosePrompt prompt{*client, owner};
  prompt.RunModal("BROWSERCLOSEPROMPT");
  // Only the continue button gives 1; the close button and a dialog that could not be shown both
  // give 0.
  return prompt.choice == kContinueButton ? 1 : 0;
}

int WINAPI browserDownloadPromptDlg(SessionId session, HWND owner, const char* text) {
  DialogClient* client = ClientOf(session);
  if (!client) return 0;
  DownloadPrompt prompt{*client, owner, text};
  return prompt.RunModal("BROWSERDOWNLOADPROMPT") == 1 ? 1 : 0;
}

// 1 when the typed text is the settings password, else 0 (a cancelled dialog too).
int WINAPI checkUserPasswordDlg(SessionId session) {
  DialogClient* client = ClientOf(session);
  if (!client) return 0;
  PasswordCheck check{session, client->owner};
  return check.RunModal("USERPASSWORD") == 1 ? 1 : 0;
}

}  // extern "C"

}  // namespace q7dlg
