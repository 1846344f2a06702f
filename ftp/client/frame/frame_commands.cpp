// The commands of the main frame's menus, tool bar and accelerators, and when each is possible.
#include "base/com/variant.h"
#include "ftp/client/application.h"
#include "ftp/client/dialogs/go_to_dialog.h"
#include "ftp/client/dialogs/path_utilities.h"
#include "ftp/client/document.h"
#include "ftp/client/frame/main_frame.h"
#include "ftp/client/text/dialogue_text.h"
#include "ftp/client/views/command_view.h"
#include "ftp/client/views/content_view.h"
#include "ftp/client/views/site_content_view.h"
#include "ftp/client/views/site_view.h"
#include "ftp/common/engine_access.h"
#include "ftp/dialogs/exports.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

// ActionCommand and UpdateAction unpack these rows by position, id first and action second, so the
// order of the two fields matters.
struct ActionCommand {
  UINT id;
  ViewAction action;
};
// Both OnCommand and OnUpdateCommand look here before their other tables and switches. A case for
// one of these ids further down would therefore never be reached.
constexpr ActionCommand kActions[] = {
    {ID_NEW_FOLDER, ViewAction::NewFolder},
    {ID_DELETE, ViewAction::Delete},
    {ID_RENAME, ViewAction::Rename},
    {ID_PROPERTIES, ViewAction::Properties},
    {ID_EDIT_CUT, ViewAction::Cut},
    {ID_EDIT_COPY, ViewAction::Copy},
    {ID_EDIT_PASTE, ViewAction::Paste},
    {ID_EDIT_SELECT_ALL, ViewAction::SelectAll},
    {ID_INVERT_SELECTION, ViewAction::InvertSelection},
    {ID_PREVIEW, ViewAction::Preview},
    {ID_DELETE_PERMANENTLY, ViewAction::DeletePermanently},
};

struct StyleCommand {
  UINT id;
  int pane;  // -1: the pane of the active view
  PaneType style;
};
// The rows with -1 leave the pane open until the command runs or its menu state is asked for.
// ID_TOOL_LIST, for instance, means the left pane while the left view is active and the right pane
// otherwise.
constexpr StyleCommand kStyles[] = {
    {ID_LEFT_LARGE_ICONS, kLeftPane, PaneType::LargeIcons},
    {ID_LEFT_SMALL_ICONS, kLeftPane, PaneType::SmallIcons},
    {ID_LEFT_LIST, kLeftPane, PaneType::List},
    {ID_LEFT_DETAILS, kLeftPane, PaneType::Details},
    {ID_RIGHT_LARGE_ICONS, kRightPane, PaneType::LargeIcons},
    {ID_RIGHT_SMALL_ICONS, kRightPane, PaneType::SmallIcons},
    {ID_RIGHT_LIST, kRightPane, PaneType::List},
    {ID_RIGHT_DETAILS, kRightPane, PaneType::Details},
    {ID_TOOL_LARGE_ICONS, -1, PaneType::LargeIcons},
    {ID_TOOL_SMALL_ICONS, -1, PaneType::SmallIcons},
    {ID_TOOL_LIST, -1, PaneType::List},
    {ID_TOOL_DETAILS, -1, PaneType::Details},
};

struct ArrangeCommand {
  UINT id;
  int pane;
  ArrangeType key;
};
// Unlike the styles, these rows all name a fixed pane, so SortPane needs no rule for choosing one.
constexpr ArrangeCommand kArranges[] = {
    {ID_LEFT_BY_NAME, kLeftPane, ArrangeType::Name},   {ID_LEFT_BY_TYPE, kLeftPane, ArrangeType::Type},
    {ID_LEFT_BY_SIZE, kLeftPane, ArrangeType::Size},   {ID_LEFT_BY_DATE, kLeftPane, ArrangeType::Date},
    {ID_RIGHT_BY_NAME, kRightPane, ArrangeType::Name}, {ID_RIGHT_BY_TYPE, kRightPane, ArrangeType::Type},
    {ID_RIGHT_BY_SIZE, kRightPane, ArrangeType::Size}, {ID_RIGHT_BY_DATE, kRightPane, ArrangeType::Date},
};

