/*
 * Runs the FTP client from its start to its end. InitInstance starts OLE and the language
 * resources, reads the command line and creates the first engine with its event sink; it then
 * serves a container, prints, or opens the main window and posts the connect command. A second
 * engine is made on demand by MakeEngine2. Queued errors and a pending site refresh wait for
 * OnIdle, which runs them between messages. ExitInstance takes the parts down again, with the
 * engines released before OLE ends.
 */
#include "ftp/client/application.h"

#include "base/command_line.h"
#include "base/nlr/language.h"
#include "base/win/module.h"
#include "ftp/client/document.h"
#include "ftp/client/event_sink.h"
#include "ftp/client/frame/main_frame.h"
#include "ftp/client/frame/splash_window.h"
#include "ftp/client/server/document_server.h"
#include "ftp/client/views/server_view.h"
#include "ftp/common/engine_access.h"
#include "ftp/common/suite_modules.h"
#include "ftp/dialogs/exports.h"
#include "ftp/framework/app/printing.h"
#include "ftp/framework/messages.h"
#include "ftp/framework/resources/ids.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

// Set by the constructor and cleared by the destructor. TheApp dereferences it, so it may be
// called only while the application object lives.
CVFtpCApp* theApp = nullptr;

constexpr char kRegistryKey[] = "Vantorel\\FTP Vicinity\\";

struct InstanceSearch {
  std::string title;
  bool found = false;
};

// TRUE lets the enumeration go on and FALSE ends it at the first match. The title may stand
// anywhere in a window's text, so a site name before or after it does no harm.
BOOL CALLBACK FindInstance(HWND window, LPARAM parameter) {
  auto* search = win::FromParam<InstanceSearch>(parameter);
  char text[512] = "";
  GetWindowTextA(window, text, sizeof text);
  if (std::string_view{text}.find(search->title) == std::string_view::npos) return TRUE;
  search->found = true;
  return FALSE;
}

// EnumWindows also returns FALSE when the callback ends it early, so the answer is taken from the
// search record and not from its result.
bool AnotherInstanceRunning(const std::string& title) {
  InstanceSearch search{title};
  EnumWindows(FindInstance, win::ToParam(&search));
  return search.found;
}

}  // namespace

CVFtpCApp& TheApp() { return *theApp; }

CVFtpCApp::CVFtpCApp() { theApp = this; }

CVFtpCApp::~CVFtpCApp() {
  // The template goes first, while TheApp still has an object to give to code that runs during its
  // teardown.
  template_.reset();
  theApp = nullptr;
}

// Null before the template is made, while it has no frame, and once the frame's window is gone;
// callers must check.
CMainFrame* CVFtpCApp::MainFrame() const {
  CMainFrame* frame = template_ ? template_->Frame() : nullptr;
  return frame && frame->Hwnd() ? frame : nullptr;
}

bool CVFtpCApp::CreateEngine(REFCLSID classId, REFIID iid, void** out) const {
  return ftp::CreateComObject(nlr::GetResourceInstance(), IDS_NOT_REGISTERED, IDS_NOT_REGISTERED_CAPTION, classId, iid,
                              out);
}

namespace {

// The cookie is kept in the sink because Unadvise needs it to end this same connection. False
// means that the engine offers no such events or refused the sink.
bool Advise(IFtpEngine* engine, CEngineEventSink& sink) {
  const auto points = com::Query<IConnectionPointContainer>(engine);
  com::Ptr<IConnectionPoint> point;
  if (!points || FAILED(points->FindConnectionPoint(__uuidof(IFtpEngineEvents), point.Put()))) return false;
  return SUCCEEDED(point->Advise(&sink, &sink.cookie));
}

// Accepts a null sink, which is what MakeEngine2 leaves when the second engine would not take one.
void Unadvise(IFtpEngine* engine, CEngineEventSink* sink) {
  const auto points = com::Query<IConnectionPointContainer>(engine);
  com::Ptr<IConnectionPoint> point;
  if (sink && points && SUCCEEDED(points->FindConnectionPoint(__uuidof(IFtpEngineEvents), point.Put())))
    point->Unadvise(std::exchange(sink->cookie, 0));
}

}  // namespace

bool CVFtpCApp::MakeEngine2() {
  if (engine2_) return true;
  if (!CreateEngine(kEngineClassId, __uuidof(IFtpEngine), engine2_.PutVoid())) return false;
  // Its output reaches the command window that uses it; without the sink the engine still works.
  sink2_ = com::Make<CEngineEventSink>(kSecondEngine);
  if (!Advise(engine2_.Get(), *sink2_)) sink2_.Reset();
  return true;
}

