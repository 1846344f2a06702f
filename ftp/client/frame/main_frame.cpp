/*
 * Builds the main window and keeps its panes in step with the connection, the view mode and the
 * stored settings. A main splitter holds the file panes above and the command window below, and a
 * change of state mostly means putting another view into one of the two file panes. The document
 * carries the shared state: view mode, folders and settings are stored there before the views that
 * show them are refreshed. Engine notices that came during a script are collected as bits and
 * worked off afterwards. Closing first marks the application as closing, so that late notices do
 * not rebuild views.
 */
#include "ftp/client/frame/main_frame.h"

#include <cstdio>

#include "base/nlr/language.h"
#include "base/win/guards.h"
#include "base/win/module.h"
#include "ftp/client/application.h"
#include "ftp/client/document.h"
#include "ftp/client/views/command_view.h"
#include "ftp/client/views/content_view.h"
#include "ftp/client/views/runtime_classes.h"
#include "ftp/client/views/server_view.h"
#include "ftp/client/views/site_content_view.h"
#include "ftp/client/views/site_view.h"
#include "ftp/common/engine_access.h"
#include "ftp/framework/messages.h"
#include "ftp/framework/resources/ids.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

constexpr char kGeneral[] = "General";
constexpr char kBarState[] = "BarState";
constexpr UINT_PTR kClockTimer = 100;
// The clock is polled twice a second, but OnClockTick writes to the status bar only when the
// minute has changed.
constexpr UINT kClockPeriod = 500;
constexpr UINT kFrameQuery = WM_USER + 100;

// The first entry reserves the place of the folder box, whose id also serves in OnMessage and
// UpdateBars.
const std::vector<UINT> kToolButtons = {
    IDC_FOLDER_BOX, kSeparator,      ID_UP_ONE_LEVEL, ID_NEW_FOLDER, kSeparator,          ID_CONNECT,
    ID_DISCONNECT,  ID_STOP,         kSeparator,      ID_EDIT_CUT,   ID_EDIT_COPY,        ID_EDIT_PASTE,
    kSeparator,     ID_DELETE,       ID_PROPERTIES,   kSeparator,    ID_TOOL_LARGE_ICONS, ID_TOOL_SMALL_ICONS,
    ID_TOOL_LIST,   ID_TOOL_DETAILS, kSeparator,      ID_WHATS_THIS};

const std::vector<UINT> kIndicators = {0, ID_INDICATOR_STATE, ID_INDICATOR_TRANSFER, ID_INDICATOR_DATE,
                                       ID_INDICATOR_TIME};

struct CodeText {
  int code;
  int textId;
};
// The codes are the numeric values of the settings and have gaps, so the tables are searched and
// not indexed. Transfer code 3, for example, stands in the third row, at index 2.
constexpr CodeText kTransferTexts[] = {
    {0, IDS_TYPE_ASCII}, {1, IDS_TYPE_BINARY}, {3, IDS_TYPE_SMART}, {4, IDS_TYPE_TENEX}};
constexpr CodeText kExistsTexts[] = {{0, IDS_EXISTS_ASK},    {1, IDS_EXISTS_OVERWRITE}, {2, IDS_EXISTS_APPEND},
                                     {4, IDS_EXISTS_CANCEL}, {8, IDS_EXISTS_SKIP},      {12, IDS_EXISTS_UNIQUE}};

// An unknown code gives an empty string, so UpdateTransferPane would show just the other half
// beside the slash.
std::string TextOfCode(std::span<const CodeText> table, int code) {
  for (const auto& entry : table)
    if (entry.code == code) return UiText(entry.textId);
  return {};
}

int TextWidthIn(HWND window, const std::string& text) {
  const win::WindowDc dc{window};
  // A fresh device context measures with its default font. The window's own font has to be
  // selected first, or the pane widths would not fit the text drawn later.
  const win::Selected font{dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0))};
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// With date false it gives the time without seconds. The buffer starts empty, so a failing call
// yields an empty string.
std::string FormatDate(const SYSTEMTIME& time, bool date) {
  char text[40] = "";
  if (date)
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, text, sizeof text);
  else
    GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, text, sizeof text);
  return text;
}

// GetVersion packs the major version into the low byte of the low word.
int WindowsMajorVersion() { return LOBYTE(LOWORD(GetVersion())); }

}  // namespace

bool EngineConnected(IFtpEngine* engine) { return HasState(engine, kStateConnected); }

