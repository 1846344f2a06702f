// The settings dialog, worked as a user would: a change reaches the running server, and the store keeps it.
#include <gtest/gtest.h>

#include "base/byte_writer.h"
#include "base/text.h"
#include "testing/pdf_printer.h"
#include "xserver/desktop/tests/on_the_desktop.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr int kPageList = 20101;
// The input control of field n has the id 20200 + 2n + 1, so field 0 is 20201 and field 3 is
// 20207. The tests count a page's fields in this way; a field inserted on a page shifts the
// numbers of those after it.
constexpr int kFirstField = 20200;
constexpr char kTitle[] = "Vantorel X Settings";
constexpr int kApply = 20103;

// The control of a page's field, counted from 0.
int FieldControl(int field) { return kFirstField + 2 * field + 1; }

// Opens the dialog of the running server by a second start of the program with -fs, which ends
// with 1 as a second start does. The dialog is then found by its title alone, so a test that opens
// it twice waits until the earlier one is gone. It stays open on return, with the page of that
// name selected.
Window OpenSettings(const XServer& server, const std::string& page) {
  EXPECT_EQ(server.TheDesktop().Start("ZT.exe", "-fs").WaitForExit(), 1);
  const Window dialog = Desktop::WaitForDialog(kTitle);
  dialog.Item(kPageList).Select(page);
  return dialog;
}

// No client is connected here, so the reset comes without the notice and the question that the
// tests with a client have to answer.
TEST(SettingsDialog, AChangeThatNeedsAResetResetsTheServerAndIsKept) {
  const XServer server;
  const Window dialog = OpenSettings(server, "Screen");
  dialog.Item(FieldControl(2)).SetText("300");
  dialog.Item(FieldControl(3)).SetText("200");
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  // The reset may still be under way when the dialog has gone, so xdpyinfo is run again until it
  // reports the new size. A run that fails in between has no such text in its output and counts as
  // not yet.
  WaitFor([&] { return server.Run("xdpyinfo").output.find("(300x200 millimeters)") != std::string::npos; },
          "the reset with the new size");
  EXPECT_EQ(XServer::Stored(static_cast<int>(Setting::ScreenWidthMm)), "300");
}

TEST(SettingsDialog, AChangeTakenAtOnceNeedsNoReset) {
  const XServer server;
  // The client connects before the change, as a witness: a reset closes the connections of the
  // clients, so a Sync that still succeeds afterwards shows that none took place.
  XClient client = server.Connect();
  const Window dialog = OpenSettings(server, "Mouse");
  dialog.Item(FieldControl(1)).SetText("400");
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  WaitFor([] { return XServer::Stored(static_cast<int>(Setting::Emulate3Timeout)) == "400"; });
  EXPECT_TRUE(client.Sync());  // no reset closed it
  EXPECT_FALSE(Desktop::MessageBoxText());
}

TEST(SettingsDialog, WithClientsTheResetIsToldAndAsked) {
  const XServer server;
  XClient client = server.Connect();
  const Window dialog = OpenSettings(server, "Host access");
  dialog.Item(FieldControl(1)).SetText("%USERS_PATH%\\hosts.txt");
  dialog.Item(kIdOk).Click();
  // Two boxes come in a fixed order: first the notice that names what waits for the reset, then
  // the question whether to reset now. The answer No keeps the client's connection alive, which
  // the last line checks.
  const std::string notice = Desktop::AnswerMessageBox(kXOk);
  EXPECT_NE(notice.find("the list of hosts that may connect"), std::string::npos) << notice;
  EXPECT_NE(Desktop::AnswerMessageBox(kXNo).find("Do you want to reset the server?"), std::string::npos);
  EXPECT_TRUE(client.Sync());
}

// Save-unders are in use only while backing store is; a change to the value in use needs no reset.
TEST(SettingsDialog, SaveUndersNeedAResetOnlyWhenTheValueInUseChanges) {
  constexpr int kSaveUndersField = 4;
  const struct {
    int backingStore;
    bool before;
    // Whether the notice and the question are expected. With backing store 0 the save-unders are
    // out of use before and after the switch, so {0, true} changes nothing that is in use; with 1
    // the switch counts in both directions.
    bool reset;
  } cases[] = {{0, true, false}, {1, true, true}, {1, false, true}};
  for (const auto& each : cases) {
    // Gives each case a number of its own in a failure's output: 1, 3 and 2, in the order of the
    // table.
    SCOPED_TRACE(each.backingStore * 2 + each.before);
    const XServer server{
        {.numbers = {{Setting::BackingStoreMode, each.backingStore}, {Setting::SaveUnders, each.before ? 1 : 0}}}};
    XClient client = server.Connect();
    const Window dialog = OpenSettings(server, "Server");
    dialog.Item(FieldControl(kSaveUndersField)).SetChecked(!each.before);
    dialog.Item(kIdOk).Click();
    if (each.reset) {
      EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find("the save-unders"), std::string::npos);
      EXPECT_NE(Desktop::AnswerMessageBox(kXNo).find("Do you want to reset the server?"), std::string::npos);
    }
    // The boxes have to be answered before this wait, since the dialog goes away after them. In
    // the case without a reset, a box that came up unexpectedly would be found by the next check.
    dialog.WaitUntilGone();
    EXPECT_FALSE(Desktop::MessageBoxText());
    EXPECT_TRUE(client.Sync());
  }
}