// False does not always mean failure: unregistering and printing from the command line also return
// it when their work is done.
bool CVFtpCApp::InitInstance(const std::vector<std::string>& words, int showCommand) {
  if (FAILED(OleInitialize(nullptr))) {
    MessageBoxA(nullptr, win::LoadText(win::ThisModule(), IDS_OLE_INIT_FAILED).c_str(), nullptr, MB_OK);
    return false;
  }
  // ExitInstance calls OleUninitialize only when this is set, so the two calls stay paired after a
  // failed start.
  oleStarted_ = true;
  // Looked for before this program has a main window, whose own title would match. The answer only
  // decides about the splash window.
  const bool anotherInstance = AnotherInstanceRunning(win::LoadText(win::ThisModule(), IDS_APP_TITLE));
  INITCOMMONCONTROLSEX controls{.dwSize = sizeof controls, .dwICC = ICC_WIN95_CLASSES | ICC_USEREX_CLASSES};
  InitCommonControlsEx(&controls);
  nlr::InitLanguageResources(win::ThisModule(), "vftpc_");
  SetRegistryKey(kRegistryKey, UiText(IDS_APP_TITLE));
  constexpr size_t kRecentFiles = 4;
  LoadStandardProfileSettings(kRecentFiles);
  BindReportEventForModule(win::ThisModule());
  char directory[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, directory);
  startupDirectory = directory;

  const ClientCommandLine line = ParseClientCommandLine(words);
  if (line.script) scriptFile = line.scriptFile;
  template_ = std::make_unique<DocumentTemplate>(
      DocumentTemplate::Resources{IDR_MAINFRAME, IDR_CONTAINER, IDR_EMBEDDED, IDR_IN_PLACE});
  // Handled before the engine is created, so unregistering works also where the engine cannot be
  // made.
  if (line.unregister) {
    // Nothing else runs: the program ends once its registration is gone.
    UnregisterDocumentServer(*template_);
    return false;
  }

  if (!CreateEngine(kEngineClassId, __uuidof(IFtpEngine), engine1_.PutVoid())) return false;
  sink_ = com::Make<CEngineEventSink>(kFirstEngine);
  // Unlike the second engine, the first is of no use here without its events.
  if (!Advise(engine1_.Get(), *sink_)) return false;
  const auto shell = Shell1();
  if (shell) shell->SetOption(EngineOption::ConnectOnDemand, 0);

  // The shell's requests to open documents are heard in every start, also one by a container.
  shellOpen_.Start([this](const std::string& file) { return OpenFromShell(file); });
  RegisterShellFileTypes(*template_);
  // Started by a container, the program makes its document, hidden, only when the container asks
  // for an item.
  const bool embedded = line.embedding || line.automation;
  startedEmbedded_ = embedded;
  // No window is made here; DocumentForContainer makes a hidden one later.
  if (embedded) return documentServer_.Register();
  RegisterDocumentServer(*template_);
  const bool printing = line.print != PrintCommand::None;
  if (!OpenNewDocument(printing ? SW_HIDE : showCommand)) return false;
  // A document printed from the command line ends the program.
  if (printing) {
    PrintFromCommandLine(line);
    return false;
  }
  CMainFrame* const frame = template_->Frame();

  if (line.log) frame->StartLog(line.logFile);
  if (line.mode == ConnectionMode::ConvertSettings) ConvertSettings(line.settingsFile);
  if (line.mode == ConnectionMode::Address) {
    startupConnection = line.site;
    addressForm = true;
  }
  if (line.mode == ConnectionMode::Plain && startupConnection.empty()) startupConnection = line.fileName;

  if (!line.script && !anotherInstance) {
    // Once up, the picture's window deletes itself.
    auto splash = std::make_unique<CSplashWindow>();
    if (splash->CreateSplash()) splash.release();
  }
  // Posted, so connecting starts from the message loop after this method has returned, with
  // `startupConnection` already settled.
  PostMessageA(frame->Hwnd(), WM_COMMAND, ID_CONNECT, 0);
  return true;
}

bool CVFtpCApp::OpenNewDocument(int showCommand) {
  if (!template_->OpenNewDocument(showCommand)) return false;
  CMainFrame* const frame = template_->Frame();
  SetMainWindow(frame->Hwnd());
  frame->SetTitleText(nullptr);
  if (const auto shell = Shell1()) shell->SetUiWindow(frame->Hwnd());
  return true;
}

CVFtpCDoc* CVFtpCApp::DocumentForContainer() {
  if (!template_->Document() && !OpenNewDocument(SW_HIDE)) return nullptr;
  return template_->Document();
}

void CVFtpCApp::UnlockApp() {
  // With two locks, the first call leaves 1 and does nothing; the second reaches 0 and quits, but
  // only if the main window has gone before.
  if (--appLocks_ == 0 && !MainWindow()) PostQuitMessage(0);
}

void CVFtpCApp::StopServing() {
  shellOpen_.Stop();
  documentServer_.Revoke();
}

void CVFtpCApp::OnLastEmbeddedItemGone() {
  const HWND main = MainWindow();
  if (startedEmbedded_ && main && !IsWindowVisible(main)) PostMessageA(main, WM_CLOSE, 0, 0);
}

