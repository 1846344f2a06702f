// The client's file panes and frame worked from outside, without a site.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "base/com/ptr.h"
#include "base/text.h"
#include "base/win/unicode.h"
#include "ftp/client/tests/view_object.h"
#include "ftp/common/settings.h"
#include "ftp/companions/vFtpCom/tests/engine_fixture.h"
#include "ftp/resources/client/ids.h"
#include "testing/desktop.h"
#include "testing/peers.h"

namespace ftp {
namespace {

using testing::Desktop;

std::vector<std::string> Row(const testing::Window& list, const std::string& name) {
  for (const std::string& row : list.Items()) {
    const std::vector<std::string_view> columns = base::Split(row, '\t');
    if (!columns.empty() && columns[0] == name) return {columns.begin(), columns.end()};
  }
  return {};
}

bool Lists(const testing::Window& list, const std::string& name) { return !Row(list, name).empty(); }

// Stands in for the help program: takes the requests that WinHelp hands to it.
class HelpCatcher {
 public:
  HelpCatcher() {
    WNDCLASSA type{.lpfnWndProc = Procedure, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = "MS_WINHELP"};
    RegisterClassA(&type);
    window_ = CreateWindowA("MS_WINHELP", "", 0, 0, 0, 0, 0, nullptr, nullptr, type.hInstance, nullptr);
  }
  ~HelpCatcher() { DestroyWindow(window_); }

  // The command and its number of the latest request, once one came.
  std::optional<std::pair<int, long>> Latest() const {
    for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
    return latest_;
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (message != WM_COPYDATA || !copy || copy->cbData < 8) return DefWindowProcA(window, message, wParam, lParam);
    // The request begins with its size and command (16 bits each) and the command's number (32 bits).
    const auto* bytes = static_cast<const uint8_t*>(copy->lpData);
    uint16_t command = 0;
    int32_t data = 0;
    std::memcpy(&command, bytes + 2, sizeof command);
    std::memcpy(&data, bytes + 4, sizeof data);
    latest_ = std::pair{static_cast<int>(command), static_cast<long>(data)};
    return TRUE;
  }

  static inline std::optional<std::pair<int, long>> latest_;
  HWND window_ = nullptr;
};

class PanesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CClientViewSettings view;
    view.viewType = ViewType::LocalAndSite;
    view.leftPaneType = PaneType::LargeIcons;
    view.saveType = SaveType::Never;
    view.Save();
    CFtpSettings settings;
    settings.downloadDirectory = desktop.Folder().WindowsPath();
    settings.Save();
  }

  static void SaveViewType(ViewType type, PaneType left) {
    CClientViewSettings view;
    view.viewType = type;
    view.leftPaneType = left;
    view.Save();
  }

  // Without a site: the site dialog that the start offers is cancelled.
  testing::Window StartWithoutSite(const std::string& arguments = {}) const {
    desktop.Start("vFtpC.exe", arguments);
    Desktop::WaitForDialog("Connect to FTP Site").Item(IDCANCEL).Click();
    return Desktop::WaitForWindow({.className = "VantorelFtpFrame"});
  }

  // A loopback site holding x.txt, chosen in the site dialog that the start offers.
  testing::Window ConnectThroughTheSiteDialog(const testing::FtpServer& server) const {
    server.Home().Write("x.txt", "x");
    LoopbackSite(server.Port(), "Loopback").Save();
    desktop.Start("vFtpC.exe", "");
    const auto dialog = Desktop::WaitForDialog("Connect to FTP Site");
    dialog.Item(IDC_SITE_LIST).Select("Loopback");
    dialog.Item(IDC_SITE_CONNECT).Click();
    return Desktop::WaitForWindow({.text = "Loopback - Vantorel FTP Client"});
  }

  // A spot of the list away from every item, while there are only a few.
  static testing::Point Corner(const testing::Window& list) {
    const auto area = list.ClientArea();
    return list.ToScreen({area.width - 5, area.height - 5});
  }

  // The keyboard in the list, on the named row, and the mouse pointer over it.
  static void FocusRow(const testing::Window& frame, const testing::Window& list, const std::string& name) {
    frame.Activate();
    Desktop::Click(Corner(list));
    testing::WaitFor([&] { return Desktop::Focused() == list; }, "the list to take the keyboard");
    list.Select(name);
    Desktop::MoveMouse(list.ItemPlace(name));
  }

