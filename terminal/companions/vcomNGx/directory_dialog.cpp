/*
 * Shows the saved connections in a list and lets the user connect, start a new session, or create,
 * change and delete entries. FillList reads the directory into entries_ and gives each list item
 * its index there; Selected follows that index back, and the commands work on what it returns. The
 * caller's connection is changed in place, and the button that ended the dialog tells
 * RunDirectoryDialog which result to report.
 */
#include "base/win/dialog.h"
#include "base/win/guards.h"
#include "base/win/module.h"
#include "terminal/companions/vcomNGx/dialogs.h"
#include "terminal/companions/vcomNGx/directory.h"
#include "terminal/companions/vcomNGx/environment.h"
#include "terminal/resources/connection_setup_ids.h"

namespace terminal::vcom {
namespace {

class DirectoryDialog final : public win::Dialog {
 public:
  DirectoryDialog(Connection& connection, DirectoryKind kind, DirectoryOptions options)
      : Dialog(CurrentEnvironment().resources, IDD_CONNECTION_DIRECTORY),
        connection_(connection),
        kind_(kind),
        options_(options) {}

 private:
  void OnInit() override {
    if (kind_ == DirectoryKind::Phone) SetWindowTextA(Hwnd(), win::LoadText(Resources(), IDS_PHONE_DIRECTORY).c_str());
    Item(IDC_DIRECTORY_NEW).Enable(options_.setupAllowed);
    FillList();
  }

  void FillList() {
    const win::ListControl list = List(IDC_DIRECTORY_LIST);
    list.Clear();
    entries_ = ListConnections();
    for (size_t i = 0; i < entries_.size(); ++i) {
      // An entry counts as dialled when a baud rate applies to its transport, and the phone
      // directory shows just those. The item data stays the index in entries_ even when entries
      // before it were skipped.
      const bool dialled = Describe(Property::Baud).AppliesTo(entries_[i].Transport());
      if (dialled || kind_ == DirectoryKind::Connections) list.Add(entries_[i].Text(Property::Name), i);
    }
    list.Select(0);
    // Selecting from code sends no LBN_SELCHANGE, so the details and the buttons are refreshed
    // here.
    ShowSelection();
  }

  const ConnectionSettings* Selected() const {
    const auto index = List(IDC_DIRECTORY_LIST).SelectedData();
    // The pointer leads into entries_ and is void once FillList has run.
    return index ? &entries_[*index] : nullptr;
  }

  void ShowSelection() {
    const ConnectionSettings* selected = Selected();
    ConnectionSettings nameless = selected ? *selected : ConnectionSettings{};
    nameless.SetText(Property::Name, "");
    Item(IDC_DIRECTORY_DETAILS).SetText(nameless.Description());
    Item(IDOK).Enable(selected);
    Item(IDC_DIRECTORY_NEW_SESSION).Enable(selected && options_.newSessionAllowed);
    for (const int id : {IDC_DIRECTORY_MODIFY, IDC_DIRECTORY_DELETE})
      Item(id).Enable(selected && options_.setupAllowed);
  }

  bool OnOk() override {
    if (!Selected()) return false;
    const win::WaitCursor waiting;
    connection_.AdoptSettings(*Selected());
    // Looks the name up again that was just adopted. When this fails the dialog stays open, with
    // the chosen settings already in connection_.
    const Error error = ConnectByName(Hwnd(), connection_, Interaction::None, true);
    ShowError(Hwnd(), error);
    return error == Error::None;
  }

  void OnCommand(int id, int code) override {
    if (id == IDC_DIRECTORY_LIST && code == LBN_SELCHANGE) ShowSelection();
    if (id == IDC_DIRECTORY_LIST && code == LBN_DBLCLK && OnOk()) End(IDOK);
    if (id == IDC_DIRECTORY_NEW) Edit({});
    if (!Selected()) return;
    if (id == IDC_DIRECTORY_MODIFY) Edit(*Selected());
    if (id == IDC_DIRECTORY_DELETE) {
      ShowError(Hwnd(), DeleteConnection(Selected()->Text(Property::Name)));
      FillList();
    }
    if (id == IDC_DIRECTORY_NEW_SESSION) {
      connection_.AdoptSettings(*Selected());
      End(id);
    }
  }

  void Edit(const ConnectionSettings& settings) {
    // Setup works on a copy without a port, so the caller's connection keeps its own port until
    // the copy has connected.
    Connection entry = connection_;
    entry.port = kNoPort;
    entry.AdoptSettings(settings);
    const SetupResult result = RunSetupDialog(Hwnd(), entry);
    if (result != SetupResult::Cancelled && entry.IsSetUp()) {
      entry.SetText(Property::Name, entry.Description());
      ShowError(Hwnd(), SaveConnection(entry));
    }
    if (result != SetupResult::Connected) return FillList();
    // This must come before the assignment, which overwrites the handle of the old port.
    Close(connection_);
    connection_ = entry;
    End(IDOK);
  }

  Connection& connection_;
  const DirectoryKind kind_;
  const DirectoryOptions options_;
  std::vector<ConnectionSettings> entries_;
};

}  // namespace

DirectoryResult RunDirectoryDialog(HWND owner, Connection& connection, DirectoryKind kind, DirectoryOptions options) {
  const INT_PTR button = DirectoryDialog{connection, kind, options}.RunModal(owner);
  if (button == IDOK) return DirectoryResult::Connected;
  return button == IDC_DIRECTORY_NEW_SESSION ? DirectoryResult::NewSession : DirectoryResult::Cancelled;
}

}  // namespace terminal::vcom