// The refused reset is still wanted: the next close of the dialog asks for it again.
TEST(SettingsDialog, ARefusedResetIsAskedForAgainAtTheNextClose) {
  const XServer server;
  XClient client = server.Connect();
  const Window dialog = OpenSettings(server, "Host access");
  dialog.Item(FieldControl(1)).SetText("%USERS_PATH%\\hosts.txt");
  dialog.Item(kIdOk).Click();
  Desktop::AnswerMessageBox(kXOk);
  Desktop::AnswerMessageBox(kXNo);
  dialog.WaitUntilGone();
  // Another page is opened and nothing on it is changed, so the question can stem from the refused
  // reset alone. It is the first box to appear this time: the notice is not repeated.
  const Window again = OpenSettings(server, "Mouse");
  again.Item(kIdOk).Click();
  EXPECT_NE(Desktop::AnswerMessageBox(kXNo).find("Do you want to reset the server?"), std::string::npos);
  EXPECT_TRUE(client.Sync());
}

// The window mode and the frames in the task bar are read as the screen is made; the window manager's page knows them.
TEST(SettingsDialog, TheWindowManagerPageNotesTheWindowModeForTheReset) {
  const XServer server;
  XClient client = server.Connect();
  const Window dialog = OpenSettings(server, "Window manager");
  dialog.Item(FieldControl(2)).Select("Screen window");
  dialog.Item(FieldControl(3)).SetChecked(false);
  dialog.Item(kIdOk).Click();
  // Both changes are gathered into one notice, followed by one question. A box for each change
  // would leave the second text out of this notice and fail the test.
  const std::string notice = Desktop::AnswerMessageBox(kXOk);
  EXPECT_NE(notice.find("the window mode"), std::string::npos) << notice;
  EXPECT_NE(notice.find("whether framed windows are shown in the task bar"), std::string::npos) << notice;
  EXPECT_NE(Desktop::AnswerMessageBox(kXNo).find("Do you want to reset the server?"), std::string::npos);
  EXPECT_TRUE(client.Sync());
}

TEST(SettingsDialog, ReadingTheHostListAgainWaitsForTheReset) {
  constexpr int kReadHostList = 12005;
  const XServer server;
  XClient client = server.Connect();
  const Window dialog = OpenSettings(server, "Host access");
  // The button changes no field, yet reading the list counts as a change that waits for the reset:
  // OK brings the same notice and question as an edited setting.
  dialog.Item(kReadHostList).Click();
  dialog.Item(kIdOk).Click();
  const std::string notice = Desktop::AnswerMessageBox(kXOk);
  EXPECT_NE(notice.find("the hosts read from the host list file"), std::string::npos) << notice;
  EXPECT_NE(Desktop::AnswerMessageBox(kXNo).find("Do you want to reset the server?"), std::string::npos);
  EXPECT_TRUE(client.Sync());
}

TEST(SettingsDialog, HelpSaysPlainlyThatItsFileIsMissing) {
  constexpr int kHelp = 1501;
  const XServer server{{.strings = {{StringSetting::HelpFile, "C:\\nowhere\\ZT.HLP"}}}};
  const Window dialog = OpenSettings(server, "Mouse");
  dialog.Item(kHelp).Click();
  // This box is answered with kIdOk, where the server's numbered messages take kXOk. The text
  // carries the configured path in full, so the user can see which file was looked for.
  EXPECT_EQ(Desktop::AnswerMessageBox(kIdOk), "The help file C:\\nowhere\\ZT.HLP is missing, so no help can be shown.");
}

TEST(SettingsDialog, AValueOutOfRangeIsNotStored) {
  const XServer server;
  const Window dialog = OpenSettings(server, "Drawing");
  dialog.Item(FieldControl(7)).SetText("95");  // the threshold runs from 10 to 90
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  // The refused 95 is neither stored nor brought down to 90: the setting has no stored value at
  // all, as before. The dialog closes on OK all the same.
  EXPECT_FALSE(XServer::Stored(static_cast<int>(Setting::FreeGdiThreshold)));
}

TEST(SettingsDialog, AChangeThatNeedsARestartStartsTheServerAgain) {
  const XServer server;
  const Window dialog = OpenSettings(server, "Network");
  // The new spelling makes the setting differ from the old one, which calls for the restart, while
  // the address stays one at which the test can reach the new server.
  dialog.Item(FieldControl(3)).SetText("127.0.0.001");  // the same address, written otherwise
  dialog.Item(kIdOk).Click();
  EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find("the local TCP/IP address"), std::string::npos);
  // Without clients, and without setting 1044, the server ends without asking.
  server.Process().WaitForExit();
  // The old process has ended by now. Without that wait the connection could reach the old server,
  // and the test would pass although no new one had started.
  WaitFor([&] { return TcpConnection::TryConnect(server.Port()).has_value(); }, "the new server");
}