struct TypeCommand {
  UINT id;
  TransferType type;
};
// The rows form a radio group: OnCommand stores the type of the chosen row, and OnUpdateCommand
// marks the row whose type equals the stored one.
constexpr TypeCommand kTypes[] = {{ID_TYPE_ASCII, TransferType::Ascii},
                                  {ID_TYPE_BINARY, TransferType::Binary},
                                  {ID_TYPE_TENEX, TransferType::Tenex},
                                  {ID_TYPE_SMART, TransferType::Smart}};

struct ExistsCommand {
  UINT id;
  IfExists mode;
};
constexpr ExistsCommand kExists[] = {
    {ID_IF_EXISTS_APPEND, IfExists::Append}, {ID_IF_EXISTS_ASK, IfExists::AskUser},
    {ID_IF_EXISTS_CANCEL, IfExists::Cancel}, {ID_IF_EXISTS_OVERWRITE, IfExists::Overwrite},
    {ID_IF_EXISTS_SKIP, IfExists::Skip},     {ID_IF_EXISTS_UNIQUE, IfExists::Unique}};

struct ModeCommand {
  UINT id;
  ViewType mode;
};
constexpr ModeCommand kModes[] = {{ID_VIEW_LOCAL_AND_SITE, ViewType::LocalAndSite},
                                  {ID_VIEW_SITE_ONLY, ViewType::SiteOnly},
                                  {ID_VIEW_SITE_TO_SITE, ViewType::SiteToSite}};

}  // namespace

// Returns true when it has settled the state itself by disabling the entry, and the caller then
// adds nothing. On false the entry is left untouched and the caller still has to decide.
bool CMainFrame::IdleGate(CommandUi& ui) const {
  if (!TheApp().engineBusy) return false;
  ui.Enable(false);
  return true;
}

// Stricter than IdleGate: a running script disables the entry too. The return value has the same
// meaning, so callers can swap one gate for the other.
bool CMainFrame::CommandGate(CommandUi& ui) const {
  if (IdleGate(ui)) return true;
  if (!ScriptRunning()) return false;
  ui.Enable(false);
  return true;
}

// The cast yields null both when no view is active and when the active one is of another kind,
// such as the command window. Callers must test the result.
CBrowseView* CMainFrame::ActiveBrowseView() const { return dynamic_cast<CBrowseView*>(ActiveView()); }

// A negative pane is resolved by the active view. With no active view, or with the command window
// active, the choice falls on the right pane. The pane's auto arrange setting is read back and
// passed on, so a change of style keeps it.
void CMainFrame::ChooseStyle(int pane, PaneType style) {
  if (pane < 0) pane = ActiveView() && ActiveView() == document_.LeftPaneView() ? kLeftPane : kRightPane;
  document_.SetPaneStyle(pane, style, document_.PaneAutoArrange(pane));
}

// The key is stored before Sort, which is given no key of its own. If the pane shows something
// other than a file list, the cast fails and the key is just kept in the document.
void CMainFrame::SortPane(int pane, ArrangeType key) {
  document_.PaneArrange(pane) = key;
  auto* view = dynamic_cast<CContentsPane*>(pane == kLeftPane ? document_.LeftPaneView() : document_.RightPaneView());
  if (view) view->List().Sort();
}