// Being connected is not enough: the current directory must be known as well. A null engine or a
// failing GetState counts as not browsable.
bool EngineBrowsable(IFtpEngine* engine) {
  DWORD state = 0;
  return engine && SUCCEEDED(engine->GetState(&state)) && (state & kStateConnected) && (state & kStateDirectoryKnown);
}

CMainFrame::CMainFrame(CVFtpCDoc& document) : document_(document) {
  mainSplitter_->rows = true;
  // A share of 100 gives the upper row the whole height, so the command window starts hidden. The
  // saved 50 is what ToggleCommandWindow restores when it is first shown.
  mainSplitter_->share = 100;
  mainSplitter_->savedShare = 50;
  mainSplitter_->name = "Main Splitter";
  fileSplitter_->rows = false;
  fileSplitter_->share = 50;
  fileSplitter_->savedShare = 50;
  fileSplitter_->name = "File Splitter";
  commandSplitter_.rows = false;
  commandSplitter_.share = 100;
  commandSplitter_.savedShare = 100;
  commandSplitter_.name = "Command Splitter";
  SetBars(&toolBar_, &statusBar_);
}

CMainFrame::~CMainFrame() {
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

bool CMainFrame::CreateMainFrame(int showCommand) {
  startShowCommand_ = showCommand;
  Application& app = TheApp();
  app.SetShowCommand(showCommand);
  RECT place{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  const std::string stored = app.GetProfileString(kGeneral, "SizePos");
  int show = SW_SHOWNORMAL, left = 0, top = 0, width = 0, height = 0;
  // The stored place counts only if all five numbers can be read. Otherwise the window gets the
  // system's default position.
  if (!stored.empty() && std::sscanf(stored.c_str(), "%d,%d,%d,%d,%d", &show, &left, &top, &width, &height) == 5) {
    // The work area exists from Windows 4 on; before it the stored place is taken as it stands.
    if (WindowsMajorVersion() >= 4) {
      // The saved position comes from GetWindowPlacement, which counts from the corner of the work
      // area, while a new window is placed in screen coordinates. With a task bar 30 pixels high
      // at the top, a stored top of 0 becomes 30.
      RECT work{};
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
      left += work.left;
      top += work.top;
    }
    const RECT desktop = win::WindowRect(GetDesktopWindow());
    // Two points just inside the upper corners are tested so that part of the title bar can still
    // be reached. With left -200, width 300 and top 0 the points are at x -190 and 90; the second
    // is on the desktop, so the place is accepted.
    const POINT corner{left + 10, top + 10};
    const POINT other{left + width - 10, top + 10};
    if (PtInRect(&desktop, corner) || PtInRect(&desktop, other)) {
      place = {left, top, left + width, top + height};
      app.SetShowCommand(show);
    }
  }
  // A special request from the start of the program, such as minimized, wins over the state stored
  // last time.
  if (showCommand != SW_SHOWNORMAL) app.SetShowCommand(showCommand);
  HMENU menu = LoadMenuA(
      nlr::GetResourceInstance(),
      MAKEINTRESOURCEA(document_.viewSettings.viewType == ViewType::SiteOnly ? IDR_SITE_ONLY_MENU : IDR_MAINFRAME));
  // LR_SHARED leaves the icon to the system, so it must not be destroyed here.
  const auto icon = static_cast<HICON>(LoadImageA(win::ThisModule(), MAKEINTRESOURCEA(IDI_APPLICATION_ICON), IMAGE_ICON,
                                                  0, 0, LR_DEFAULTSIZE | LR_SHARED));
  if (!CreateFrame(UiText(IDS_APP_TITLE), menu, place, icon)) return false;
  accelerators_ = LoadAcceleratorsA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_MAINFRAME));
  TheApp().SetAccelerators(accelerators_);
  ShowWindow(Hwnd(), app.ShowCommand());
  UpdateWindow(Hwnd());
  return true;
}

// The order matters: the folder box needs a finished tool bar, and ComputeClockPanes measures with
// the status bar's window and looks up its indicators, so both must exist before it runs.
bool CMainFrame::OnCreateFrame() {
  if (!toolBar_.Create(Hwnd()) || !toolBar_.Load(win::ThisModule(), IDB_TOOLBAR, kToolButtons)) return false;
  if (!toolBar_.CreateFolderBox()) return false;
  if (!statusBar_.Create(Hwnd())) return false;
  statusBar_.SetIndicators(kIndicators);
  statusBar_.SetupStatePane();
  ComputeClockPanes();
  timer_ = SetTimer(Hwnd(), kClockTimer, kClockPeriod, nullptr);
  LoadBarState(kBarState);
  document_.viewSettings.Load();
  return true;
}