// The network page acts on its transports alone: a new display number is stored for the next start and noted nowhere.
TEST(SettingsDialog, ANewDisplayNumberWaitsForTheNextStart) {
  constexpr int kFirstDisplayPort = 6000;
  const XServer server;
  XClient client = server.Connect();
  // X display n listens on TCP port 6000 + n, so a free port 6012 would give display 12.
  const int newDisplay = FreePort() - kFirstDisplayPort;
  const Window dialog = OpenSettings(server, "Network");
  dialog.Item(FieldControl(0)).SetText(std::to_string(newDisplay));
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  WaitFor([&] { return XServer::Stored(static_cast<int>(Setting::DisplayNumber)) == std::to_string(newDisplay); });
  // The client still answers and no box is open: the running server keeps its old number, and the
  // user is told of neither a reset nor a restart.
  EXPECT_TRUE(client.Sync());
  EXPECT_FALSE(Desktop::MessageBoxText());
}

TEST(SettingsDialog, TheResourcesPageLoadsShowsAndRemovesTheDatabase) {
  constexpr int kFileName = 32405, kLoad = 32406, kView = 32409, kRemove = 32410, kList = 32426;
  // The condition shows that the file goes through the preprocessor before it is loaded: its #if
  // and #endif lines do not appear in the list, and the xterm line between them does, as the
  // screen is wider than 1.
  XServer server{{.files = {{"site.xrdb", "*background:\tgrey\n#if WIDTH > 1\nxterm*font: fixed\n#endif\n"}}}};
  const Window dialog = OpenSettings(server, "Resources");
  dialog.Item(kFileName).SetText(server.UserDirectory().WindowsPath("site.xrdb"));
  dialog.Item(kLoad).Click();
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk), "The resources have been loaded. (ZT5208)");
  // The values line up at column 16 whatever the length of the name: "*background:" has 12
  // characters and gets four spaces, "xterm*font:" has 11 and gets five.
  EXPECT_EQ(dialog.Item(kList).Items(), (std::vector<std::string>{"*background:    grey", "xterm*font:     fixed"}));

  dialog.Item(kView).Click();
  const Window viewer = Desktop::WaitForDialog("Resources of the Vantorel X Server");
  EXPECT_EQ(viewer.Item(kList).Items().size(), 2u);
  viewer.Close();
  viewer.WaitUntilGone();

  dialog.Item(kRemove).Click();
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk), "The resources have been removed. (ZT5209)");
  EXPECT_TRUE(dialog.Item(kList).Items().empty());
  // With the database gone, the same button gives a message in place of an empty viewer.
  dialog.Item(kView).Click();
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk), "The server has no resources. (ZT5213)");
}

// Switched on, the clipboard's text is in the main selection at once; switched off, the server gives it up.
TEST(SettingsDialog, TakingInTheClipboardStartsAndStopsAtOnce) {
  constexpr int kImportField = 0;
  const XServer server{{.numbers = {{Setting::ImportClipboard, 0}}}};
  Desktop::SetClipboard("from windows");
  EXPECT_NE(server.Run("xclip -o").output, "from windows");
  // The order matters: the second pass switches off what the first switched on, and so checks that
  // the server gives the selection up. xclip is run once after each close, without polling, so the
  // change has to be in force by the time the dialog is gone.
  for (const bool on : {true, false}) {
    const Window dialog = OpenSettings(server, "Clipboard");
    dialog.Item(FieldControl(kImportField)).SetChecked(on);
    dialog.Item(kIdOk).Click();
    dialog.WaitUntilGone();
    EXPECT_EQ(server.Run("xclip -o").output == "from windows", on);
  }
  EXPECT_FALSE(Desktop::MessageBoxText());
}

constexpr int kCloseClipboardManager = 8008;

// The question names the other manager; only the client that owns the selection is closed, and only on yes.
TEST(SettingsDialog, AnotherClipboardManagerIsClosedWhenTheUserAgrees) {
  const XServer server{{.numbers = {{Setting::ImportClipboard, 0}}}};
  const XClient manager = server.Connect();
  // A selection is owned through a window, so the client needs one, however small; it is not
  // shown.
  const xcb_window_t window = manager.CreateWindow(manager.Root(), {0, 0, 1, 1});
  manager.Check(xcb_set_selection_owner_checked(manager, window, manager.Atom("CLIPBOARD_MANAGER"), XCB_CURRENT_TIME));
  const XClient bystander = server.Connect();
  // No comes first, because Yes ends the manager and leaves nothing to ask about. After No the
  // manager must still answer.
  for (const int answer : {kXNo, kXYes}) {
    const Window dialog = OpenSettings(server, "Clipboard");
    dialog.Item(kCloseClipboardManager).Click();
    EXPECT_EQ(Desktop::AnswerMessageBox(answer),
              "Another clipboard manager runs as an X client. Do you want to close it?");
    // Cancel is enough after either answer: the manager is closed by the button and the question,
    // not by storing the page.
    dialog.Item(kIdCancel).Click();
    dialog.WaitUntilGone();
    if (answer == kXNo) EXPECT_TRUE(manager.Sync());
  }
  // Sync fails once the server has closed the connection, which may happen a little after the
  // answer. The bystander's Sync below shows that this was no reset, which would have closed both.
  WaitFor([&] { return !manager.Sync(); }, "the clipboard manager to be closed");
  EXPECT_TRUE(bystander.Sync());
}

