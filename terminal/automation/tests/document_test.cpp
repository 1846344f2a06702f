#include <algorithm>
#include <cstdlib>

#include "base/com/registration.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/tests/dde_peers.h"
#include "terminal/resources/automation_ids.h"
#include "terminal/testing/terminal_test.h"
#include "testing/container/container.h"
#include "testing/tcp.h"

namespace terminal::automation {
namespace {

class DocumentTest : public TerminalTest {};

TEST_F(DocumentTest, AContainerShowsASessionDocumentInItsFrame) {
  // An ordinary start registers the class and the document type.
  Start().Process().Kill();
  const std::string document = WithSettings({{SettingId::StartupAction, StartupAction::NoConnect}});
  desktop_.Start("doc_container.exe", document);
  const Window frame = Desktop::WaitForWindow({.className = "SuiteTestContainer"});
  const Window terminal = frame.Child({.className = "ksWindow"});
  EXPECT_EQ(terminal.Parent(), frame);
  EXPECT_TRUE(terminal.Visible());

  // Wine keeps a menu to the process that made it, so the session's menus cannot join the container's menu bar
  // here; the container keeps its own.
  EXPECT_EQ(frame.Menu().front().path, "File/Exit");
  // The hint of a menu item of the session shows in the container's status bar as in the session's status line.
  constexpr UINT kFirstItemOfFileMenu = 22;
  const HWND session = reinterpret_cast<HWND>(terminal.Handle());
  const HMENU anyMenu = CreatePopupMenu();
  SendMessageA(session, WM_MENUSELECT, MAKEWPARAM(kFirstItemOfFileMenu, 0), reinterpret_cast<LPARAM>(anyMenu));
  const auto bars = frame.FindAll({.className = "msctls_statusbar32"});
  const auto own = std::ranges::find_if(bars, [&](const Window& bar) { return bar.Parent() == frame; });
  const auto sessions = std::ranges::find_if(bars, [&](const Window& bar) { return bar.Parent() == terminal; });
  ASSERT_TRUE(own != bars.end() && sessions != bars.end());
  // The container hears of it once its own call has returned.
  WaitFor([&] { return !own->Text().empty(); }, "the hint in the container");
  EXPECT_EQ(own->Text(), sessions->Text());
  SendMessageA(session, WM_EXITMENULOOP, 0, 0);
  WaitFor([&] { return own->Text().empty(); }, "the end of the hint");
  DestroyMenu(anyMenu);
  if (const char* shot = std::getenv("AUTOMATION_SCREENSHOT")) Desktop::Screenshot().SavePng(shot);
}

// The keyboard and the toolbars of the session float above the container. They go out of sight with the document's
// view and come back with it, the keyboard as far from its own place as the container's window lies from where the
// session's own window was: the place where the user put it, or where the session put it.
TEST_F(DocumentTest, FloatingPalettesGoAndComeWithTheView) {
  constexpr int kUserPlaced = (420 << 16) | 100;
  constexpr int kUnplaced = 0;
  for (const int place : {kUserPlaced, kUnplaced}) {
    SCOPED_TRACE(place);
    const std::string document = WithSettings({{SettingId::StartupAction, StartupAction::NoConnect},
                                               {SettingId::ShowTerminalKeyboard, 1},
                                               {SettingId::KeyboardWindowPosition, place}});
    testing::Rect own;
    testing::Rect ownKeyboard;
    {
      const TerminalProgram alone = Start(document);
      own = alone.Main().Frame();
      ownKeyboard = Desktop::WaitForWindow({.className = "KmpKeyboardWindow"}).Frame();
      alone.Process().Kill();
    }
    const testing::Program container = desktop_.Start("doc_container.exe", document);
    const Window frame = Desktop::WaitForWindow({.className = "SuiteTestContainer"});
    const Window terminal = frame.Child({.className = "ksWindow"});
    const Window keyboard = Desktop::WaitForWindow({.className = "KmpKeyboardWindow"});
    // The standard toolbar, docked in the session's own window, floats.
    const Window toolbar = Desktop::WaitForWindow({.className = "tbrk6xToolbar", .text = "Standard"});
    EXPECT_EQ(toolbar.Style() & WS_CHILD, 0u);
    const auto placed = [&] {
      const testing::Rect at = keyboard.Frame();
      return at.x == ownKeyboard.x + frame.Frame().x - own.x && at.y == ownKeyboard.y + frame.Frame().y - own.y;
    };
    EXPECT_TRUE(placed());
    if (const char* shot = std::getenv("AUTOMATION_SCREENSHOT")) Desktop::Screenshot().SavePng(shot);

    frame.Command(testing::container::kHideDocumentCommand);
    WaitFor([&] { return !terminal.Visible() && !keyboard.Visible() && !toolbar.Visible(); }, "the palettes to go");
    frame.Command(testing::container::kShowDocumentCommand);
    WaitFor([&] { return terminal.Visible() && keyboard.Visible() && toolbar.Visible(); }, "the palettes to return");
    EXPECT_TRUE(placed());

    // A container that moves while it does not show the document takes the floating toolbar along as well as the
    // keyboard.
    const testing::Rect toolbarAt = toolbar.Frame();
    const testing::Rect keyboardAt = keyboard.Frame();
    constexpr int kMovedX = 40;
    constexpr int kMovedY = -20;  // up: the keyboard stays clear of the bottom of the screen
    frame.Command(testing::container::kHideDocumentCommand);
    WaitFor([&] { return !terminal.Visible() && !toolbar.Visible(); }, "the palettes to go again");
    testing::Rect moved = frame.Frame();
    moved.x += kMovedX;
    moved.y += kMovedY;
    frame.Move(moved);
    frame.Command(testing::container::kShowDocumentCommand);
    WaitFor([&] { return terminal.Visible() && keyboard.Visible() && toolbar.Visible(); }, "the palettes to follow");
    EXPECT_TRUE(placed());
    EXPECT_EQ(keyboard.Frame().x, keyboardAt.x + kMovedX);
    EXPECT_EQ(keyboard.Frame().y, keyboardAt.y + kMovedY);
    EXPECT_EQ(toolbar.Frame().x, toolbarAt.x + kMovedX);
    EXPECT_EQ(toolbar.Frame().y, toolbarAt.y + kMovedY);

    // Shown in the container's frame, the session has taken the frame's size, and asks whether to keep it.
    frame.Close();
    EXPECT_NE(Desktop::AnswerMessageBox(testing::kIdNo).find("save the changes"), std::string::npos);
    terminal.WaitUntilGone();
    container.WaitForExit();
  }
}

// A container without a document site activates the document in place as an OLE object; the keyboard floats above
// it as above any other container.
TEST_F(DocumentTest, AnObjectContainerShowsTheSessionWithItsKeyboard) {
  Start().Process().Kill();
  const std::string document =
      WithSettings({{SettingId::StartupAction, StartupAction::NoConnect}, {SettingId::ShowTerminalKeyboard, 1}});
  const testing::Program container = desktop_.Start("doc_container.exe", "/object " + document);
  const Window frame = Desktop::WaitForWindow({.className = "SuiteTestContainer"});
  const Window terminal = frame.Child({.className = "ksWindow"});
  WaitFor([&] { return terminal.Visible(); }, "the session in the container");
  const Window keyboard = Desktop::WaitForWindow({.className = "KmpKeyboardWindow"});
  WaitFor([&] { return keyboard.Visible(); }, "the keyboard above the container");
  // The session has taken the frame's size, and asks whether to keep it.
  frame.Close();
  EXPECT_NE(Desktop::AnswerMessageBox(testing::kIdNo).find("save the changes"), std::string::npos);
  terminal.WaitUntilGone();
  container.WaitForExit();
}

// A session shown by a web browser listens to the browser's events; the test container plays the browser.
class BrowserTest : public DocumentTest {
 protected:
  // Shows a document as a browser that logs what it sees of the event sink.
  Window OpenInBrowser(std::string document = {}) {
    if (document.empty()) {
      Start().Process().Kill();
      document = WithSettings({{SettingId::StartupAction, StartupAction::NoConnect}});
    }
    browser_ =
        desktop_.Start("doc_container.exe", "/browser \"" + UserFolder().WindowsPath("browser.log") + "\" " + document);
    frame_ = Desktop::WaitForWindow({.className = "SuiteTestContainer"});
    return frame_.Child({.className = "ksWindow"});
  }
  bool Logged(const std::string& line) const {
    const auto log = UserFolder().Read("browser.log");
    return log && log->find(line + "\n") != std::string::npos;
  }
  void WaitForLog(const std::string& line) const {
    WaitFor([&] { return Logged(line); }, line);
  }

