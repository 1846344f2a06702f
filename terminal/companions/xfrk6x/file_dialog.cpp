// The transfer dialog, from which files are sent and received with any protocol.

#include "base/enums.h"
#include "base/path.h"
#include "base/win/dialog.h"
#include "base/win/window.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/companions/xfrk6x/api/exports.h"
#include "terminal/companions/xfrk6x/setup_sheet.h"
#include "terminal/resources/library_transfer_ids.h"

namespace terminal::xfer {
namespace {

using Id = SettingId;

class FileDialog final : public win::Dialog {
 public:
  explicit FileDialog(TransferServiceBlock& block)
      : Dialog(usek::LanguageLibrary(), IDD_XFER_FILES), block_(block), services_(*block.services) {}

  bool transferred = false;

 private:
  void OnInit() override {
    char title[MAX_PATH];
    services_.WindowTitle(title);
    if (*title) SetWindowTextA(Hwnd(), (win::WindowText(Hwnd()) + " - " + title).c_str());
    Item(IDC_XFER_LOCAL_NAME).SetText(services_.Kept().localName);
    Item(IDC_XFER_HOST_NAME).SetText(services_.Kept().hostName);
    Item(IDC_XFER_SEND).Enable(block_.IsOn(Id::EnableFileTransferSend));
    Item(IDC_XFER_RECEIVE).Enable(block_.IsOn(Id::EnableFileTransferReceive));
    Item(IDC_XFER_SETUP).Enable(!block_.setupDisabled);
    ShowChoices();
    ListFolder();
  }

  void ShowChoices() {
    ShowChoice(IDC_XFER_PROTOCOL, Id::TransferProtocol);
    ShowChoice(IDC_XFER_METHOD, SettingsOf(block_.Protocol()).method);
    ShowChoice(IDC_XFER_IF_EXISTS, Id::TransferDisposition);
    Item(IDC_XFER_HOST_NAME).Enable(block_.Protocol() != TransferProtocol::Xmodem);
  }

  void ShowChoice(int control, SettingId id) {
    List(control).Clear();
    services_.FillList(Hwnd(), control, id);
    List(control).Select(block_.Number(id));
    Item(control).Enable(!block_.Find(id)->locked);
  }

  void ListFolder() {
    char files[MAX_PATH] = "*.*";
    char folders[MAX_PATH] = "*.*";
    DlgDirListA(Hwnd(), files, IDC_XFER_LOCAL_FILES, 0, DDL_READONLY | DDL_ARCHIVE);
    DlgDirListA(Hwnd(), folders, IDC_XFER_LOCAL_FOLDERS, 0, DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE);
    Item(IDC_XFER_LOCAL_FOLDER).SetText(filk::CurrentFolder());
  }

  void EnterFolder() {
    char folder[MAX_PATH] = "";
    DlgDirSelectExA(Hwnd(), folder, MAX_PATH, IDC_XFER_LOCAL_FOLDERS);
    if (!filk::ChangeFolder(folder)) services_.Beep();
    ListFolder();
  }

  std::vector<std::string> SelectedFiles() const {
    const win::ListControl list = List(IDC_XFER_LOCAL_FILES);
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) {
      if (list.Send(LB_GETSEL, i) > 0) names.push_back(list.ItemText(i));
    }
    return names;
  }

  void OnCommand(int id, int code) override {
    if (code == CBN_SELCHANGE) Choose(id);
    if (id == IDC_XFER_LOCAL_FOLDERS && code == LBN_DBLCLK) EnterFolder();
    if (id == IDC_XFER_SEND || (id == IDC_XFER_LOCAL_FILES && code == LBN_DBLCLK)) Send();
    if (id == IDC_XFER_RECEIVE) Receive();
    if (id == IDC_XFER_SETUP && RunSetupSheet(Hwnd(), block_)) ShowChoices();
    if (id == IDHELP) services_.ShowHelp(Hwnd());
  }

