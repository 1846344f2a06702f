// The view's commands, from whatever menu, button or key. Those that concern items go to a
// context-menu object: the selection's, or the folder's.
#include "base/nlr/help.h"
#include "base/win/module.h"
#include "ftp/common/browser.h"
#include "ftp/common/menus.h"
#include "ftp/shellext/root/root_menus.h"
#include "ftp/shellext/root/site_columns.h"
#include "ftp/shellext/sessions.h"
#include "ftp/shellext/site_commands.h"
#include "ftp/shellext/view/shell_view.h"
#include "ftp/shellext/view/transfer_commands.h"

namespace ftp {
namespace {

// In the order of the commands from IDM_LARGE_ICONS on, and of the view modes from FVM_ICON on.
constexpr DWORD kListStyles[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};

// What an object puts into a menu.
class OfferedCommands {
 public:
  // The commands are numbered from 0 here, so an item's ID is the object's own number and IDM_COPY
  // can be looked up without subtracting kFirstObjectCommand. Without an object the menu stays
  // empty, and nothing is offered.
  explicit OfferedCommands(const com::Ptr<IContextMenu>& object) {
    if (object) object->QueryContextMenu(menu_, 0, 0, kHighestMenuCommand, CMF_VERBSONLY);
  }

  bool Has(UINT command) const { return GetMenuState(menu_, command, MF_BYCOMMAND) != UINT_MAX; }
  // A missing command gives UINT_MAX, which has the grayed and disabled bits set, and so counts as
  // not enabled without a separate test.
  bool Enabled(UINT command) const { return !(GetMenuState(menu_, command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)); }