  Desktop desktop;
};

// Going up in the local pane lists the parent folder also in the view modes whose pane does not
// follow the engine's change of folder. There the pane starts on the desktop.
TEST_F(PanesTest, BackspaceInTheLocalPaneListsTheParentInEveryViewMode) {
  for (const ViewType mode : {ViewType::SiteOnly, ViewType::SiteToSite}) {
    SaveViewType(mode, PaneType::LargeIcons);
    const auto frame = StartWithoutSite();
    const auto local = frame.Child({.id = IDC_LOCAL_LIST});
    const std::string computer = "My Computer";
    testing::WaitFor([&] { return Lists(local, computer); }, "the desktop to be listed");
    FocusRow(frame, local, computer);
    Desktop::Press(testing::Key::Enter);
    testing::WaitFor([&] { return !Lists(local, computer) && !local.Items().empty(); }, "the drives");
    Desktop::Press(testing::Key::Backspace);
    testing::WaitFor([&] { return Lists(local, computer); },
                     "the desktop again, in mode " + std::to_string(static_cast<int>(mode)));
    frame.Close();
    frame.WaitUntilGone();
  }
}

// Up One Level is the Backspace key of the active list.
TEST_F(PanesTest, UpOneLevelListsTheParentOfTheLocalFolder) {
  desktop.Folder().Write("here.txt", "h");
  const std::string path = desktop.Folder().WindowsPath();
  const std::string name = path.substr(path.find_last_of('\\') + 1);
  const auto frame = StartWithoutSite();
  const auto local = frame.Child({.id = IDC_LOCAL_LIST});
  testing::WaitFor([&] { return Lists(local, "here.txt"); }, "the local folder");
  FocusRow(frame, local, "here.txt");
  frame.Command(ID_UP_ONE_LEVEL);
  testing::WaitFor([&] { return Lists(local, name) && !Lists(local, "here.txt"); }, "the parent folder");
  frame.Close();
  frame.WaitUntilGone();
}

// A folder that the engine cannot enter leaves the pane where it was, and the folder box with it.
TEST_F(PanesTest, AFolderTheEngineRefusesLeavesThePaneWhereItWas) {
  constexpr unsigned kGetCurrentSelection = 0x0147;  // CB_GETCURSEL
  desktop.Folder().MakeFolder("gone");
  desktop.Folder().Write("here.txt", "h");
  const auto frame = StartWithoutSite();
  const auto local = frame.Child({.id = IDC_LOCAL_LIST});
  const auto box = frame.Child({.id = IDC_FOLDER_BOX});
  testing::WaitFor([&] { return Lists(local, "gone"); }, "the folder to be listed");
  const auto chosen = [&] {
    const std::vector<std::string> entries = box.Items();
    const auto at = static_cast<size_t>(box.Send(kGetCurrentSelection));
    return at < entries.size() ? entries[at].substr(entries[at].find_first_not_of(' ')) : std::string{};
  };
  const std::string before = chosen();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(RemoveDirectoryA(desktop.Folder().WindowsPath("gone").c_str()));
  FocusRow(frame, local, "gone");
  Desktop::Press(testing::Key::Enter);
  Desktop::AnswerMessageBox();
  EXPECT_TRUE(Lists(local, "here.txt"));
  EXPECT_EQ(chosen(), before);
  // The document names the folder still listed: listing it again shows what has come into it since.
  desktop.Folder().Write("later.txt", "l");
  frame.Command(ID_REFRESH);
  testing::WaitFor([&] { return Lists(local, "later.txt"); }, "the same folder listed again");
  frame.Close();
  frame.WaitUntilGone();
}

// A folder chosen in the folder box that the engine cannot enter changes neither the pane nor its document.
TEST_F(PanesTest, AFolderOfTheBoxThatTheEngineRefusesChangesNothing) {
  char folder[MAX_PATH] = "";
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, folder, CSIDL_DESKTOPDIRECTORY, TRUE));
  const std::string gone = std::string{folder} + "\\gone-box";
  ASSERT_TRUE(CreateDirectoryA(gone.c_str(), nullptr));
  desktop.Folder().Write("here.txt", "h");
  const auto frame = StartWithoutSite();
  const auto local = frame.Child({.id = IDC_LOCAL_LIST});
  const auto box = frame.Child({.id = IDC_FOLDER_BOX});
  testing::WaitFor([&] { return Lists(local, "here.txt"); }, "the local folder");
  testing::WaitFor([&] { return std::ranges::count(box.Items(), std::string{" gone-box"}) == 1; }, "the box entry");
  ASSERT_TRUE(RemoveDirectoryA(gone.c_str()));
  box.Select(" gone-box");
  Desktop::AnswerMessageBox();
  desktop.Folder().Write("later.txt", "l");
  frame.Command(ID_REFRESH);
  testing::WaitFor([&] { return Lists(local, "later.txt"); }, "the same folder listed again");
  frame.Close();
  frame.WaitUntilGone();
}