bool CMainFrame::OnCreateClient() {
  // Two rows, one column: the file splitter becomes the child in row 0 and the command splitter
  // the one in row 1. The PaneId values tie each child to its place.
  if (!mainSplitter_->CreateStatic(Hwnd(), 2, 1)) return false;
  SetClient(mainSplitter_->Hwnd());
  if (!fileSplitter_->CreateStatic(mainSplitter_->Hwnd(), 1, 2, Splitter::PaneId(0, 0))) return false;
  if (!commandSplitter_.CreateDynamic(mainSplitter_->Hwnd(), 2, {3, 1}, document_, ViewOf(kCommandViewClass),
                                      Splitter::PaneId(1, 0)))
    return false;
  // Blank views fill both columns first. The real ones follow below, once the document's folders
  // are set.
  for (int column = 0; column < 2; ++column)
    if (!fileSplitter_->CreateView(0, column, ViewOf<CVFtpCView>(), document_, {0, 0})) return false;

  document_.localFolder.FromSpecialFolder(Hwnd(), CSIDL_DESKTOP);
  document_.localShellFolder = DesktopFolder();
  std::string download = EngineText(TheApp().Engine1(), &IFtpEngine::GetDownloadDirectory);
  // The loop runs at most once: a directory that cannot be entered is reported and then cleared,
  // which ends it and leads to the desktop branch below.
  while (!download.empty() && !SetCurrentDirectoryA(download.c_str())) {
    ShowMessage(Hwnd(), UiText(IDS_BAD_DOWNLOAD_DIRECTORY, {download}));
    download.clear();
  }
  if (!download.empty()) {
    const TaskIdList list = PathToItemIdList(download);
    document_.downloadFolder.Set(list.get());
    // The download directory becomes the starting folder of the left pane only where that pane is
    // local and the path could be turned into an item list. Otherwise the desktop set above stays.
    if (document_.viewSettings.viewType == ViewType::LocalAndSite && list) {
      document_.localFolder.Set(list.get());
      document_.localShellFolder = BindToShellFolder(list.get());
    }
  } else {
    char desktop[MAX_PATH] = "";
    if (SHGetSpecialFolderPathA(Hwnd(), desktop, CSIDL_DESKTOPDIRECTORY, FALSE)) SetCurrentDirectoryA(desktop);
    document_.downloadFolder.Free();
  }
  // The local view is created after localFolder and localShellFolder have their final values.
  if (!fileSplitter_->CreateView(0, 0, ViewOf(kContentViewClass), document_, {0, 0})) return false;
  if (const auto shell = TheApp().Shell1()) shell->SetUiWindow(Hwnd());
  // The second engine is made before ResetRightPane, which resets the site of both engines.
  if (document_.viewSettings.viewType == ViewType::SiteToSite) TheApp().MakeEngine2();
  toolBar_.Update(0, 0);
  return ResetRightPane(true);
}

// A null text gives the plain application title; otherwise the text is put before it with a dash.
void CMainFrame::SetTitleText(const char* text) {
  const std::string title = UiText(IDS_APP_TITLE);
  SetWindowTextA(Hwnd(), text ? (std::string{text} + " - " + title).c_str() : title.c_str());
}

bool CMainFrame::LoadFrameMenu(int id) {
  const HMENU menu = LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(id));
  // If the menu resource is missing, the frame keeps the menu it has.
  if (!menu) return false;
  SetFrameMenu(menu);
  return true;
}

// Brings the frame back to the state without a site: the first engine is disconnected, both are
// reset and the document's remote folder is released. With replace false the view in the right
// column is left alone.
bool CMainFrame::ResetRightPane(bool replace) {
  CVFtpCApp& app = TheApp();
  if (EngineConnected(app.Engine1())) app.Engine1()->Disconnect();
  app.Engine1()->ResetSite();
  if (app.Engine2()) app.Engine2()->ResetSite();
  document_.siteFolder.Free();
  document_.siteShellFolder.Reset();
  const ViewType mode = document_.viewSettings.viewType;
  if (mode == ViewType::SiteOnly) LoadFrameMenu(IDR_SITE_ONLY_MENU);
  document_.offerConnection = true;
  if (!replace) return true;
  // Without a connection the site-only mode shows a blank right pane; the other modes show the
  // server view there.
  return mode == ViewType::SiteOnly ? fileSplitter_->ReplaceView(0, 1, ViewOf<CVFtpCView>())
                                    : fileSplitter_->ReplaceView(0, 1, ViewOf(kServerViewClass));
}