// A document keeps nothing of its own but the name of the engine's site, which opening does not take
// up; so opening one brings the program to the user, and later saves go to the file.
bool CVFtpCApp::OpenFromShell(const std::string& file) const {
  const HWND main = MainWindow();
  if (!main || !document || !document->OpenDocument(file)) return false;
  // SW_SHOW would leave a minimised window minimised, so that case needs SW_RESTORE.
  ShowWindow(main, IsIconic(main) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(main);
  return true;
}

void CVFtpCApp::PrintFromCommandLine(const ClientCommandLine& line) const {
  if (!document->OpenDocument(line.fileName)) return;
  win::Dc printer = line.print == PrintCommand::PrintTo ? NamedPrinter(line.printer, line.driver, line.port)
                                                        : PrinterChoice::Current().Default();
  if (!printer || !PrintDocumentPage(*document, printer)) ShowMessage(MainWindow(), UiText(IDS_PRINT_FAILED));
}

// Lets the engine read the old settings, takes the result back as a site and saves it under a new
// name, which becomes the startup connection.
void CVFtpCApp::ConvertSettings(const std::string& file) {
  constexpr DWORD kConvertHelp = 1000;
  if (ShowMessage(MainWindow(), UiText(IDS_CONVERT_SETTINGS, {file}), MB_ICONQUESTION | MB_YESNO, kConvertHelp) !=
      IDYES)
    return;
  const auto shell = Shell1();
  if (!shell || shell->ConvertSettingsFile(file.c_str()) != S_OK) {
    ShowMessage(MainWindow(), UiText(IDS_CANNOT_CONVERT));
    return;
  }
  CFtpSite site;
  engine1_->GetSite(&site);
  CFtpString part;
  CFtpString{file}.GetFileNamePart(part);
  const std::string base = UiText(IDS_CONVERTED_FROM, {part.View()});
  std::string name = base;
  // If the base name X is taken, "X (2)" is tried, then "X (3)", so no existing site is
  // overwritten.
  for (int n = 2; SiteExists(name); ++n) name = base + " (" + std::to_string(n) + ")";
  site.name = name;
  site.SaveUnlessDefault();
  startupConnection = name;
}

// Each step checks what was really started, so this also fits an InitInstance that stopped early.
// Each sink is disconnected before its engine, so it hears nothing of that last disconnect.
int CVFtpCApp::ExitInstance() {
  if (engine1_) {
    Unadvise(engine1_.Get(), sink_.Get());
    sink_.Reset();
    if (HasState(engine1_.Get(), kStateConnected)) engine1_->Disconnect();
    engine1_.Reset();
  }
  if (engine2_) {
    Unadvise(engine2_.Get(), sink2_.Get());
    sink2_.Reset();
    if (HasState(engine2_.Get(), kStateConnected)) engine2_->Disconnect();
    engine2_.Reset();
  }
  StopServing();
  if (template_) template_->CloseDocument();
  nlr::FreeLanguageResources();
  if (oleStarted_) OleUninitialize();
  return 0;
}

// A message box runs its own message loop, so idle work can come back here while one is open; the
// busy flag turns that call away. The count is taken at the start: if two errors wait and a third
// arrives during the first box, two are shown and the third stays for a later idle.
void CVFtpCApp::ShowErrorQueue() {
  if (errorQueueBusy_) return;
  errorQueueBusy_ = true;
  for (size_t count = errorQueue_.size(); count > 0 && !errorQueue_.empty(); --count) {
    const std::string text = errorQueue_.front();
    errorQueue_.pop_front();
    if (MainWindow()) SetForegroundWindow(MainWindow());
    MessageBoxA(MainWindow(), text.c_str(), UiText(IDS_APP_TITLE).c_str(), MB_OK | MB_ICONERROR);
  }
  errorQueueBusy_ = false;
}

bool CVFtpCApp::OnIdle(int count) {
  // Its views gone with it, the frame lets its document go too.
  if (template_ && template_->FrameGone()) template_->CloseDocument();
  if (!errorQueueBusy_ && !errorQueue_.empty()) ShowErrorQueue();
  if (siteRefreshPending) {
    // Cleared before the refresh, so a request made during it is kept for the next idle.
    siteRefreshPending = false;
    if (CMainFrame* frame = MainFrame()) frame->RefreshSiteFolder();
  }
  return Application::OnIdle(count);
}

bool CVFtpCApp::OnCommand(UINT id) {
  if (id == ID_APP_ABOUT) {
    vFtpLLib_FtpAboutProperties(engine1_.Get());
    return true;
  }
  if (id == ID_FILE_PRINT_SETUP) {
    PrinterChoice::Current().Setup(MainWindow());
    return true;
  }
  if (id == ID_FILE_NEW) {
    if (document) document->OnNewDocument();
    return true;
  }
  return id == ID_FILE_OPEN;
}

bool CVFtpCApp::OnUpdateCommand(CommandUi& ui) {
  if (ui.Id() != ID_APP_ABOUT) return false;
  ui.Enable(!engineBusy);
  return true;
}

}  // namespace ftp