// Returns true for each id of kActions, even if the active view can do nothing with it, so that
// OnCommand stops there. False means the id belongs to another group.
bool CMainFrame::ActionCommand(UINT id) {
  for (const auto& [command, action] : kActions) {
    if (command != id) continue;
    if (auto* view = ActiveBrowseView()) {
      // A browse view that is not a contents pane gets no request for a new folder. The command
      // still counts as handled.
      if (action == ViewAction::NewFolder && !dynamic_cast<CContentsPane*>(view)) return true;
      view->DoAction(action);
    } else if (auto* commands = dynamic_cast<CCommandView*>(ActiveView())) {
      // The command window takes plain numbers instead of ViewAction: 0 copy, 1 cut, 2 paste, 3
      // select all, 4 invert. Other ids, such as ID_DELETE, match none of these tests and do
      // nothing here.
      if (id == ID_EDIT_CUT) commands->DoAction(1);
      if (id == ID_EDIT_PASTE) commands->DoAction(2);
      if (id == ID_INVERT_SELECTION) commands->DoAction(4);
      if (id == ID_EDIT_COPY) commands->DoAction(0);
      if (id == ID_EDIT_SELECT_ALL) commands->DoAction(3);
    }
    return true;
  }
  return false;
}

// Answers for the ids of kActions and returns false for others. The permanent deletion is decided
// ahead of the gate, the rest after it.
bool CMainFrame::UpdateAction(CommandUi& ui) {
  for (const auto& [command, action] : kActions) {
    if (command != ui.Id()) continue;
    if (action == ViewAction::DeletePermanently) {
      // Shift+Delete has no rule of its own: it is always on. The pane decides what it deletes, and
      // does nothing without a selection, in the site pane, while a name is edited or a script runs.
      ui.Enable(true);
      return true;
    }
    if (CommandGate(ui)) return true;
    CBrowseView* view = ActiveBrowseView();
    const bool commandView = dynamic_cast<CCommandView*>(ActiveView()) != nullptr;
    auto* local = dynamic_cast<CContentView*>(view);
    // True when the local pane shows a folder with a real file system path. SHGetPathFromIDListA
    // fails for virtual folders such as My Computer, where nothing can be created or pasted as a
    // file. The lambda runs only once the view and its folder list are known to exist.
    const bool localPath = local && local->List().CurrentFolderId() && [&] {
      char path[MAX_PATH] = "";
      return SHGetPathFromIDListA(local->List().CurrentFolderId(), path) && *path;
    }();
    switch (action) {
      case ViewAction::NewFolder:
        // A successful cast also proves that view is not null, which the call at the end of the
        // condition relies on. The path test applies to the local pane alone; a remote pane passes
        // it through !local.
        ui.Enable(dynamic_cast<CContentsPane*>(view) && (!local || localPath) && view->CanDoAction(action));
        break;
      case ViewAction::Paste:
        ui.Enable(view && (!local || localPath) && view->CanDoAction(action));
        break;
      case ViewAction::Delete:
      case ViewAction::Rename:
      case ViewAction::Properties:
      case ViewAction::SelectAll:
      case ViewAction::InvertSelection:
      case ViewAction::Preview:
        // Without a browse view nobody can be asked. If the command window is not active either,
        // Delete, Rename, Properties and Preview stay on while the two selection commands go off.
        ui.Enable(view ? view->CanDoAction(action)
                       : !commandView && action != ViewAction::SelectAll && action != ViewAction::InvertSelection);
        break;
      default:
        // Cut and Copy are what remains for this branch. A browse view enables them without being
        // asked through CanDoAction.
        ui.Enable(view ? true : !commandView);
    }
    return true;
  }
  return false;
}