// A shortcut whose name is not plain ASCII still leads to its folder, also to a hidden one.
TEST_F(PanesTest, AShortcutWithAnAccentedNameOpensTheFolderItPointsTo) {
  const com::Apartment apartment;
  desktop.Folder().MakeFolder("target");
  desktop.Folder().Write("target/inside.txt", "i");
  ASSERT_TRUE(SetFileAttributesA(desktop.Folder().WindowsPath("target").c_str(), FILE_ATTRIBUTE_HIDDEN));
  com::Ptr<IShellLinkA> link;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid()), S_OK);
  ASSERT_EQ(link->SetPath(desktop.Folder().WindowsPath("target").c_str()), S_OK);
  // "Ärger" in the ANSI code page.
  const std::string name = "\xC4rger";
  const std::string file = desktop.Folder().WindowsPath(name + ".lnk");
  wchar_t wide[MAX_PATH] = L"";
  MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
  ASSERT_EQ(com::Query<IPersistFile>(link.Get())->Save(wide, TRUE), S_OK);

  const auto frame = StartWithoutSite();
  const auto local = frame.Child({.id = IDC_LOCAL_LIST});
  std::string shown;
  testing::WaitFor(
      [&] {
        for (const std::string& row : local.Items())
          if (row.starts_with(name)) shown = row.substr(0, row.find('\t'));
        return !shown.empty();
      },
      "the shortcut to be listed");
  FocusRow(frame, local, shown);
  Desktop::Press(testing::Key::Enter);
  testing::WaitFor([&] { return Lists(local, "inside.txt"); }, "the folder the shortcut points to");
  frame.Close();
  frame.WaitUntilGone();
}

// Enter opens the item under the mouse pointer, not the selected one, and nothing while the
// pointer is away from every item.
TEST_F(PanesTest, EnterOpensTheItemUnderThePointer) {
  desktop.Folder().MakeFolder("first");
  desktop.Folder().Write("first/in-first.txt", "1");
  desktop.Folder().MakeFolder("second");
  desktop.Folder().Write("second/in-second.txt", "2");
  const auto frame = StartWithoutSite();
  const auto local = frame.Child({.id = IDC_LOCAL_LIST});
  testing::WaitFor([&] { return Lists(local, "first") && Lists(local, "second"); }, "the two folders");
  FocusRow(frame, local, "first");
  Desktop::MoveMouse(Corner(local));
  Desktop::Press(testing::Key::Enter);
  // Had that Enter opened the selected folder, the other would no longer be listed.
  Desktop::MoveMouse(local.ItemPlace("second"));
  Desktop::Press(testing::Key::Enter);
  testing::WaitFor([&] { return Lists(local, "in-second.txt"); }, "the folder under the pointer");
  EXPECT_FALSE(Lists(local, "in-first.txt"));
  frame.Close();
  frame.WaitUntilGone();
}

// The start's picture, found beside the program, stands for a while and then goes by itself.
TEST_F(PanesTest, TheStartShowsItsPictureForAWhile) {
  desktop.Start("vFtpC.exe", "");
  const auto picture = Desktop::WaitForWindow({.className = "VantorelFtpSplash"});
  EXPECT_TRUE(picture.Visible());
  EXPECT_GT(picture.ClientArea().width, 1);
  picture.WaitUntilGone();
  Desktop::WaitForDialog("Connect to FTP Site").Item(IDCANCEL).Click();
  const auto frame = Desktop::WaitForWindow({.className = "VantorelFtpFrame"});
  frame.Close();
  frame.WaitUntilGone();
}