// Taking in the Windows clipboard makes the server's own client hold the selection, and that one stays.
TEST(SettingsDialog, TheServerKeepsTheClipboardManagerSelectionOfItsOwn) {
  constexpr int kImportField = 0;
  const XServer server{{.numbers = {{Setting::ImportClipboard, 0}}}};
  const XClient client = server.Connect();
  const Window dialog = OpenSettings(server, "Clipboard");
  dialog.Item(FieldControl(kImportField)).SetChecked(true);
  // Apply puts the change in force and leaves the dialog open, so the button can be pressed while
  // the server holds the selection itself. OK would have closed the dialog first.
  dialog.Item(kApply).Click();
  dialog.Item(kCloseClipboardManager).Click();
  dialog.Item(kIdCancel).Click();
  dialog.WaitUntilGone();
  EXPECT_FALSE(Desktop::MessageBoxText());
  EXPECT_TRUE(client.Sync());
  const auto owner =
      client.Reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(client, client.Atom("CLIPBOARD_MANAGER")));
  ASSERT_TRUE(owner);
  // The server's own client owns the selection through the root window. This also shows that the
  // button did not make it let go.
  EXPECT_EQ(owner->owner, client.Root());
}

// The printer chosen in the set-up dialog is stored with the page, and the server takes over its set-up.
TEST(SettingsDialog, ThePrinterSetUpFillsThePrinterFields) {
  constexpr int kPrinterSetUp = 18004;
  // The set-up dialog needs a printer to offer, and the test accepts it with OK as it stands.
  EnsurePdfQueue();
  const XServer server;
  constexpr int kDeviceField = 2;
  constexpr int kPortField = 3;
  const Window dialog = OpenSettings(server, "Printing");
  // Text that fits no printer is put in both fields first. Were the set-up not to fill them, these
  // words would be stored and the checks of the queue and the port would fail.
  dialog.Item(FieldControl(kDeviceField)).SetText("elsewhere");
  dialog.Item(FieldControl(kPortField)).SetText("elsewhere:");
  dialog.Item(kPrinterSetUp).Click();
  const Window setUp = Desktop::WaitForDialog("Print Setup");
  setUp.Item(kIdOk).Click();
  setUp.WaitUntilGone();
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  const std::optional<std::string> device = XServer::Stored(2066);
  ASSERT_TRUE(device && !device->empty());
  // lpstat ends with 0 when CUPS knows the queue, so the stored name is that of a real printer. It
  // is quoted because it becomes part of a shell command.
  EXPECT_EQ(RunCommand("lpstat -v " + ShellQuote(*device)).status, 0) << *device;
  EXPECT_EQ(XServer::Stored(2068), "CUPS:" + *device);
  EXPECT_FALSE(Desktop::MessageBoxText());
}

// The viewer's list takes what the window gains, and the viewer comes back where and as large as it was left.
TEST(SettingsDialog, TheResourceViewerGrowsAndReopensWhereItWasLeft) {
  constexpr int kFileName = 32405, kLoad = 32406, kView = 32409, kList = 32426, kClose = 32427;
  constexpr char kViewerTitle[] = "Resources of the Vantorel X Server";
  constexpr int kGrowth = 120;
  XServer server{{.files = {{"site.xrdb", "*background:\tgrey\n"}}}};
  const Window dialog = OpenSettings(server, "Resources");
  dialog.Item(kFileName).SetText(server.UserDirectory().WindowsPath("site.xrdb"));
  dialog.Item(kLoad).Click();
  Desktop::AnswerMessageBox(kXOk);

  dialog.Item(kView).Click();
  const Window viewer = Desktop::WaitForDialog(kViewerTitle);
  const Rect first = viewer.Frame();
  const Rect list = viewer.Item(kList).Frame();
  const Rect close = viewer.Item(kClose).Frame();
  // Position and size both change, so that reopening can be checked for both: half as far from the
  // screen's corner, and 120 larger in each direction.
  const Rect moved{first.x / 2, first.y / 2, first.width + kGrowth, first.height + kGrowth};
  viewer.Move(moved);
  // The controls are laid out again after the move, so the test waits for the list before it reads
  // the other frames. The list takes the whole 120 in width and in height.
  WaitFor([&] { return viewer.Item(kList).Frame().width == list.width + kGrowth; }, "the list grown with the viewer");
  EXPECT_EQ(viewer.Item(kList).Frame().height, list.height + kGrowth);
  const Rect closeMoved = viewer.Item(kClose).Frame();
  // Distances are taken from the viewer's own corner, as the viewer has moved too. The button
  // keeps its place across the middle, so it shifts by half the growth, 60, to the right, and by
  // the full 120 down with the lower edge.
  EXPECT_EQ(closeMoved.x - moved.x, close.x - first.x + kGrowth / 2);
  EXPECT_EQ(closeMoved.y - moved.y, close.y - first.y + kGrowth);
  viewer.Item(kClose).Click();
  viewer.WaitUntilGone();
  // The placement is stored as left, top, right and bottom, not as a size: a viewer at x 100 that
  // is 520 wide is kept with 620 as its third number.
  EXPECT_EQ(XServer::Stored(static_cast<int>(StringSetting::ResourceViewerPlacement)),
            base::Format("%d %d %d %d", moved.x, moved.y, moved.x + moved.width, moved.y + moved.height));

  dialog.Item(kView).Click();
  const Window again = Desktop::WaitForDialog(kViewerTitle);
  EXPECT_EQ(again.Frame(), moved);
  EXPECT_EQ(again.Item(kList).Frame().width, list.width + kGrowth);
}