  void Choose(int id) {
    if (id == IDC_XFER_LOCAL_FILES) Item(IDC_XFER_LOCAL_NAME).SetText(base::Join(SelectedFiles(), ", "));
    if (id == IDC_XFER_METHOD) block_.Set(SettingsOf(block_.Protocol()).method, List(id).Selection());
    if (id == IDC_XFER_IF_EXISTS) block_.Set(Id::TransferDisposition, List(id).Selection());
    if (id != IDC_XFER_PROTOCOL) return;
    block_.Set(Id::TransferProtocol, List(id).Selection());
    ShowChoices();
  }

  void Send() {
    const std::string typed = Item(IDC_XFER_LOCAL_NAME).Text();
    if (typed.empty()) return Refuse(IDC_XFER_LOCAL_NAME);
    const std::vector<std::string> selected = SelectedFiles();
    if (selected.size() < 2 || typed != base::Join(selected, ", ")) {
      Transfer(Direction::Send, typed, Item(IDC_XFER_HOST_NAME).Text());
      return;
    }
    for (const std::string& name : selected) {
      if (!Transfer(Direction::Send, name, "")) break;
    }
  }

  void Receive() {
    const std::string local = Item(IDC_XFER_LOCAL_NAME).Text();
    const std::string remote = Item(IDC_XFER_HOST_NAME).Text();
    const TransferProtocol protocol = block_.Protocol();
    const bool senderNames = protocol == TransferProtocol::Zmodem || protocol == TransferProtocol::Kermit ||
                             protocol == TransferProtocol::Xmodem;
    if (remote.empty() && !senderNames) return Refuse(IDC_XFER_HOST_NAME);
    Transfer(Direction::Receive, local.empty() ? filk::CurrentFolder() : local, remote);
    ListFolder();
  }

  void Refuse(int control) {
    services_.Beep();
    Item(control).Focus();
  }

  bool Transfer(Direction direction, const std::string& local, const std::string& remote) {
    base::CopyText(services_.Kept().localName, Item(IDC_XFER_LOCAL_NAME).Text());
    base::CopyText(services_.Kept().hostName, Item(IDC_XFER_HOST_NAME).Text());
    block_.Ask(ServiceRequest::StoreOptions);
    const HWND owner = std::exchange(block_.owner, Hwnd());
    const bool succeeded = services_.RunTransfer(block_, direction, local.c_str(), remote.c_str()) == Status::Ok;
    block_.owner = owner;
    transferred |= succeeded;
    Item(IDC_XFER_RESULT).SetText(succeeded ? usek::TextById(IDS_XFER_COMPLETE) : "");
    return succeeded;
  }

  // Enter does not close the dialog, as it would not be clear whether anything had been transferred.
  bool OnOk() override { return false; }

  TransferServiceBlock& block_;
  TransferServices& services_;
};

}  // namespace

// The dialog starts in `folder`, and leaves current the folder that it shows at the end. It transfers through the
// block's services; the port and the transfer objects are theirs to choose.
extern "C" BOOL WINAPI xferFileDialog(UINT_PTR, Port, HWND owner, UINT_PTR, UINT_PTR, const char* folder, UINT_PTR,
                                      TransferServiceBlock* block, UINT_PTR, UINT_PTR, UINT_PTR) {
  if (!block) return FALSE;
  if (owner) block->owner = owner;
  if (folder && *folder) filk::ChangeFolder(folder);
  FileDialog dialog{*block};
  dialog.RunModal(block->owner);
  return dialog.transferred;
}

extern "C" BOOL WINAPI xferFileSetup(HINSTANCE, HWND owner, TransferServiceBlock* block, std::uint16_t*, UINT_PTR) {
  if (!block) return FALSE;
  if (owner) block->owner = owner;
  return RunSetupSheet(block->owner, *block);
}

// Forgets the names that the dialog offers again.
extern "C" UINT_PTR WINAPI xferClearStoredNames(TransferServiceBlock* block) {
  if (!block || !block->services) return 0;
  block->services->Kept().localName[0] = '\0';
  block->services->Kept().hostName[0] = '\0';
  return 1;
}

}  // namespace terminal::xfer