// The row of a folder being made shows its type and the present time until it is named.
TEST_F(PanesTest, ANewFolderShowsItsTypeAndTimeWhileItIsNamed) {
  SaveViewType(ViewType::LocalAndSite, PaneType::Details);
  desktop.Folder().Write("other.txt", "o");
  const auto frame = StartWithoutSite();
  const auto local = frame.Child({.id = IDC_LOCAL_LIST});
  testing::WaitFor([&] { return Lists(local, "other.txt"); }, "the local pane to list");
  FocusRow(frame, local, "other.txt");
  frame.Command(ID_NEW_FOLDER);
  testing::WaitFor([&] { return Desktop::Focused().ClassName() == "Edit"; }, "the new folder's label");
  const std::vector<std::string> row = Row(local, "New Folder");
  ASSERT_EQ(row.size(), 5u);
  EXPECT_EQ(row[1], "");
  EXPECT_FALSE(row[2].empty());
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_NE(row[3].find(std::to_string(now.wYear)), std::string::npos) << row[3];
  EXPECT_EQ(row[4], "");
  // Esc still makes the folder.
  Desktop::Press(testing::Key::Escape);
  testing::WaitFor([&] { return desktop.Folder().Has("New Folder"); }, "the folder");
  frame.Close();
  frame.WaitUntilGone();
}

// Sizes and times are given room for their widest digits. The texts are measured in the font that a list takes when
// nobody sets one, which the panes keep, and with the margin that a list leaves beside a cell's text.
TEST_F(PanesTest, TheDetailsColumnsHoldLargeSizesAndLateTimesWhole) {
  constexpr unsigned kGetColumnWidth = 0x101D;  // LVM_GETCOLUMNWIDTH
  constexpr int kCellMargin = 12;
  SaveViewType(ViewType::LocalAndSite, PaneType::Details);
  testing::RunCommand(base::Format("head -c 20971520 /dev/zero >%s && touch -d '2000-12-28 22:58' %s",
                                   desktop.Folder().Path("big.bin").c_str(), desktop.Folder().Path("big.bin").c_str()));
  const auto frame = StartWithoutSite();
  const auto local = frame.Child({.id = IDC_LOCAL_LIST});
  testing::WaitFor([&] { return Lists(local, "big.bin"); }, "the local pane to list");
  const std::vector<std::string> row = Row(local, "big.bin");
  ASSERT_EQ(row.size(), 5u);
  EXPECT_EQ(row[1], "20,971,520");
  EXPECT_NE(row[3].find("2000"), std::string::npos) << row[3];

  LOGFONTA face{};
  SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof face, &face, 0);
  const HFONT font = CreateFontIndirectA(&face);
  const HDC screen = GetDC(nullptr);
  const HGDIOBJ before = SelectObject(screen, font);
  for (const int column : {1, 3}) {
    SIZE extent{};
    GetTextExtentPoint32A(screen, row[column].c_str(), static_cast<int>(row[column].size()), &extent);
    EXPECT_GE(local.Send(kGetColumnWidth, column), extent.cx + kCellMargin) << row[column];
  }
  SelectObject(screen, before);
  ReleaseDC(nullptr, screen);
  DeleteObject(font);
  frame.Close();
  frame.WaitUntilGone();
}

// The caption strip, which may cut its text, shows it as a tip. The tip's text comes by callback,
// which its window text does not give, so the tip is known by its place and by the text drawn in it.
TEST_F(PanesTest, TheCaptionStripShowsATip) {
  const auto frame = StartWithoutSite();
  const auto view = frame.Child({.id = IDC_LOCAL_LIST}).Parent();
  const testing::Rect pane = view.Frame();
  frame.Activate();
  const auto tipped = [&] {
    for (const auto& tip : Desktop::FindAll({.className = "tooltips_class32"})) {
      const testing::Rect place = tip.Frame();
      if (!tip.Visible() || place.y < pane.y || place.y > pane.y + 60 || place.x < pane.x) continue;
      const testing::Image pixels = tip.Pixels();
      if (pixels.width > 40 && pixels.Count(pixels.At(1, 1)) < pixels.pixels.size()) return true;
    }
    return false;
  };
  testing::WaitFor(
      [&] {
        Desktop::MoveMouse(view.ToScreen({60, 12}));
        Desktop::MoveMouse(view.ToScreen({62, 11}));
        return testing::Eventually(tipped, testing::Duration{2000});
      },
      "the tip of the caption");
  frame.Close();
  frame.WaitUntilGone();
}