 private:
  win::Menu menu_{CreatePopupMenu()};
};

}  // namespace

// The order of rows fixes the commands: 257 sorts by type in a folder but by user at the root. The
// tables are static, so the span outlives the call.
std::span<const CFtpShellView::ArrangeEntry> CFtpShellView::ArrangeEntries() const {
  static constexpr ArrangeEntry kInFolders[] = {
      {IDS_BY_NAME, IDS_HELP_BY_NAME, static_cast<int>(RemoteColumn::Name)},
      {IDS_BY_TYPE, IDS_HELP_BY_TYPE, static_cast<int>(RemoteColumn::Type)},
      {IDS_BY_SIZE, IDS_HELP_BY_SIZE, static_cast<int>(RemoteColumn::Size)},
      {IDS_BY_DATE, IDS_HELP_BY_DATE, static_cast<int>(RemoteColumn::Modified)},
  };
  static constexpr ArrangeEntry kAtRoot[] = {
      {IDS_BY_NAME, IDS_HELP_BY_NAME, static_cast<int>(SiteColumn::Name)},
      {IDS_BY_USER, IDS_HELP_BY_USER, static_cast<int>(SiteColumn::UserName)},
  };
  if (engineFolder_) return kInFolders;
  return kAtRoot;
}

com::Ptr<IContextMenu> CFtpShellView::BackgroundMenu() const {
  com::Ptr<IContextMenu> object;
  folder_->CreateViewObject(browserWindow_, IID_IContextMenu, object.PutVoid());
  return object;
}

// With the focus in the list, the selection is meant, or the background if nothing is selected.
// With the focus elsewhere, for instance in the browser's tree, the folder itself is meant, and at
// the root the namespace.
com::Ptr<IContextMenu> CFtpShellView::CurrentMenu() const {
  if (list_ && GetFocus() == list_)
    return list_.Send(LVM_GETSELECTEDCOUNT) ? SelectionObject<IContextMenu>() : BackgroundMenu();
  if (!engineFolder_) return MakeNamespaceMenu();
  com::Ptr<IContextMenu> object;
  engineFolder_->GetFolderObject(IID_IContextMenu, object.PutVoid());
  return object;
}

// The command goes as a number in place of a verb string, so it must already be relative to the
// object's first command.
HRESULT CFtpShellView::Invoke(const com::Ptr<IContextMenu>& object, UINT command) const {
  CMINVOKECOMMANDINFO info{
      .cbSize = sizeof info, .hwnd = browserWindow_, .lpVerb = MAKEINTRESOURCEA(command), .nShow = SW_SHOWNORMAL};
  return object ? object->InvokeCommand(&info) : E_UNEXPECTED;
}

// Paste concerns the folder and so is asked of the background menu, whatever is selected.
// Connecting is possible when the current object offers IDM_DISCONNECT but grays it; an object
// that lacks the command allows neither.
CFtpShellView::CommandStates CFtpShellView::CurrentCommandStates() const {
  const OfferedCommands current{CurrentMenu()};
  CommandStates states{.copy = current.Enabled(IDM_COPY),
                       .paste = OfferedCommands{BackgroundMenu()}.Enabled(IDM_PASTE),
                       .remove = current.Enabled(IDM_DELETE),
                       .properties = current.Enabled(IDM_PROPERTIES),
                       .connect = current.Has(IDM_DISCONNECT) && !current.Enabled(IDM_DISCONNECT),
                       .disconnect = current.Enabled(IDM_DISCONNECT)};
  // An existing session knows better than the menu, and then exactly one of the two is on. Without
  // a session the menu's answer stands.
  if (const auto session = engineFolder_ ? CFtpSession::Find(EngineOf(folder_.Get()).Get()) : nullptr) {
    states.disconnect = session->Connected();
    states.connect = !states.disconnect;
  }
  return states;
}

void CFtpShellView::RunCommand(UINT command, com::Ptr<IContextMenu> object) {
  if (!object) object = CurrentMenu();
  switch (command) {
    case IDM_COPY:
    case IDM_DELETE:
    case IDM_PROPERTIES:
      Invoke(object, command);
      return;
    case IDM_PASTE:
      // The paste goes into the view's folder even when items are selected, so the passed object
      // is not used.
      Invoke(BackgroundMenu(), command);
      return;
    case IDM_RENAME:
    // Rename comes with the plain number from the view's own menus and with the shifted one from
    // an object's items. Both edit the label here rather than reaching the object.
    case kFirstObjectCommand + IDM_RENAME:
      return BeginRename();
    case IDM_CONNECT:
    case IDM_DISCONNECT:
      return SetConnection(command == IDM_CONNECT, object);
    case IDM_NEW_FOLDER:
    case kFirstObjectCommand + IDM_NEW_FOLDER:
      return NewFolder();
    case IDM_ABOUT:
      return ShowAboutFtp();
    case IDM_SELECT_ALL:
      // Row -1 stands for all rows at once.
      return list_.SetState(-1, LVIS_SELECTED, LVIS_SELECTED);
    case IDM_INVERT_SELECTION:
      for (int row = 0; row < list_.Count(); ++row)
        list_.SetState(row, list_.Send(LVM_GETITEMSTATE, row, LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
      return;
    case IDM_OPTIONS:
      EditFtpOptions();
      return;
    case IDM_HELP_TOPICS:
      nlr::LocateWinHelp(win::ThisModule(), browserWindow_, "vftpext.hlp", HELP_FINDER, 0);
      return;
    case IDM_CLOSE:
      // Posted, not sent, so that this command has returned before the browser begins to close.
      PostMessageA(browserWindow_, WM_CLOSE, 0, 0);
      return;
    default:
      return RunRangedCommand(command, object);
  }
}

// The tests rely on each group of IDs being contiguous, with the named commands at its ends.
void CFtpShellView::RunRangedCommand(UINT command, const com::Ptr<IContextMenu>& object) {
  const auto within = [&](UINT first, UINT last) { return command >= first && command <= last; };
  if (within(IDM_LARGE_ICONS, IDM_DETAILS)) {
    // Commands and view modes run in step: IDM_LARGE_ICONS + 3 gives FVM_ICON + 3, the details
    // mode.
    SetViewMode(FVM_ICON + command - IDM_LARGE_ICONS);
  } else if (within(IDM_APPEND, IDM_UNIQUE)) {
    SetTransferSettings(std::nullopt, ValueOfCommand(kIfExistsCommands, command));
  } else if (within(IDM_ASCII, IDM_SMART)) {
    SetTransferSettings(ValueOfCommand(kTypeCommands, command), std::nullopt);
  } else if (command - kFirstArrangeCommand < ArrangeEntries().size()) {
    // The subtraction is unsigned, so a command below 256 wraps to a huge index and fails the size
    // test above. At the root only 256 and 257 pass.
    sortColumn_ = ArrangeEntries()[command - kFirstArrangeCommand].column;
    Sort();
  } else if (within(kFirstObjectCommand, kLastObjectCommand)) {
    // The File menu's items may be the file menu object's rather than the current one's.
    if (FAILED(Invoke(object, command - kFirstObjectCommand)) && fileMenuObject_)
      Invoke(fileMenuObject_, command - kFirstObjectCommand);
  }
}

// Edits the row that is both focused and selected, or else the selection of the browser's tree if
// it has one. The name is changed only when the edit ends.
void CFtpShellView::BeginRename() const {
  if (GetFocus() == list_) {
    if (const int row = list_.Next(LVNI_FOCUSED | LVNI_SELECTED); row >= 0) list_.Send(LVM_EDITLABELA, row);
  } else if (const HWND tree = TreeOf(browser_.Get())) {
    SendMessageA(tree, TVM_EDITLABELA, 0, win::ToParam(TreeView_GetSelection(tree)));
  }
}

// At the root the selected object carries this out; in a folder its session does so directly.
// Without a session nothing happens.
void CFtpShellView::SetConnection(bool connect, const com::Ptr<IContextMenu>& object) {
  if (!engineFolder_) {
    Invoke(object, connect ? IDM_CONNECT : IDM_DISCONNECT);
  } else if (const auto session = CFtpSession::Find(EngineOf(folder_.Get()).Get())) {
    connect ? void(session->Connect()) : session->Disconnect(false);
  }
}

// The modes of later shells are shown as large icons.
void CFtpShellView::SetViewMode(UINT mode) {
  // Four modes are known. FVM_THUMBNAIL is 5 and gives index 4, so it becomes FVM_ICON; 0 wraps to
  // a huge index and does too. The table lookup below and ViewModeCommand need this range.
  settings_.ViewMode = mode - FVM_ICON < std::size(kListStyles) ? mode : UINT{FVM_ICON};
  // The old type bits must go first: LVS_ICON is zero, so adding it alone would leave the former
  // mode in place.
  SetWindowLongA(list_, GWL_STYLE,
                 (GetWindowLongA(list_, GWL_STYLE) & ~LVS_TYPEMASK) | kListStyles[settings_.ViewMode - FVM_ICON]);
  InvalidateRect(list_, nullptr, TRUE);
  UpdateToolbar();
}

// The inverse of the mapping in RunRangedCommand: FVM_LIST is FVM_ICON + 2 and gives
// IDM_LARGE_ICONS + 2.
UINT CFtpShellView::ViewModeCommand() const { return IDM_LARGE_ICONS + settings_.ViewMode - FVM_ICON; }

}  // namespace ftp