  // The session ends; shown in the browser's frame, it has taken the frame's size and asks whether to keep it.
  static void WaitForEnd(const Window& terminal) {
    EXPECT_NE(Desktop::AnswerMessageBox(testing::kIdNo).find("save the changes"), std::string::npos);
    terminal.WaitUntilGone();
  }

  testing::Program browser_;
  Window frame_;
};

TEST_F(BrowserTest, TheDocumentsSinkDescribesTheBrowsersEvents) {
  const Window terminal = OpenInBrowser();
  WaitForLog("advised");
  // The numbers of the browser's event interface.
  constexpr char kBadIndex[] = "0x8002000B";
  constexpr char kUnknownInterface[] = "0x80020001";
  for (const std::string line :
       {"type infos 1", "type info DWebBrowserEvents", "id of BeforeNavigate 100", "id of Quit 103"})
    EXPECT_TRUE(Logged(line)) << line;
  EXPECT_TRUE(Logged(std::string("type info 1 ") + kBadIndex));
  EXPECT_TRUE(Logged(std::string("names of another interface ") + kUnknownInterface));
  EXPECT_TRUE(Logged(std::string("call of another interface ") + kUnknownInterface));

  // When the browser quits, the session ends.
  frame_.Command(testing::container::kQuitBrowserCommand);
  WaitForLog("event 103 0x00000000");
  WaitForEnd(terminal);
  // It has ended its connection on its way out.
  EXPECT_TRUE(Logged("unadvised"));
}

// A browser that navigates away closes the document but keeps the session; coming back, it finds the same session.
TEST_F(BrowserTest, ABrowserThatComesBackFindsTheSameSession) {
  const Window terminal = OpenInBrowser();
  WaitForLog("advised");
  frame_.Command(testing::container::kLeaveDocumentCommand);
  WaitFor([&] { return !terminal.Visible(); }, "the document to close");
  // Its toolbar goes with it.
  EXPECT_TRUE(Desktop::FindAll({.className = "tbrk6xToolbar"}).empty());
  frame_.Command(testing::container::kReturnToDocumentCommand);
  WaitForLog("cancelled no");
  const Window back = frame_.Child({.className = "ksWindow"});
  EXPECT_EQ(back, terminal);
  WaitFor([&] { return back.Visible(); }, "the session in the browser again");
  Desktop::WaitForWindow({.className = "tbrk6xToolbar", .text = "Standard"});
  if (const char* shot = std::getenv("AUTOMATION_SCREENSHOT")) Desktop::Screenshot().SavePng(shot);
}

// A connected session may stay when the browser quits; it then has its own window with its toolbars docked again, and
// it outlives the browser.
TEST_F(BrowserTest, AConnectedSessionThatIsKeptOutlivesTheBrowser) {
  const testing::TcpListener listener;
  {
    const TerminalProgram saver = StartConnected(listener.Port());
    listener.Accept();
    saver.SaveAs("host.ksw");
    WaitFor([&] { return UserFolder().Has("host.ksw"); }, "the saved document");
    saver.Process().Kill();
  }
  const Window terminal = OpenInBrowser('"' + UserFolder().WindowsPath("host.ksw") + '"');
  testing::TcpConnection host = listener.Accept();
  WaitForLog("advised");
  frame_.Command(testing::container::kQuitBrowserCommand);
  const Window question = Desktop::WaitForWindow({testing::kDialogClass, "Kesta"});
  question.Child({.className = "Button", .text = "Keep Session"}).Click();
  question.WaitUntilGone();
  WaitFor([&] { return terminal.Visible() && terminal.Parent() != frame_; }, "the session in a window of its own");
  EXPECT_NE(terminal.Child({.className = "tbrk6xToolbar", .text = "Standard"}).Style() & WS_CHILD, 0u);

  frame_.Close();
  browser_.WaitForExit();
  // Whatever the browser's end asked of the session has been taken once the session answers a client.
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "System"));
  EXPECT_TRUE(client.Request("Topics"));
  EXPECT_FALSE(Desktop::MessageBoxText());
  EXPECT_TRUE(terminal.Visible());
  EXPECT_FALSE(host.WaitForClose(std::chrono::milliseconds{500}));
}