// Tries the action table, then the five other tables, then the switch, and hands what is left to
// FrameWindow. The first match ends the search, so an id should stand in one place only.
bool CMainFrame::OnCommand(UINT id) {
  CVFtpCApp& app = TheApp();
  IFtpEngine* engine = app.Engine1();
  if (ActionCommand(id)) return true;
  for (const auto& [command, pane, style] : kStyles)
    if (command == id) return ChooseStyle(pane, style), true;
  for (const auto& [command, pane, key] : kArranges)
    if (command == id) return SortPane(pane, key), true;
  for (const auto& [command, type] : kTypes)
    if (command == id) return SetTransferType(type), true;
  for (const auto& [command, mode] : kExists)
    if (command == id) {
      // The setting is stored before UpdateTransferPane, which builds its text from the document
      // and not from the engine.
      document_.viewSettings.ifExists = mode;
      engine->SetIfExistsMode(mode);
      UpdateTransferPane();
      return true;
    }
  for (const auto& [command, mode] : kModes)
    if (command == id) return SetViewMode(mode), true;
  switch (id) {
    // Connection and change notices arrive as command ids. During a script they just set a bit in
    // app.deferred, because rebuilding the panes would disturb the running commands;
    // RunDeferredActions carries them out later. Several notices of one kind leave a single bit
    // and so cause one update.
    case ID_ENGINE_CONNECTED:
      if (ScriptRunning())
        app.deferred |= kDeferConnected;
      else
        ConnectedViews();
      return true;
    case ID_LOCAL_CHANGED:
      if (ScriptRunning())
        app.deferred |= kDeferLocalRefresh;
      else
        RefreshLocalIfLeft();
      return true;
    // Outside a script the refresh is not done here but marked as pending, whereas a local change
    // is shown at once.
    case ID_SITE_CHANGED:
      if (ScriptRunning())
        app.deferred |= kDeferSiteRefresh;
      else
        app.siteRefreshPending = true;
      return true;
    case ID_ENGINE_DISCONNECTED:
      // OnClose sets the closing flag before it disconnects, so the notice caused by that
      // disconnect does not rebuild views of a frame that is going away.
      if (app.closing) return true;
      if (ScriptRunning())
        app.deferred |= kDeferDisconnected;
      else
        DisconnectedViews();
      return true;
    case ID_CONNECT:
      OnConnect();
      return true;
    case ID_DISCONNECT:
      engine->Disconnect();
      return true;
    case ID_STOP:
      engine->Stop();
      return true;
    case ID_REFRESH:
      document_.RefreshLocalPane();
      document_.RefreshSitePane();
      return true;
    case ID_SITE_PROPERTIES:
      if (EngineConnected(engine)) vFtpLLib_FtpServerProperties(engine, TRUE, nullptr, SitePage::General);
      return true;
    case ID_OPTIONS:
      vFtpLLib_FtpApplicationProperties(engine);
      return true;
    case ID_CREATE_SHORTCUT:
      CreateDesktopShortcut(EngineText(engine, &IFtpEngine::GetSiteName));
      return true;
    case ID_VIEW_COMMAND_WINDOW:
      ToggleCommandWindow();
      return true;
    case ID_DIRECTORY_WIZARD:
      // The wizard runs only after a Yes, and the site is read again only on exactly S_OK. Another
      // success code such as S_FALSE leaves the views as they are.
      if (ShowMessage(Hwnd(), UiText(IDS_DIRECTORY_WIZARD_WARNING), MB_ICONWARNING | MB_YESNO) == IDYES &&
          engine->RunDirectoryWizard() == S_OK)
        RefreshSiteFolder();
      return true;
    case ID_GO_TO:
      GoToFolder();
      return true;
    case ID_UP_ONE_LEVEL: {
      // In the site-only mode the file list goes up even if the tree beside it is active. The cast
      // gives both branches the common type View*, and a missing view becomes null, which the cast
      // below turns into no action.
      View* target = document_.viewSettings.viewType == ViewType::SiteOnly
                         ? static_cast<View*>(document_.GetSiteContentView())
                         : ActiveView();
      // The list goes up on its own Backspace key.
      if (auto* pane = dynamic_cast<CContentsPane*>(target)) SendMessageA(pane->List().Hwnd(), WM_KEYDOWN, VK_BACK, 0);
      return true;
    }
    case ID_LEFT_AUTO_ARRANGE:
    case ID_RIGHT_AUTO_ARRANGE: {
      const int pane = id == ID_LEFT_AUTO_ARRANGE ? kLeftPane : kRightPane;
      BOOL& on = pane == kLeftPane ? document_.viewSettings.leftAutoArrange : document_.viewSettings.rightAutoArrange;
      // The flag is flipped through a reference into the document's settings, and the pane is then
      // refreshed so that its list follows the new value.
      on = !on;
      pane == kLeftPane ? document_.RefreshLocalPane() : document_.RefreshSitePane();
      return true;
    }
    case ID_LEFT_LINE_UP:
    case ID_RIGHT_LINE_UP: {
      const int pane = id == ID_LEFT_LINE_UP ? kLeftPane : kRightPane;
      document_.SetPaneStyle(pane, document_.PaneStyle(pane), !document_.PaneAutoArrange(pane));
      return true;
    }
    case ID_START_RECORDING:
      statusBar_.SetStateFlag(kStateRecording, true);
      // Lines from an earlier recording are dropped, so each recording starts empty.
      recorded_.clear();
      return true;
    case ID_STOP_RECORDING:
      StopRecording();
      return true;
    case ID_RUN_SCRIPT: {
      // The dialog works on a copy that starts from the last script. Cancelling leaves
      // document_.scriptFile unchanged.
      std::string name = document_.scriptFile;
      if (BrowseForFile(true, IDS_RUN_SCRIPT, IDS_SCRIPT_EXTENSION, IDS_SCRIPT_FILTER,
                        OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, name)) {
        document_.scriptFile = name;
        RunScript(name);
      }
      return true;
    }
    case ID_STOP_SCRIPT:
      // The flag is raised before the engine is stopped, so it is already set when the interrupted
      // engine call returns to the script.
      stopScript_ = true;
      engine->Stop();
      return true;
    case ID_EDIT_SCRIPT: {
      std::string name = document_.scriptFile;
      if (BrowseForFile(true, IDS_EDIT_SCRIPT, IDS_SCRIPT_EXTENSION, IDS_SCRIPT_FILTER,
                        OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, name)) {
        document_.scriptFile = name;
        // ShellExecuteA reports success with a value above 32 and errors with 32 or less, hence
        // the odd comparison. The name is quoted as needed because it is passed as a command line,
        // where a space would split it.
        const auto started = reinterpret_cast<INT_PTR>(
            ShellExecuteA(Hwnd(), nullptr, "notepad.exe", QuoteIfNeeded(name).c_str(), nullptr, SW_SHOWNORMAL));
        if (started <= 32) ShowMessage(Hwnd(), UiText(IDS_CANNOT_EDIT_SCRIPT));
      }
      return true;
    }
    case ID_START_LOGGING: {
      std::string name = logFileName_;
      if (BrowseForFile(true, IDS_START_LOGGING, IDS_LOG_EXTENSION, IDS_LOG_FILTER,
                        OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, name))
        StartLog(name);
      return true;
    }
    case ID_STOP_LOGGING:
      StopLog();
      return true;
    case ID_HELP_FINDER:
      help_.HelpTopics(Hwnd(), HELP_FINDER, 0);
      return true;
    case ID_WHATS_THIS: {
      enum PaneHelp : DWORD { kLeftPaneHelp = 990, kConnectedPaneHelp = 991, kCommandHelp = 992, kBlankPaneHelp = 993 };
      // The table is built for each call: ReplaceView can put other windows into the panes, and
      // the connection decides which topic the right pane gets.
      const std::vector<HelpEntry> table = {
          {fileSplitter_->PaneWindow(0, 0), kLeftPaneHelp},
          {fileSplitter_->PaneWindow(0, 1), EngineConnected(engine) ? kConnectedPaneHelp : kBlankPaneHelp},
          {commandSplitter_.Hwnd(), kCommandHelp},
          {nullptr, 0}};
      help_.WhatsThisMode(Hwnd(), table);
      return true;
    }
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
      MoveToPane(id == ID_NEXT_PANE ? 1 : -1);
      return true;
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
      // Without an active view the document has not been asked yet.
      return document_.OnCommand(id);
    // These ids are claimed without any action so that they do not travel on to FrameWindow.
    case ID_CONTEXT_HELP:
    case ID_INDICATOR_DATE:
    case ID_INDICATOR_TIME:
    case ID_INDICATOR_TRANSFER:
    case ID_INDICATOR_STATE:
      return true;
    case ID_APP_EXIT:
      // The casts give both pointers one type for the list. Only the pane whose list has the
      // keyboard is told, and a missing pane is skipped.
      for (CContentsPane* pane : {static_cast<CContentsPane*>(document_.GetContentView()),
                                  static_cast<CContentsPane*>(document_.GetSiteContentView())})
        if (pane && GetFocus() == pane->List().Hwnd()) pane->List().OnAppExit();
      // The site tree hears of it once the close is under way (its answer ends the message loop).
      if (const CSiteView* site = document_.GetSiteView(); site && GetFocus() == site->TreeWindow())
        exitTree_ = site->TreeWindow();
      // The frame's close sequence follows, so that a recording, the site's changes and the layout are kept.
      PostMessageA(Hwnd(), WM_CLOSE, 0, 0);
      return true;
  }
  return FrameWindow::OnCommand(id);
}