// The viewer saves the database as a text file of the system, one line a resource, which loads again as it was.
TEST(SettingsDialog, TheResourceViewerSavesTheDatabase) {
  constexpr int kFileName = 32405, kLoad = 32406, kView = 32409, kSave = 32429, kSavedName = 1148;
  // One line has a space after the colon and the other a tab. Both are saved with a tab, so the
  // file shows the form in which the server holds the resources, not a copy of what was loaded.
  XServer server{{.files = {{"site.xrdb", "*background: grey\nxterm*font:\tfixed\n"}}}};
  const Window dialog = OpenSettings(server, "Resources");
  dialog.Item(kFileName).SetText(server.UserDirectory().WindowsPath("site.xrdb"));
  dialog.Item(kLoad).Click();
  Desktop::AnswerMessageBox(kXOk);
  dialog.Item(kView).Click();
  const Window viewer = Desktop::WaitForDialog("Resources of the Vantorel X Server");
  viewer.Item(kSave).Click();
  const Window save = Desktop::WaitForDialog("Save the Resources");
  // The suggested name is accepted unchanged, which is why the saved file is looked for under it
  // in the user directory.
  EXPECT_EQ(save.Child({.className = "Edit", .id = kSavedName}).Text(), "xrdb.sav");
  // Its file list has the id of OK too.
  save.Child({.className = "Button", .id = kIdOk}).Click();
  save.WaitUntilGone();
  // The file is written after the dialog has gone.
  const std::string expected = "*background:\tgrey\r\nxterm*font:\tfixed\r\n";
  WaitFor([&] { return server.UserDirectory().Read("xrdb.sav") == expected; }, "the saved resources");
  EXPECT_FALSE(Desktop::MessageBoxText());
}

// A file of that name is replaced only when the user agrees.
TEST(SettingsDialog, SavingOverAnEarlierFileAsksFirst) {
  constexpr int kFileName = 32405, kLoad = 32406, kView = 32409, kSave = 32429;
  XServer server{{.files = {{"site.xrdb", "*background: grey\n"}, {"xrdb.sav", "earlier\n"}}}};
  const Window dialog = OpenSettings(server, "Resources");
  dialog.Item(kFileName).SetText(server.UserDirectory().WindowsPath("site.xrdb"));
  dialog.Item(kLoad).Click();
  Desktop::AnswerMessageBox(kXOk);
  dialog.Item(kView).Click();
  const Window viewer = Desktop::WaitForDialog("Resources of the Vantorel X Server");
  viewer.Item(kSave).Click();
  const Window save = Desktop::WaitForDialog("Save the Resources");
  save.Child({.className = "Button", .id = kIdOk}).Click();
  const std::string question = Desktop::AnswerMessageBox(kIdNo);
  EXPECT_NE(question.find("replace"), std::string::npos) << question;
  // After No the save dialog is still open and has to be cancelled by itself. The earlier file
  // must then be untouched, not emptied.
  save.Child({.className = "Button", .id = kIdCancel}).Click();
  save.WaitUntilGone();
  EXPECT_EQ(server.UserDirectory().Read("xrdb.sav"), "earlier\n");
}

// Gives the line of a key code from the table that xmodmap prints, such as "keycode  16 =
// BackSpace Delete ...", without its line end. The number is padded to three places, as xmodmap
// does it, so 16 is searched for with two spaces before it. The result is empty when there is no
// such line, which makes a find in it fail and a polling test try again.
std::string KeyRow(const XServer& server, int keyCode) {
  const std::string table = server.Run("xmodmap -pke").output;
  const std::string start = base::Format("keycode %3d =", keyCode);
  const size_t at = table.find(start);
  return at == std::string::npos ? "" : table.substr(at, table.find('\n', at) - at);
}