TEST_F(PanesTest, TheFolderBoxShowsATip) {
  const auto frame = StartWithoutSite();
  const auto box = frame.Child({.className = "ComboBox", .id = IDC_FOLDER_BOX});
  const testing::Rect place = box.Frame();
  frame.Activate();
  const auto tipped = [&] {
    for (const auto& tip : Desktop::FindAll({.className = "tooltips_class32"})) {
      const testing::Rect at = tip.Frame();
      if (tip.Visible() && at.y >= place.y && at.y < place.y + place.height + 60 && at.width > 60) return true;
    }
    return false;
  };
  testing::WaitFor(
      [&] {
        Desktop::MoveMouse(box.ToScreen({30, 8}));
        Desktop::MoveMouse(box.ToScreen({32, 9}));
        return testing::Eventually(tipped, testing::Duration{2000});
      },
      "the tip of the folder box");
  frame.Close();
  frame.WaitUntilGone();
}

// A site chosen in the site dialog gives the site's pane the keyboard and its strip the active
// colours, which the local pane's strip loses.
TEST_F(PanesTest, TheConnectedSitePaneTakesTheKeyboard) {
  const testing::FtpServer server;
  const auto frame = ConnectThroughTheSiteDialog(server);
  const auto site = frame.Child({.id = IDC_SITE_CONTENTS});
  testing::WaitFor([&] { return Lists(site, "x.txt"); }, "the site pane to list");
  testing::WaitFor([&] { return Desktop::Focused() == site; }, "the site pane to take the keyboard");
  const auto strip = [](const testing::Window& list) { return list.Parent().Pixels().At(2, 12); };
  EXPECT_NE(strip(site), strip(frame.Child({.id = IDC_LOCAL_LIST})));
  frame.Close();
  frame.WaitUntilGone();
}

// The site pane shows folders first and then the names without regard to case, whether the server's order is that
// one already or not, and a refresh keeps it.
TEST_F(PanesTest, TheSitePaneListsFoldersFirstAndNamesInOrder) {
  const testing::FtpServer server;
  server.Home().MakeFolder("zdir");
  server.Home().Write("B.txt", "b");
  server.Home().Write("a.txt", "a");
  const auto frame = ConnectThroughTheSiteDialog(server);
  const auto site = frame.Child({.id = IDC_SITE_CONTENTS});
  testing::WaitFor([&] { return Lists(site, "x.txt"); }, "the site pane to list");
  const auto names = [&] {
    std::vector<std::string> shown;
    for (const std::string& row : site.Items()) shown.emplace_back(base::Split(row, '\t').front());
    return shown;
  };
  const std::vector<std::string> sorted{"zdir", "a.txt", "B.txt", "x.txt"};
  EXPECT_EQ(names(), sorted);
  server.Home().Write("c.txt", "c");
  frame.Send(WM_COMMAND, ID_REFRESH);
  testing::WaitFor([&] { return Lists(site, "c.txt"); }, "the site pane to list again");
  EXPECT_EQ(names(), (std::vector<std::string>{"zdir", "a.txt", "B.txt", "c.txt", "x.txt"}));
  frame.Close();
  frame.WaitUntilGone();
}

// The site pane's busy animation, hidden between listings, finds its clip in the program.
TEST_F(PanesTest, TheListingAnimationOpensItsClip) {
  const testing::FtpServer server;
  const auto frame = ConnectThroughTheSiteDialog(server);
  testing::WaitFor([&] { return Lists(frame.Child({.id = IDC_SITE_CONTENTS}), "x.txt"); }, "the site pane to list");
  const std::vector<testing::Window> animations =
      frame.FindAll({.className = ANIMATE_CLASSA, .id = IDC_SITE_ANIMATION, .hiddenToo = true});
  ASSERT_EQ(animations.size(), 1u);
  const auto program = GetWindowLongPtrA(reinterpret_cast<HWND>(frame.Handle()), GWLP_HINSTANCE);
  EXPECT_NE(animations[0].Send(ACM_OPENA, program, IDA_LISTING), 0);
  animations[0].Send(ACM_OPENA, 0, 0);
  frame.Close();
  frame.WaitUntilGone();
}