void CMainFrame::ShowSiteViews(int column) {
  // In the site-only mode the left column holds the site's tree, so it is replaced along with the
  // file list. The mode must therefore be stored in the document before this is called.
  if (document_.viewSettings.viewType == ViewType::SiteOnly) fileSplitter_->ReplaceView(0, 0, ViewOf(kSiteViewClass));
  fileSplitter_->ReplaceView(0, column, ViewOf(kSiteContentViewClass));
}

void CMainFrame::UpdateTransferPane() {
  const std::string text = TextOfCode(kTransferTexts, static_cast<int>(document_.viewSettings.transferType)) + "/" +
                           TextOfCode(kExistsTexts, static_cast<int>(document_.viewSettings.ifExists));
  statusBar_.SetPaneText(statusBar_.CommandToIndex(ID_INDICATOR_TRANSFER), text);
}

// The setting is stored even when there is no engine, and the status bar shows it in either case.
void CMainFrame::SetTransferType(TransferType type) {
  document_.viewSettings.transferType = type;
  if (IFtpEngine* engine = TheApp().Engine1()) engine->SetTransferType(type);
  UpdateTransferPane();
}

void CMainFrame::ComputeClockPanes() {
  SYSTEMTIME sample{};
  GetLocalTime(&sample);
  // Twelve gives two digits in the month, day, hour and minute alike, so the measured text is as
  // wide as these fields get. The year stays the current one.
  sample.wMonth = sample.wDay = sample.wHour = sample.wMinute = sample.wSecond = 12;
  const HWND bar = statusBar_.Hwnd();
  statusBar_.SetPaneWidth(statusBar_.CommandToIndex(ID_INDICATOR_DATE),
                          TextWidthIn(bar, FormatDate(sample, true) + " "));
  statusBar_.SetPaneWidth(statusBar_.CommandToIndex(ID_INDICATOR_TIME),
                          TextWidthIn(bar, FormatDate(sample, false) + " "));
  // A year of 0 marks that nothing has been shown yet, so the next tick writes time and date
  // whatever the minute is.
  lastShown_ = {};
  statusBar_.SetPaneWidth(statusBar_.CommandToIndex(ID_INDICATOR_TRANSFER),
                          TextWidthIn(bar, UiText(IDS_WIDEST_TRANSFER) + "  "));
  UpdateTransferPane();
}

void CMainFrame::OnClockTick() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // Comparing the minute alone is enough at two ticks a second. After a reset the year is 0, and
  // the tick goes on even if the current minute is 0 as well.
  if (now.wMinute == lastShown_.wMinute && lastShown_.wYear != 0) return;
  statusBar_.SetPaneText(statusBar_.CommandToIndex(ID_INDICATOR_TIME), FormatDate(now, false));
  if (now.wDay != lastShown_.wDay)
    statusBar_.SetPaneText(statusBar_.CommandToIndex(ID_INDICATOR_DATE), FormatDate(now, true));
  lastShown_ = now;
}

void CMainFrame::SetViewMode(ViewType mode) {
  const ViewType old = document_.viewSettings.viewType;
  if (old == mode) return;
  const bool connected = EngineConnected(TheApp().Engine1());
  // The second engine is made before anything is changed, so a failure leaves the old mode with
  // its menu and panes intact.
  if (mode == ViewType::SiteToSite && !TheApp().MakeEngine2()) return;
  if (old == ViewType::SiteOnly) LoadFrameMenu(IDR_MAINFRAME);
  // The site-to-site mode leaves a blank left pane too, which the local computer takes back.
  if (old != ViewType::LocalAndSite && mode == ViewType::LocalAndSite)
    fileSplitter_->ReplaceView(0, 0, ViewOf(kContentViewClass));
  if (mode == ViewType::SiteOnly) LoadFrameMenu(IDR_SITE_ONLY_MENU);
  // Stored ahead of the pane changes, because ShowSiteViews reads the mode to decide about the
  // left column.
  document_.viewSettings.viewType = mode;
  document_.offerConnection = false;
  if (mode == ViewType::SiteToSite) {
    fileSplitter_->ReplaceView(0, 0, ViewOf(kServerViewClass));
    fileSplitter_->ReplaceView(0, 1, ViewOf(kServerViewClass));
    return;
  }
  if (connected) {
    ShowSiteViews(kRightPane);
    RefreshSiteContents();
  } else if (mode == ViewType::SiteOnly) {
    fileSplitter_->ReplaceView(0, 0, ViewOf(kServerViewClass));
    fileSplitter_->ReplaceView(0, 1, ViewOf<CVFtpCView>());
  } else {
    fileSplitter_->ReplaceView(0, 1, ViewOf(kServerViewClass));
  }
  ResetCommandWindow();
}

