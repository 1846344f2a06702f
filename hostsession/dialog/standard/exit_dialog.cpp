// The dialog that asks the user to confirm the end of a host session.
#include "hostsession/dialog/framework/dialog_object.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

constexpr int kIconControl = 250;
constexpr DWORD kExitHelp = 122;
constexpr DWORD kExitTable[] = {250, DWORD(-1), Q7_ID_CHECK_FIRST, 1220, Q7_ID_OK, 1221, Q7_ID_CANCEL, 1222, 0, 0};

class ExitDialog : public DialogObject {
 public:
  using DialogObject::DialogObject;

 protected:
  void OnInitDialog(HWND window) override {
    DialogObject::OnInitDialog(window);
    iconSetIconStr(GetDlgItem(window, kIconControl), ResourceModule(), "VANTOR8");
    // The first control shows and stores the session mode.
    if (DialogItem* first = Item(kSlotCheck)) first->Bind(UINT(q7::Setting::ConfirmExit));
  }
  DWORD GetHelpContext() override { return kExitHelp; }
  const DWORD* GetHelpTable() override { return kExitTable; }
};

}  // namespace

extern "C" int WINAPI exitDialog(SessionId session) {
  DialogClient* client = ClientOf(session);
  if (!client) return 0;
  ExitDialog dialog{client->session, client->owner};
  return int(dialog.RunModal("EXITDLG"));
}

}  // namespace q7dlg