// Clicking into a pane's list makes it the active pane, and the folder box follows it, also when
// the click is what brings the window back from another program: the site's levels while the site
// pane is active, the desktop's hierarchy once the local list is clicked.
TEST_F(PanesTest, TheFolderBoxFollowsTheListThatIsClicked) {
  const testing::FtpServer server;
  const auto frame = ConnectThroughTheSiteDialog(server);
  const auto site = frame.Child({.id = IDC_SITE_CONTENTS});
  const auto local = frame.Child({.id = IDC_LOCAL_LIST});
  const auto box = frame.Child({.id = IDC_FOLDER_BOX});
  const auto firstEntry = [&] {
    const std::vector<std::string> entries = box.Items();
    return entries.empty() ? std::string{} : entries.front();
  };
  testing::WaitFor([&] { return Lists(site, "x.txt") && Desktop::Focused() == site; }, "the site pane");
  testing::WaitFor([&] { return firstEntry() == "Loopback"; }, "the box to show the site");
  const auto clickAt = [](const testing::Window& list) {
    const auto area = list.ClientArea();
    return list.ToScreen({area.width - 5, area.height - 5});
  };
  // Another program takes the keyboard, away from the spot that is clicked.
  const testing::Point spot = clickAt(local);
  desktop.Start("notepad.exe");
  const auto other = Desktop::WaitForWindow({.className = "Notepad"});
  other.Move({spot.x < 512 ? 700 : 0, spot.y < 384 ? 600 : 0, 300, 150});
  other.Activate();
  testing::WaitFor([&] { return Desktop::Focused() != site; }, "the other program to take the keyboard");
  Desktop::Click(spot);
  testing::WaitFor([&] { return Desktop::Focused() == local; }, "the local list to take the keyboard");
  testing::WaitFor([&] { return !firstEntry().empty() && firstEntry() != "Loopback"; },
                   "the box to show the local hierarchy");
  Desktop::Click(clickAt(site));
  testing::WaitFor([&] { return firstEntry() == "Loopback"; }, "the box to show the site again");
  other.Close();
  frame.Close();
  frame.WaitUntilGone();
}

// A stored place is used while a top corner lies on the desktop, and a window closed while
// minimised is stored as a normal one.
TEST_F(PanesTest, TheLocalAndBlankPanesAnswerAnotherProgramUnderTheSitePanesInterface) {
  const com::Apartment apartment;
  const auto frame = StartWithoutSite();
  const auto local = frame.Child({.id = IDC_LOCAL_LIST}).Parent();
  std::optional<testing::Window> blank;
  testing::WaitFor(
      [&] {
        // The blank pane is the view with no window of its own inside.
        for (const auto& view : frame.FindAll({.className = "VantorelFtpView"}))
          if (!(view == local) && view.FindAll().empty()) blank = view;
        return blank.has_value();
      },
      "the blank pane");
  for (const auto& pane : {local, *blank}) {
    const ViewObject view{pane};
    ASSERT_TRUE(view.dispatch);
    EXPECT_TRUE(view.Answers(kSitePaneInterface));
    EXPECT_FALSE(view.Answers(kCommandWindowInterface));
    EXPECT_TRUE(view.HasNoMembers());
  }
  frame.Close();
  frame.WaitUntilGone();
}

TEST_F(PanesTest, TheSiteDialogOffersItsSiteMenuAnywhereInItsClientArea) {
  LoopbackSite(21, "Loopback").Save();
  desktop.Start("vFtpC.exe", "");
  const auto dialog = Desktop::WaitForDialog("Connect to FTP Site");
  const auto sites = dialog.Item(IDC_SITE_LIST);
  sites.Select("Loopback");
  // Beside the list, over the dialog's own face between the column's buttons; the menu's
  // Properties opens the chosen site's sheet.
  const testing::Rect list = sites.Frame();
  const testing::Rect whole = dialog.Frame();
  const testing::Point beside{list.x + list.width + (whole.x + whole.width - list.x - list.width) / 2,
                              list.y + list.height * 3 / 4};
  // The start's picture stands over the dialog for a while.
  testing::WaitFor([] { return Desktop::FindAll({.className = "VantorelFtpSplash"}).empty(); }, "the picture to go");
  const auto dialogs = [] { return Desktop::FindAll({.className = testing::kDialogClass}).size(); };
  // A menu key pressed before the menu stands is lost; the menu is asked for again.
  testing::WaitFor(
      [&] {
        dialog.Activate();
        Desktop::Click(beside, testing::Button::Right);
        Desktop::Press(testing::Key{'R'});
        return testing::Eventually([&] { return dialogs() > 1; }, testing::Duration{3000});
      },
      "the site's properties");
  Desktop::Press(testing::Key::Escape);
  testing::WaitFor([&] { return dialogs() == 1; }, "the properties to close");
  dialog.Item(IDCANCEL).Click();
  Desktop::WaitForWindow({.className = "VantorelFtpFrame"}).Close();
}