void CMainFrame::ResetCommandWindow() {
  // A split command window goes back to one column before the share is set to the full width. The
  // size message at the end, sent with the unchanged size, makes the splitter lay itself out
  // again.
  if (commandSplitter_.ColumnCount() == 2) commandSplitter_.DeleteColumn(1);
  commandSplitter_.savedShare = commandSplitter_.share;
  commandSplitter_.share = 100;
  const RECT area = win::ClientRect(commandSplitter_.Hwnd());
  SendMessageA(commandSplitter_.Hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(area.right, area.bottom));
}

void CMainFrame::ToggleCommandWindow() {
  int height = 0;
  int minimum = 0;
  mainSplitter_->GetRowInfo(1, height, minimum);
  // Hiding keeps the current share for the next time. A share of 70 is saved, 100 hides the row,
  // and the next call brings back 70.
  if (height <= 0) {
    mainSplitter_->share = mainSplitter_->savedShare;
    if (CCommandView* view = document_.GetCommandView()) SetFocus(view->Hwnd());
  } else {
    mainSplitter_->savedShare = mainSplitter_->share;
    mainSplitter_->share = 100;
  }
  const RECT area = win::ClientRect(mainSplitter_->Hwnd());
  SendMessageA(mainSplitter_->Hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(area.right, area.bottom));
}

void CMainFrame::ConnectedViews() {
  ShowSiteViews(kRightPane);
  CVFtpCApp& app = TheApp();
  if (app.closing || !app.document) return;
  RefreshSiteContents();
}

void CMainFrame::RefreshSiteContents() {
  if (CSiteContentView* view = document_.GetSiteContentView()) {
    view->RefreshContents();
    // Tested after the refresh, since the application may have begun to close or the view lost its
    // window in the meantime.
    if (!TheApp().closing && view->Hwnd()) SetActiveView(view, true);
  }
}

void CMainFrame::RefreshLocalIfLeft() {
  if (CContentView* view = document_.GetContentView(); view && document_.LeftPaneView() == view)
    document_.RefreshLocalPane();
}

// Fetches the site's folder and its item list first and touches the document only when both are
// there, so a failure leaves the old pair together.
void CMainFrame::RefreshSiteFolder() {
  const auto shell = TheApp().Shell1();
  com::Ptr<IShellFolder> folder;
  if (!shell || FAILED(shell->GetRootFolder(folder.Put())) || !folder) return;
  const CItemIdList list = FolderIdListOf(folder.Get());
  if (!list) return;
  document_.siteShellFolder = folder;
  document_.siteFolder = list;
  // In the site-only mode the left pane is the site's tree, and RefreshLocalPane is then what
  // renews it.
  if (CSiteView* tree = document_.GetSiteView(); tree && document_.LeftPaneView() == tree) document_.RefreshLocalPane();
  document_.RefreshSitePane();
}

void CMainFrame::DisconnectedViews() {
  CVFtpCApp& app = TheApp();
  if (!app.ErrorQueueBusy()) app.ShowErrorQueue();
  // The state is saved before ResetRightPane resets the site. The local view is made active first
  // too, so that the active view is not the one being replaced.
  SaveConnectionState();
  if (CContentView* view = document_.GetContentView()) SetActiveView(view, true);
  ResetRightPane(true);
  SetTitleText(nullptr);
}

void CMainFrame::RunDeferredActions() {
  TheApp().PumpWaitingMessages();
  // The bits are taken and cleared in one step, so one that is set while the actions run is kept
  // for the next call. The disconnect comes last: if a script both connected and disconnected, the
  // frame ends up showing no connection.
  const uint16_t actions = std::exchange(TheApp().deferred, 0);
  if (actions & kDeferConnected) ConnectedViews();
  if (actions & kDeferLocalRefresh) RefreshLocalIfLeft();
  if (actions & kDeferSiteRefresh) RefreshSiteFolder();
  if (actions & kDeferDisconnected) DisconnectedViews();
}