TEST_F(BrowserTest, TheSessionEndsWhenTheBrowserLetsGoOfIt) {
  const Window terminal = OpenInBrowser();
  WaitForLog("advised");
  frame_.Command(testing::container::kDropEventSinksCommand);
  WaitForLog("dropped 1");
  WaitForEnd(terminal);
}

// Started for a container, the session connects once the container has shown it; without a host it asks for one.
TEST_F(DocumentTest, AShownDocumentConnectsAsASessionDoesAtItsStart) {
  Start().Process().Kill();
  desktop_.Start("doc_container.exe", WithSettings({{SettingId::StartupAction, StartupAction::Config}}));
  const Window frame = Desktop::WaitForWindow({.className = "SuiteTestContainer"});
  const Window setup = Desktop::WaitForDialog("Connection Setup");
  setup.Child({.text = "Cancel"}).Click();
  setup.WaitUntilGone();
  EXPECT_TRUE(frame.Child({.className = "ksWindow"}).Visible());
}

// When the container closes a document whose session is still connected, the user may keep the session.
TEST_F(DocumentTest, AConnectedSessionOutlivesItsClosedDocumentWhenKept) {
  const testing::TcpListener listener;
  {
    // A document that leads to the listener, which the session shown in the container connects to.
    const TerminalProgram saver = StartConnected(listener.Port());
    listener.Accept();
    saver.SaveAs("host.ksw");
    // The document is written once the dialog has gone.
    WaitFor([&] { return UserFolder().Has("host.ksw"); }, "the saved document");
    saver.Process().Kill();
  }
  desktop_.Start("doc_container.exe", '"' + UserFolder().WindowsPath("host.ksw") + '"');
  const Window frame = Desktop::WaitForWindow({.className = "SuiteTestContainer"});
  const Window terminal = frame.Child({.className = "ksWindow"});
  testing::TcpConnection host = listener.Accept();
  constexpr WPARAM kContainerExit = 100;
  PostMessageA(reinterpret_cast<HWND>(frame.Handle()), WM_COMMAND, kContainerExit, 0);
  const Window question = Desktop::WaitForWindow({testing::kDialogClass, "Kesta"});
  question.Child({.className = "Button", .text = "Keep Session"}).Click();
  question.WaitUntilGone();
  WaitFor([&] { return terminal.Visible() && terminal.Parent() != frame; }, "the session in a window of its own");
  EXPECT_FALSE(host.WaitForClose(std::chrono::milliseconds{500}));
}