TEST(SettingsDialog, TheKeyboardPageSwitchesTheLayerAndBackSpaceWhileClientsRun) {
  // The server's key codes are the Windows virtual key codes plus 8: BackSpace is 8 and so 16
  // here, and the letter A is 65 and so 73 in the tests below.
  constexpr int kBackSpaceKeyCode = 16;
  constexpr int kKeyLayer = 3, kBackSpaceGivesDelete = 5;
  const XServer server;
  XClient client = server.Connect();
  const std::string before = KeyRow(server, kBackSpaceKeyCode);
  // The starting order is asserted first; otherwise the exchange waited for below could have been
  // there from the beginning.
  ASSERT_NE(before.find("= BackSpace Delete"), std::string::npos) << before;

  const Window dialog = OpenSettings(server, "Keyboard");
  dialog.Item(FieldControl(kKeyLayer)).Select("Layer 1 (DECwindows)");
  dialog.Item(FieldControl(kBackSpaceGivesDelete)).SetChecked(true);
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  WaitFor([&] { return KeyRow(server, kBackSpaceKeyCode).find("= Delete BackSpace") != std::string::npos; },
          "BackSpace and Delete exchanged");
  EXPECT_NE(server.Run("xdpyinfo").output.find("DECWINDOWS compatibility. Vantorel"), std::string::npos);
  EXPECT_TRUE(client.Sync());  // taken without a reset
  EXPECT_EQ(XServer::Stored(static_cast<int>(Setting::KeyboardLayer)), "1");
}

// The code set chosen for clipboard text converts the next text that comes from Windows: Shift-JIS "a" in hiragana
// becomes its EUC-JP bytes. The page shows the choice again when it is opened again.
TEST(SettingsDialog, TheClipboardCodeSetIsChosenOnTheInputMethodPage) {
  constexpr int kCodeSetField = 1;
  OnTheDesktop x;
  const Window dialog = OpenSettings(x.server, "Input method");
  dialog.Item(FieldControl(kCodeSetField)).Select("EUC-JP");
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  // The store keeps numbers as decimal text, so 0x8E80 is compared as "36480".
  EXPECT_EQ(XServer::Stored(static_cast<int>(Setting::ClipboardCodeSet)), std::to_string(0x8E80));

  const TopLevel window = x.Show(x.Prepare("Pastes"));
  // The other program is in front while the clipboard is set, so that activating the X window
  // afterwards is a change of focus at which the server takes the text in.
  x.ShowOtherProgram();
  Desktop::SetClipboard("\x82\xA0");
  window.native.Activate();
  const auto owner = [&] {
    return x.client.Reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(x.client, XCB_ATOM_PRIMARY))->owner;
  };
  // The request below must not be sent earlier: until the server owns PRIMARY, the conversion
  // would go to another owner or be refused, and the notification would carry no property.
  WaitFor([&] { return owner() == x.client.Root(); }, "the server to own the selection");
  xcb_convert_selection(x.client, window.id, XCB_ATOM_PRIMARY, x.client.Atom("TEXT"), XCB_ATOM_CUT_BUFFER1,
                        XCB_CURRENT_TIME);
  EXPECT_NE(x.client.WaitForEvent<xcb_selection_notify_event_t>(XCB_SELECTION_NOTIFY).property, XCB_NONE);
  EXPECT_EQ(x.client.Property(window.id, XCB_ATOM_CUT_BUFFER1), "\xA4\xA2");

  const Window again = OpenSettings(x.server, "Input method");
  EXPECT_EQ(again.Item(FieldControl(kCodeSetField)).Text(), "EUC-JP");
}

// The shipped keyboard map with a second key layer on the keys A and C, two symbols a key.
std::string MapWithALayer() {
  constexpr uint16_t kSecondLayer = 0xFE11;
  constexpr size_t kEndMark = 2;
  std::string map = ReadFileText(SourcePath("xserver/desktop/keymap/maps/us.kmp")).value();
  base::ByteWriter layer;
  // Each key takes five 32-bit values: the key, its two symbols and two zeros. With the closing
  // zero the layer has 2 * 20 + 4 = 44 bytes.
  for (const uint32_t key : {uint32_t{'A'}, uint32_t{'C'}}) layer.U32(key).U32('1').U32('2').U32(0).U32(0);
  layer.U32(0);
  base::ByteWriter record;
  // A record is its type, the length of its contents and the contents. The length, 44 here, leaves
  // out the four bytes of the type and of itself, and has to fit into 16 bits.
  record.U16(kSecondLayer).U16(static_cast<uint16_t>(layer.Size())).Bytes(layer.View());
  // The record goes in before the last two bytes of the map, the end mark, which has to stay last.
  map.insert(map.size() - kEndMark, base::AsText(record.View()));
  return map;
}