// A site whose name has a blank is started by its shortcut as one word.
TEST_F(PanesTest, TheSiteMenuPlacesAShortcutThatNamesTheSiteAsOneWord) {
  const com::Apartment apartment;
  LoopbackSite(21, "My Site").Save();
  char folder[MAX_PATH] = "";
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, folder, CSIDL_DESKTOPDIRECTORY, TRUE));
  const std::string file = std::string{folder} + "\\My Site.lnk";
  DeleteFileA(file.c_str());
  desktop.Start("vFtpC.exe", "");
  const auto dialog = Desktop::WaitForDialog("Connect to FTP Site");
  const auto sites = dialog.Item(IDC_SITE_LIST);
  sites.Select("My Site");
  testing::WaitFor([] { return Desktop::FindAll({.className = "VantorelFtpSplash"}).empty(); }, "the picture to go");
  const testing::Rect list = sites.Frame();
  std::string answer;
  testing::WaitFor(
      [&] {
        dialog.Activate();
        Desktop::Click({list.x + list.width / 2, list.y + list.height - 10}, testing::Button::Right);
        Desktop::Press(testing::Key{'S'});
        return testing::Eventually([&] { return Desktop::MessageBoxText().has_value(); }, testing::Duration{3000});
      },
      "the shortcut's message");
  EXPECT_NE(Desktop::AnswerMessageBox().find("My Site"), std::string::npos);
  com::Ptr<IShellLinkA> link;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid()), S_OK);
  ASSERT_EQ(com::Query<IPersistFile>(link.Get())->Load(win::ToWide(file).c_str(), STGM_READ), S_OK);
  char arguments[MAX_PATH] = "";
  link->GetArguments(arguments, MAX_PATH);
  EXPECT_STREQ(arguments, "\"My Site\"");
  DeleteFileA(file.c_str());
  dialog.Item(IDCANCEL).Click();
  Desktop::WaitForWindow({.className = "VantorelFtpFrame"}).Close();
}

TEST_F(PanesTest, TheWindowReturnsToItsStoredPlace) {
  const std::string general = "HKCU\\Software\\Vantorel\\FTP Vicinity\\Vantorel FTP Client\\General";
  Desktop::WriteRegistry(general, "SizePos", "1,-200,40,500,300");
  auto frame = StartWithoutSite();
  EXPECT_EQ(frame.Frame(), (testing::Rect{-200, 40, 500, 300}));
  frame.Post(testing::kWmSysCommand, testing::kScMinimize);
  testing::WaitFor([&] { return frame.Minimized(); }, "the window to be minimised");
  frame.Close();
  frame.WaitUntilGone();
  EXPECT_EQ(Desktop::ReadRegistry(general, "SizePos"), "1,-200,40,500,300");

  Desktop::WriteRegistry(general, "SizePos", "1,-2000,-2000,500,300");
  frame = StartWithoutSite();
  EXPECT_NE(frame.Frame().x, -2000);
  frame.Close();
  frame.WaitUntilGone();
}

// Nobody else writes into the communication log while it is kept.
TEST_F(PanesTest, TheLogIsNotWrittenByOthersWhileItIsKept) {
  desktop.Start("vFtpC.exe", "/L x.log");
  const auto dialog = Desktop::WaitForDialog("Connect to FTP Site");
  const std::string path = desktop.Folder().WindowsPath("x.log");
  testing::WaitFor([&] { return desktop.Folder().Has("x.log"); }, "the log");
  const HANDLE other =
      CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  const HANDLE reader =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  dialog.Item(IDCANCEL).Click();
  const auto frame = Desktop::WaitForWindow({.className = "VantorelFtpFrame"});
  frame.Close();
  frame.WaitUntilGone();
}