// The order of the tests is the rule here. Actions and pop-ups come first, then the tables, then
// the few entries with their own view of a busy engine or script, and after the common gate the
// entries that depend on connection, recording, logging or view.
bool CMainFrame::OnUpdateCommand(CommandUi& ui) {
  CVFtpCApp& app = TheApp();
  IFtpEngine* engine = app.Engine1();
  const UINT id = ui.Id();
  if (UpdateAction(ui)) return true;
  // The pop-up entries of their groups.
  if (ui.ForPopup()) {
    bool enable = !app.engineBusy && !ScriptRunning();
    // The "Arrange &Icons" pop-ups are also off while their pane's stored type is 4.
    if (id == ID_LEFT_BY_NAME || id == ID_RIGHT_BY_NAME)
      enable = enable && static_cast<int>(document_.PaneStyle(id == ID_LEFT_BY_NAME ? kLeftPane : kRightPane)) != 4;
    ui.Enable(enable);
    return true;
  }
  for (const auto& [command, pane, style] : kStyles)
    if (command == id) {
      if (CommandGate(ui)) return true;
      // This repeats the pane choice of ChooseStyle, so the marked button shows the pane that a
      // click would change. The two must stay alike.
      const int chosen =
          pane >= 0 ? pane : (ActiveView() && ActiveView() == document_.LeftPaneView() ? kLeftPane : kRightPane);
      ui.SetRadio(document_.PaneStyle(chosen) == style);
      return true;
    }
  // Sorting entries get no radio mark; the gate alone may disable them, and its result is dropped
  // because the id is answered either way.
  for (const auto& [command, pane, key] : kArranges)
    if (command == id) return CommandGate(ui), true;
  for (const auto& [command, type] : kTypes)
    if (command == id) {
      // The mark is set only if the gate let the entry through. A disabled entry is left as the
      // gate made it.
      if (!CommandGate(ui)) ui.SetRadio(document_.viewSettings.transferType == type);
      return true;
    }
  for (const auto& [command, mode] : kExists)
    if (command == id) {
      if (!CommandGate(ui)) ui.SetRadio(document_.viewSettings.ifExists == mode);
      return true;
    }
  for (const auto& [command, mode] : kModes)
    if (command == id) {
      if (!CommandGate(ui)) ui.SetRadio(document_.viewSettings.viewType == mode);
      return true;
    }
  const bool connected = EngineConnected(engine);
  const DWORD flags = statusBar_.GetStateFlags();
  switch (id) {
    case ID_STOP:
      // Stop must work while the engine is busy, so it stands above the gate. During a script it
      // is off and ID_STOP_SCRIPT takes its place.
      ui.Enable(!ScriptRunning());
      return true;
    case ID_STOP_SCRIPT:
      // No idle gate: a script that transfers can still be stopped.
      ui.Enable(ScriptRunning());
      return true;
    case ID_APP_EXIT:
    case ID_HELP_FINDER:
    case ID_CONTEXT_HELP:
      // Exit and help wait for the engine but not for a script, which is why the weaker gate is
      // used.
      IdleGate(ui);
      return true;
    case ID_WHATS_THIS:
      return true;
  }
  // From here on a busy engine or a running script disables the entry, and the cases below may
  // assume neither is the case.
  if (CommandGate(ui)) return true;
  switch (id) {
    case ID_CREATE_SHORTCUT:
    case ID_DISCONNECT:
    case ID_SITE_PROPERTIES:
    case ID_DIRECTORY_WIZARD:
      ui.Enable(connected);
      return true;
    case ID_CONNECT:
      ui.Enable(!connected);
      return true;
    case ID_VIEW_COMMAND_WINDOW: {
      int height = 0;
      int minimum = 0;
      // Row 1 of the main splitter holds the command window. A height of 0 means hidden, the same
      // test ToggleCommandWindow uses.
      mainSplitter_->GetRowInfo(1, height, minimum);
      ui.SetCheck(height > 0);
      return true;
    }
    case ID_START_RECORDING:
      ui.Enable(!(flags & kStateRecording));
      return true;
    case ID_STOP_RECORDING:
      ui.Enable(flags & kStateRecording);
      return true;
    case ID_RUN_SCRIPT:
    case ID_EDIT_SCRIPT:
      ui.Enable(!ScriptRunning());
      return true;
    case ID_START_LOGGING:
      ui.Enable(!(flags & kStateLogging));
      return true;
    case ID_STOP_LOGGING:
      ui.Enable(flags & kStateLogging);
      return true;
    case ID_GO_TO:
      // In the site-only mode there is no local folder to go to, so a browsable site is required.
      // GoToFolder makes the same check again before it opens the dialog.
      ui.Enable(document_.viewSettings.viewType != ViewType::SiteOnly || EngineBrowsable(engine));
      return true;
    case ID_UP_ONE_LEVEL: {
      // The target is chosen as in OnCommand: the site's file list in this mode, the active pane
      // in the others.
      if (document_.viewSettings.viewType == ViewType::SiteOnly) {
        ui.Enable(document_.GetSiteContentView() != nullptr);
        return true;
      }
      auto* pane = dynamic_cast<CContentsPane*>(ActiveView());
      ui.Enable(pane && pane->CanDoAction(ViewAction::UpOneLevel));
      return true;
    }
    case ID_LEFT_AUTO_ARRANGE:
    case ID_RIGHT_AUTO_ARRANGE:
    case ID_LEFT_LINE_UP:
    case ID_RIGHT_LINE_UP: {
      const int pane = id == ID_LEFT_AUTO_ARRANGE || id == ID_LEFT_LINE_UP ? kLeftPane : kRightPane;
      const PaneType type = document_.PaneStyle(pane);
      // Automatic arranging applies to the two icon styles; list and details place their entries
      // themselves.
      ui.Enable(type == PaneType::SmallIcons || type == PaneType::LargeIcons);
      ui.SetCheck(document_.PaneAutoArrange(pane));
      return true;
    }
  }
  return FrameWindow::OnUpdateCommand(ui);
}