// The page lists the key codes of each layer, marks the one shown, and names the keys that a client changed. Layer 3
// shares the keys of layer 2 in a map that gives it none of its own.
TEST(SettingsDialog, TheKeyboardPageListsTheKeysOfTheLayers) {
  constexpr int kKeyLayer = 3, kLayerList = 6030;
  constexpr int kCodeOfA = 'A' + 8;
  XServer server{{.files = {{"layers.kmp", MapWithALayer()}}, .start = false}};
  XServer::Set(StringSetting::KeyMapFile, server.UserDirectory().WindowsPath("layers.kmp"));
  server.Start();
  server.WaitUntilReady();
  // The list shows X key codes, so the keys A and C appear as "73, 75".
  const std::string keys = base::Format("%d, %d", kCodeOfA, kCodeOfA + 2);
  Window dialog = OpenSettings(server, "Keyboard");
  EXPECT_EQ(dialog.Item(kLayerList).Items(), (std::vector<std::string>{"Layer 2: " + keys, "Layer 3: " + keys}));

  dialog.Item(FieldControl(kKeyLayer)).Select("Layer 2");
  // Apply keeps the dialog open, and the list is read at once: the mark has to move to the new
  // layer without the page being opened again.
  dialog.Item(kApply).Click();
  EXPECT_EQ(dialog.Item(kLayerList).Items(),
            (std::vector<std::string>{"Layer 2 (shown): " + keys, "Layer 3: " + keys}));
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  // A client gives key code 75, the C key, other symbols while the dialog is closed. Opened again,
  // the page has a third line for it and still lists the key under its layers.
  EXPECT_EQ(server.Run(base::Format("xmodmap -e 'keycode %d = q Q'", kCodeOfA + 2)).status, 0);
  dialog = OpenSettings(server, "Keyboard");
  EXPECT_EQ(dialog.Item(kLayerList).Items(),
            (std::vector<std::string>{"Layer 2 (shown): " + keys, "Layer 3: " + keys,
                                      base::Format("Changed by clients: %d", kCodeOfA + 2)}));
}

// Choosing a keyboard kind sends its command, which loads the map again for the kind; its overrides then show at
// once.
TEST(SettingsDialog, AnotherKeyboardKindTakesItsOverridesAtOnce) {
  constexpr uint16_t kKindOverrides = 0xFE29;
  constexpr size_t kEndMark = 2;
  constexpr int kKeyboardKind = 2;
  constexpr int kCodeOfA = 'A' + 8;
  std::string map = ReadFileText(SourcePath("xserver/desktop/keymap/maps/us.kmp")).value();
  base::ByteWriter overrides;
  // An override list is the key, its new symbols and a closing zero, here 16 bytes. It belongs to
  // a keyboard kind, so the map alone does not yet put it in force.
  overrides.U32('A').U32('3').U32('4').U32(0);
  base::ByteWriter record;
  record.U16(kKindOverrides).U16(static_cast<uint16_t>(overrides.Size())).Bytes(overrides.View());
  map.insert(map.size() - kEndMark, base::AsText(record.View()));
  XServer server{{.files = {{"kinds.kmp", map}}, .start = false}};
  XServer::Set(StringSetting::KeyMapFile, server.UserDirectory().WindowsPath("kinds.kmp"));
  server.Start();
  server.WaitUntilReady();
  XClient client = server.Connect();
  // The map is loaded, but A still gives its usual symbols. This proves that the later "3 4" comes
  // from the choice of the kind and not from the map.
  ASSERT_NE(KeyRow(server, kCodeOfA).find("= a A"), std::string::npos) << KeyRow(server, kCodeOfA);
  const Window dialog = OpenSettings(server, "Keyboard");
  dialog.Item(FieldControl(kKeyboardKind)).Select("First alternative");
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  WaitFor([&] { return KeyRow(server, kCodeOfA).find("= 3 4") != std::string::npos; }, "the kind's override");
  EXPECT_TRUE(client.Sync());  // without a reset
}

// Cancel goes back to what the page last stored: a layer applied before stays shown, as the settings keep it.
TEST(SettingsDialog, CancelKeepsTheKeyLayerThatWasApplied) {
  constexpr int kKeyLayer = 3;
  constexpr int kCodeOfA = 'A' + 8;
  XServer server{{.files = {{"layers.kmp", MapWithALayer()}}, .start = false}};
  XServer::Set(StringSetting::KeyMapFile, server.UserDirectory().WindowsPath("layers.kmp"));
  server.Start();
  server.WaitUntilReady();
  const Window dialog = OpenSettings(server, "Keyboard");
  dialog.Item(FieldControl(kKeyLayer)).Select("Layer 2");
  dialog.Item(kApply).Click();
  // Cancel comes after Apply, so there is nothing left to take back: both the store and the keys
  // that clients see must stay at layer 2.
  dialog.Item(kIdCancel).Click();
  dialog.WaitUntilGone();
  EXPECT_EQ(XServer::Stored(static_cast<int>(Setting::KeyboardLayer)), "2");
  EXPECT_NE(KeyRow(server, kCodeOfA).find("= 1 2"), std::string::npos) << KeyRow(server, kCodeOfA);
}