// A stored pane type of 4 turns off that pane's "Arrange Icons" pop-up and leaves the other's on.
TEST_F(PanesTest, AStoredPaneTypeOfFourTurnsOffItsArrangePopup) {
  SaveViewType(ViewType::LocalAndSite, static_cast<PaneType>(4));
  const auto frame = StartWithoutSite();
  const auto enabled = [&](const std::string& path) {
    for (const testing::MenuItem& item : frame.Menu())
      if (item.path == path) return std::optional{item.enabled};
    return std::optional<bool>{};
  };
  EXPECT_EQ(enabled("View/Left Pane/Arrange Icons/"), false);
  EXPECT_EQ(enabled("View/Right Pane/Arrange Icons/"), true);
  EXPECT_EQ(enabled("View/Left Pane/"), true);
  frame.Close();
  frame.WaitUntilGone();
}

// F1 in the question of a settings conversion opens the help at its topic.
TEST_F(PanesTest, FOneInTheConversionQuestionOpensItsHelpTopic) {
  const HelpCatcher help;
  desktop.Folder().Write("old.ini", "[Site]\n");
  desktop.Start("vFtpC.exe", "/VFW " + desktop.Folder().WindowsPath("old.ini"));
  const auto question = Desktop::WaitForDialog("Vantorel FTP Client");
  EXPECT_TRUE(question.Child({.text = "Do you want to upgrade FTP settings contained in"}).Handle());
  question.Activate();
  Desktop::Press(testing::Key::F1);
  testing::WaitFor([&] { return help.Latest() == std::pair{HELP_CONTEXT, 1000L}; }, "help topic 1000");
  question.Item(IDNO).Click();
  Desktop::WaitForDialog("Connect to FTP Site").Item(IDCANCEL).Click();
  const auto frame = Desktop::WaitForWindow({.className = "VantorelFtpFrame"});
  frame.Close();
  frame.WaitUntilGone();
}

// While the pointer is over a tool-bar button, the status bar's message pane gives its prompt.
TEST_F(PanesTest, AToolBarButtonGivesItsPromptWhileThePointerIsOverIt) {
  const auto frame = StartWithoutSite();
  frame.Activate();
  const auto bar = frame.Child({.className = "ToolbarWindow32"});
  const auto status = frame.Child({.className = "msctls_statusbar32"});
  const auto area = bar.ClientArea();
  for (int x = 4; x < std::min(area.width, 400); x += 6) {
    Desktop::MoveMouse(bar.ToScreen({x, area.height / 2}));
    if (testing::Eventually([&] { return status.Text() == "Connects to an FTP site"; }, testing::Duration{300})) break;
  }
  EXPECT_EQ(status.Text(), "Connects to an FTP site");
  Desktop::MoveMouse(bar.ToScreen({area.width / 2, area.height + 80}));
  testing::WaitFor([&] { return status.Text() != "Connects to an FTP site"; }, "the prompt to go with the pointer");
  frame.Close();
  frame.WaitUntilGone();
}

// "/Unregserver" and "/Unregister" remove what a start registered, and the program ends without a window.
TEST_F(PanesTest, UnregisteringRemovesTheDocumentTypeAndEnds) {
  const auto registered = [](const std::string& key) {
    return Desktop::ReadRegistry("HKLM\\Software\\Classes\\" + key, "").has_value() ||
           Desktop::ReadRegistry("HKCU\\Software\\Classes\\" + key, "").has_value();
  };
  // The type library of the dispatch interfaces goes with the class.
  const std::string library = "TypeLib\\{484F11CF-A7E4-45FE-9A3A-49CFA7C35ED4}\\1.0";
  for (const std::string word : {"/Unregserver", "-unregister"}) {
    const auto frame = StartWithoutSite();
    EXPECT_TRUE(registered("VFtpC.Document"));
    EXPECT_TRUE(registered(library));
    frame.Close();
    frame.WaitUntilGone();
    EXPECT_EQ(desktop.Start("vFtpC.exe", word).WaitForExit(), 0);
    EXPECT_FALSE(registered("VFtpC.Document")) << word;
    EXPECT_FALSE(registered(library)) << word;
    EXPECT_FALSE(Desktop::ReadRegistry("HKLM\\Software\\Classes\\.VFC", "").has_value());
    EXPECT_FALSE(Desktop::ReadRegistry("HKCU\\Software\\Classes\\.VFC", "").has_value());
  }
}

}  // namespace
}  // namespace ftp