// F6 and Shift+F6 go round the visible panes: left, right, then the command window.
void CMainFrame::MoveToPane(int step) {
  // The order of the list below is the order of the keys. Missing or hidden panes are left out, so
  // the step never lands on them.
  std::vector<View*> panes;
  for (View* view :
       {fileSplitter_->PaneView(0, 0), fileSplitter_->PaneView(0, 1), static_cast<View*>(document_.GetCommandView())})
    if (view && IsWindowVisible(view->Hwnd())) panes.push_back(view);
  if (panes.empty()) return;
  const auto current = std::find(panes.begin(), panes.end(), ActiveView());
  // If the active view is not among the visible panes, counting starts at the left-most one, and a
  // forward step goes to the second.
  const int at = current == panes.end() ? 0 : static_cast<int>(current - panes.begin());
  const int count = static_cast<int>(panes.size());
  // Adding count keeps a backward step from giving a negative index. With three panes, at 0 and
  // step -1: -1 % 3 is -1, plus 3 is 2, the last pane. At 2 and step 1: 0 plus 3 is 3, and the
  // last remainder gives 0.
  SetFocus(panes[((at + step) % count + count) % count]->Hwnd());
}

// Asks for a path and sends it to one of three targets: the local side through an LCD command, the
// first engine or the second. The view mode decides which sides the dialog can name.
void CMainFrame::GoToFolder() {
  CVFtpCApp& app = TheApp();
  const ViewType mode = document_.viewSettings.viewType;
  CGoToDialog dialog;
  if (mode == ViewType::SiteOnly) {
    if (!EngineBrowsable(app.Engine1())) return;
    // The flag does not make this a local change. The LCD branch further down also requires the
    // LocalAndSite mode, so the path goes to the first engine.
    dialog.local = true;
  } else {
    // The dialog starts on the side of the active pane; without one in the right column it starts
    // on the left side.
    dialog.local = ActiveView() != document_.RightPaneView();
    if (mode == ViewType::LocalAndSite) {
      dialog.localLabel = UiText(IDS_LOCAL_COMPUTER);
      if (EngineBrowsable(app.Engine1())) dialog.siteLabel = EngineText(app.Engine1(), &IFtpEngine::GetSiteName);
    } else {
      // Between two sites each side is labelled with its pane's caption, and only if that side's
      // own engine can be browsed. Otherwise its label stays as the dialog made it.
      if (auto* left = dynamic_cast<CBrowseView*>(document_.LeftPaneView()); left && EngineBrowsable(app.Engine1()))
        dialog.localLabel = left->GetCaptionText();
      if (auto* right = dynamic_cast<CBrowseView*>(document_.RightPaneView()); right && EngineBrowsable(app.Engine2()))
        dialog.siteLabel = right->GetCaptionText();
    }
  }
  if (dialog.RunModal(Hwnd()) != IDOK) return;
  // A pasted line end would start a second command.
  if (!IsSafeCommandName(dialog.path, false)) {
    ShowMessage(Hwnd(), UiText(IDS_PATH_NOT_FOUND, {dialog.path}));
    return;
  }
  if (mode == ViewType::LocalAndSite && dialog.local) {
    com::Bstr line = com::MakeBstr("LCD " + dialog.path);
    com::Bstr error;
    // If the engine gives a text of its own it is shown first, and the general message with the
    // path follows in either case.
    if (app.Engine1()->ExecuteCommandLine(line, CommandSource::Program, error.Put()) != S_OK) {
      if (const std::string text = com::BstrText(error); !text.empty()) ShowMessage(Hwnd(), text, MB_OK);
      ShowMessage(Hwnd(), UiText(IDS_PATH_NOT_FOUND, {dialog.path}));
    }
    return;
  }
  // The second engine is used just for the right side of a site-to-site view, and the first one
  // stands in if the second does not exist.
  IFtpEngine* engine = mode == ViewType::SiteToSite && !dialog.local && app.Engine2() ? app.Engine2() : app.Engine1();
  engine->ChangeDirectory(com::MakeBstr(dialog.path));
}

}  // namespace ftp