// A keyboard map named on the page is loaded when the page is stored, with the key layer that is active.
TEST(SettingsDialog, ANewKeyboardMapIsLoadedWhenItIsStored) {
  constexpr int kMapName = 6010;
  constexpr int kCodeOfA = 'A' + 8;
  // Layer 2 is active from the start, but the map in use still shows "a A" for the key. The file
  // with the layer lies ready in the user directory and is not named in any setting yet.
  XServer server{{.numbers = {{Setting::KeyboardLayer, 2}}, .files = {{"layers.kmp", MapWithALayer()}}}};
  XClient client = server.Connect();
  ASSERT_NE(KeyRow(server, kCodeOfA).find("= a A"), std::string::npos) << KeyRow(server, kCodeOfA);
  const Window dialog = OpenSettings(server, "Keyboard");
  dialog.Item(kMapName).SetText(server.UserDirectory().WindowsPath("layers.kmp"));
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  // "1 2" needs both the new map and the layer that was already active; a load that fell back to
  // the first layer would show "a A" again.
  EXPECT_NE(KeyRow(server, kCodeOfA).find("= 1 2"), std::string::npos) << KeyRow(server, kCodeOfA);
  EXPECT_TRUE(client.Sync());  // without a reset
}

// Reads the font path as clients see it from the output of xset q, where it stands on the line
// below its heading. The heading and its line end are 11 characters, hence the offset. The result
// is trimmed, and empty when the heading is missing, as when xset fails.
std::string FontPathOf(const XServer& server) {
  const std::string settings = server.Run("xset q").output;
  const size_t at = settings.find("Font Path:\n");
  return at == std::string::npos
             ? ""
             : std::string(base::Trim(settings.substr(at + 11, settings.find('\n', at + 11) - at - 11)));
}

TEST(SettingsDialog, TheFontPageInstallsANewPathWhileClientsRun) {
  constexpr int kFontPath = 0;
  const XServer server;
  XClient client = server.Connect();
  const Window dialog = OpenSettings(server, "Fonts");
  dialog.Item(FieldControl(kFontPath)).SetText("misc");
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  // The earlier path has misc in it too, so the test waits for 75dpi to go. An empty answer would
  // also end this wait, which is why misc is looked for next.
  WaitFor([&] { return FontPathOf(server).find("75dpi") == std::string::npos; }, "the new font path");
  EXPECT_NE(FontPathOf(server).find("misc"), std::string::npos) << FontPathOf(server);
  EXPECT_TRUE(client.Sync());
}

// The check of the start opens the font page and tries the default font again with what the user typed there.
TEST(SettingsDialog, ADefaultFontMendedOnTheFontPageIsTriedAgain) {
  constexpr int kDefaultFont = 2;
  XServer server{{.start = false}};
  // The bad font is stored before the start, since the check takes place while the server comes
  // up. The question therefore has to be answered before waiting until the server is ready.
  XServer::Set(StringSetting::DefaultFont, "nosuch");
  server.Start();
  const std::string question = Desktop::AnswerMessageBox(kXYes);
  EXPECT_NE(question.find("nosuch"), std::string::npos) << question;
  // The server opens this dialog itself, on the font page, so OpenSettings is not used and no page
  // is selected.
  const Window dialog = Desktop::WaitForDialog(kTitle);
  dialog.Item(FieldControl(kDefaultFont)).SetText("fixed");
  dialog.Item(kIdOk).Click();
  server.WaitUntilReady();
  EXPECT_FALSE(Desktop::MessageBoxText()) << *Desktop::MessageBoxText();
  EXPECT_TRUE(server.Connect().Sync());
}

TEST(SettingsDialog, AFontPathThatFailsLeavesTheEarlierOneAndShowsIt) {
  constexpr int kFontPath = 0;
  const XServer server;
  const std::string before = FontPathOf(server);
  const Window dialog = OpenSettings(server, "Fonts");
  dialog.Item(FieldControl(kFontPath)).SetText("C:\\nowhere\\fonts");
  // Apply leaves the dialog open, so that the test can see the field go back from the typed path
  // to the one in use.
  dialog.Item(kApply).Click();
  const std::string warning = Desktop::AnswerMessageBox(kXOk);
  EXPECT_NE(warning.find("nowhere"), std::string::npos) << warning;
  WaitFor([&] { return dialog.Item(FieldControl(kFontPath)).Text() == "misc,75dpi"; }, "the earlier path shown");
  EXPECT_FALSE(Desktop::MessageBoxText()) << *Desktop::MessageBoxText();
  EXPECT_EQ(FontPathOf(server), before);
  // The setting may have no stored value or hold the earlier path; both are right. The path that
  // failed must not be there, or the next start would try it.
  EXPECT_EQ(XServer::Stored(static_cast<int>(StringSetting::FontPath)).value_or("misc,75dpi"), "misc,75dpi");
}

}  // namespace
}  // namespace testing