void CMainFrame::OnClose() {
  CVFtpCApp& app = TheApp();
  // Disconnecting and stopping can lead to further close requests; the flag lets just the first
  // one through.
  if (app.closing) return;
  app.closing = true;
  app.StopServing();
  if (Recording()) StopRecording();
  app.Engine1()->Stop();
  if (EngineConnected(app.Engine1())) app.Engine1()->Disconnect();
  if (EngineConnected(app.Engine2())) app.Engine2()->Disconnect();
  SaveConnectionState();
  // The tree noted by ID_APP_EXIT may have been destroyed since, so its handle is checked before
  // the message is sent.
  if (IsWindow(exitTree_)) SendMessageA(exitTree_, WM_COMMAND, ID_APP_EXIT, 0);
  FrameWindow::OnClose();
}

void CMainFrame::OnDestroying() {
  if (statusBar_.GetStateFlags() & kStateLogging) StopLog();
  if (timer_) KillTimer(Hwnd(), kClockTimer);
  SaveBarState(kBarState);
  // Seven chosen fields go into a fresh object. The others, such as the auto arrange switches,
  // reach Save with their default values.
  CClientViewSettings settings;
  const CClientViewSettings& current = document_.viewSettings;
  settings.transferType = current.transferType;
  settings.ifExists = current.ifExists;
  settings.viewType = current.viewType;
  settings.leftPaneType = current.leftPaneType;
  settings.rightPaneType = current.rightPaneType;
  settings.leftArrangeType = current.leftArrangeType;
  settings.rightArrangeType = current.rightArrangeType;
  settings.Save();
  // GetWindowPlacement requires the length to be filled in beforehand.
  WINDOWPLACEMENT placement{.length = sizeof placement};
  if (GetWindowPlacement(Hwnd(), &placement)) {
    // A minimized window is stored as a normal one, so the next start does not open as an icon. A
    // maximized state is kept, together with the size it would restore to.
    if (placement.showCmd == SW_SHOWMINIMIZED) placement.showCmd = SW_SHOWNORMAL;
    const RECT& normal = placement.rcNormalPosition;
    char text[80];
    // The order must match the sscanf in CreateMainFrame, and the last two numbers are width and
    // height, not right and bottom. Five numbers of up to 11 characters, four commas and the end
    // mark need 60 of the 80 bytes.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", static_cast<int>(placement.showCmd),
                  static_cast<int>(normal.left), static_cast<int>(normal.top), win::Width(normal), win::Height(normal));
    TheApp().WriteProfileString(kGeneral, "SizePos", text);
  }
}

void CMainFrame::UpdateBars() {
  FrameWindow::UpdateBars();
  // The folder box is a window and not a button, so the usual update does not reach it. This
  // object serves only to ask the gate, whose true means disabled.
  CommandUi ui{IDC_FOLDER_BOX};
  toolBar_.EnableFolderBox(!CommandGate(ui));
}

void CMainFrame::OnControlCommand(UINT id, UINT code, HWND control) {
  if (control != toolBar_.Box()) return;
  (void)id;
  if (code == CBN_SELCHANGE) toolBar_.FolderBox().OnSelChange();
  if (code == CBN_SETFOCUS) toolBar_.FolderBox().OnSetFocus();
  if (code == CBN_KILLFOCUS) toolBar_.FolderBox().OnKillFocus();
}

LRESULT CMainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kClockTimer) OnClockTick();
      return 0;
    case WM_WININICHANGE:
      // The user may have changed the date format or the fonts. The widths are measured again, and
      // the cleared lastShown_ makes the next tick rewrite both texts.
      ComputeClockPanes();
      break;
    case kFrameQuery:
      return 1;
    case WM_HELP:
      // F1 in a message box that was given a help context.
      if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam); info && info->dwContextId) {
        help_.HelpTopics(Hwnd(), HELP_CONTEXT, info->dwContextId);
        return TRUE;
      }
      break;
    case WM_DESTROY:
      // The box is still there: its entries hold folders to release.
      toolBar_.ClearEntries();
      break;
    case WM_MEASUREITEM:
      // The message can arrive while the box is still being created, before its handle is known,
      // and the structure carries no window. It is therefore recognised by its id, whereas
      // WM_DRAWITEM below is matched by window.
      if (wParam == IDC_FOLDER_BOX || reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID == IDC_FOLDER_BOX) {
        toolBar_.FolderBox().MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    case WM_DRAWITEM:
      if (reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem == toolBar_.Box()) {
        toolBar_.FolderBox().DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
  }
  return FrameWindow::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