TEST_F(DocumentTest, TheContainerOpensTheDocumentsProperties) {
  Start().Process().Kill();
  const std::string document = WithSettings({{SettingId::StartupAction, StartupAction::NoConnect}});
  desktop_.Start("doc_container.exe", document);
  const Window frame = Desktop::WaitForWindow({.className = "SuiteTestContainer"});
  frame.Child({.className = "ksWindow"});
  frame.Command(testing::container::kDocumentPropertiesCommand);
  const Window properties = Desktop::WaitForDialog("Settings File Properties");
  properties.Command(testing::kIdCancel);
  properties.WaitUntilGone();
}

// A settings file from the browser's cache is loaded only when the user agrees.
TEST_F(DocumentTest, TheUserDecidesWhetherADownloadedDocumentIsLoaded) {
  Start().Process().Kill();
  const std::string document = WithSettings({{SettingId::StartupAction, StartupAction::NoConnect}});
  constexpr char kCacheKey[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache\\Paths";
  // The document's name comes quoted, as a command line takes it.
  const std::string folder = document.substr(document.starts_with('"'), document.find_last_of('\\'));
  Desktop::WriteRegistry(kCacheKey, "Directory", folder);
  desktop_.Start("doc_container.exe", document);
  const Window question = Desktop::WaitForDialog("Settings File from the Web");
  Desktop::WriteRegistry(kCacheKey, "Directory", "");
  question.Item(IDC_WEB_SECURITY_SKIP).Click();
  question.Command(testing::kIdOk);
  question.WaitUntilGone();
  // The session is shown all the same, with the settings it had.
  const Window frame = Desktop::WaitForWindow({.className = "SuiteTestContainer"});
  EXPECT_TRUE(frame.Child({.className = "ksWindow"}).Visible());
}

// The selected text, dragged onto the display, goes to the host as a paste would.
TEST_F(DocumentTest, SelectedTextIsDraggedOut) {
  auto [terminal, host] = StartWithHost();
  const Window display = terminal.Display();
  terminal.Main().Activate();
  host.Send("hello world\r\n\033[5n");
  host.ReceiveUntil("0n");
  // Cells of 80 by 24 inside a margin of two pixels.
  const auto cell = [&](int row, int column) {
    const testing::Rect area = display.ClientArea();
    const int width = area.width / 80;
    const int height = area.height / 24;
    return display.ToScreen({2 + column * width + width / 2, 2 + row * height + height / 2});
  };
  Desktop::DoubleClick(cell(0, 7));
  WaitFor(
      [&] {
        terminal.Run(CommandId::EditCopy);
        return Desktop::Clipboard() == "world";
      },
      "the word to be selected");
  Desktop::Drag(cell(0, 8), cell(10, 30));
  EXPECT_TRUE(host.ReceiveUntil("world").ends_with("world"));
}

}  // namespace
}  // namespace terminal::automation
