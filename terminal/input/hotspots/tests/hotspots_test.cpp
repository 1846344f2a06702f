#include <cstdlib>

#include "terminal/input/hotspots/model/stored_hotspots.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/services_ids.h"
#include "terminal/resources/usek6x_ids.h"
#include "terminal/settings/format/section_contents.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

class HotspotsTest : public TerminalTest {
 protected:
  // A session document whose only hotspot is "MENU", which transmits "x", or does `action`.
  std::string WithMenuHotspot(bool enabled, std::optional<KeyAction> action = std::nullopt) const {
    constexpr char kName[] = "hotspots.ksw";
    LoadSettingTable();
    Hotspot menu;
    menu.text = "MENU";
    menu.action = action.value_or(*MakeAction({ActionItem::Of(ActionItem::Kind::Text, "x")}));
    DocumentWriter out(DocumentType::Session);
    WriteContents(out, GetDefaultRecord(DefaultSet::BuiltIn));
    WriteContents(out, HotspotContents{{MakeHotspotHeader({.enabled = enabled}, 1), MakeHotspotItem(menu)}});
    UserFolder().Write(kName, base::AsText(out.Finish().value()));
    return '"' + UserFolder().WindowsPath(kName) + '"';
  }

  // A session document whose hotspots come from the document "linked.khs", which holds only "MENU".
  std::string WithLinkedHotspots() const {
    LoadSettingTable();
    Hotspot menu;
    menu.text = "MENU";
    menu.action = *MakeAction({ActionItem::Of(ActionItem::Kind::Text, "x")});
    DocumentWriter linked(DocumentType::Hotspots);
    WriteContents(linked, HotspotContents{{MakeHotspotHeader({}, 1), MakeHotspotItem(menu)}});
    UserFolder().Write("linked.khs", base::AsText(linked.Finish().value()));

    DocumentWriter out(DocumentType::Session);
    WriteContents(out, GetDefaultRecord(DefaultSet::BuiltIn));
    out.WriteLinkSection(static_cast<SectionKind>(DocumentKind::Hotspots), UserFolder().WindowsPath("linked.khs"));
    UserFolder().Write("session.ksw", base::AsText(out.Finish().value()));
    return '"' + UserFolder().WindowsPath("session.ksw") + '"';
  }

  // Cells of 80 by 24 inside a margin of two pixels.
  static testing::Point CellCentre(const Window& display, int row, int column) {
    const testing::Rect area = display.ClientArea();
    const int width = area.width / 80;
    const int height = area.height / 24;
    return display.ToScreen({2 + column * width + width / 2, 2 + row * height + height / 2});
  }

  static void Show(testing::TcpConnection& host, const std::string& bytes) {
    host.Send(bytes + "\033[5n");
    host.ReceiveUntil("0n");
  }
};

// HOTSPOTS_SCREENSHOT names a folder that gets a picture of each dialog.
void Photograph(const std::string& name) {
  if (const char* folder = std::getenv("HOTSPOTS_SCREENSHOT"))
    Desktop::Screenshot().SavePng(std::string{folder} + "/" + name);
}

TEST_F(HotspotsTest, AClickOnTheWordRunsItsAction) {
  auto [terminal, host] = StartWithHost(WithMenuHotspot(true));
  const Window display = terminal.Display();
  terminal.Main().Activate();
  Show(host, "the MENU is here\r\nmenu MENUS");
  Photograph("marked.png");
  Desktop::Click(CellCentre(display, 0, 6));
  EXPECT_EQ(host.Receive(1), "x");

  // Another word, and a case that does not match, are not the hotspot.
  Desktop::Click(CellCentre(display, 0, 1));
  Desktop::Click(CellCentre(display, 1, 1));
  Desktop::Click(CellCentre(display, 1, 6));  // a longer word holds it all the same
  EXPECT_EQ(host.Receive(1), "x");
  terminal.Type("y");
  EXPECT_EQ(host.Receive(1), "y");
}

// Only the screen has hotspots: the same word scrolled off the top runs nothing when the view goes back to it.
TEST_F(HotspotsTest, TheScrollbackHasNoHotspots) {
  constexpr unsigned kVerticalScroll = 0x115;  // WM_VSCROLL
  constexpr int kToTheTop = 6;                 // SB_TOP
  auto [terminal, host] = StartWithHost(WithMenuHotspot(true));
  const Window display = terminal.Display();
  terminal.Main().Activate();
  Show(host, "MENU" + std::string(30, '\n'));
  display.Send(kVerticalScroll, kToTheTop);
  Desktop::Click(CellCentre(display, 0, 2));
  terminal.Type("y");
  EXPECT_EQ(host.Receive(1), "y");
}

TEST_F(HotspotsTest, NothingRunsWhileHotspotsAreDisabled) {
  auto [terminal, host] = StartWithHost(WithMenuHotspot(false));
  const Window display = terminal.Display();
  terminal.Main().Activate();
  Show(host, "MENU");
  Desktop::Click(CellCentre(display, 0, 2));
  terminal.Type("y");
  EXPECT_EQ(host.Receive(1), "y");
}

// The default hotspot of a function key's name presses that key, which sends the key's bytes.
TEST_F(HotspotsTest, AFunctionKeysNamePressesTheKey) {
  auto [terminal, host] = StartWithHost(WithSettings({{SettingId::TerminalType, TerminalType::Vt400Seven}}));
  terminal.Run(CommandId::HotspotsSetup);
  const Window sheet = Desktop::WaitForDialog("Hotspot Setup");
  sheet.Child({.className = "SysTabControl32"}).Select("Options");
  WaitFor([&] { return sheet.Item(IDC_HOTSPOT_ENABLED).Enabled(); }, "the options page");
  sheet.Item(IDC_HOTSPOT_ENABLED).SetChecked(true);
  sheet.Item(testing::kIdOk).Click();
  sheet.WaitUntilGone();

  terminal.Main().Activate();
  Show(host, "press F6 now");
  Desktop::Click(CellCentre(terminal.Display(), 0, 7));
  EXPECT_EQ(host.Receive(5), "\033[17~");
}

TEST_F(HotspotsTest, AHotspotDefinedInTheSheetRuns) {
  auto [terminal, host] = StartWithHost();
  terminal.Run(CommandId::HotspotsSetup);
  const Window sheet = Desktop::WaitForDialog("Hotspot Setup");
  WaitFor([&] { return sheet.Item(IDC_HOTSPOT_LIST).Items().size() == 15; }, "the default hotspots");
  Photograph("list.png");
  sheet.Item(IDC_HOTSPOT_ADD).Click();
  const Window define = Desktop::WaitForDialog("Add Hotspot");
  define.Item(IDC_HOTSPOT_TEXT).SetText("MENU");
  define.Item(IDC_CHOOSER_FIELD).SetText("x");
  Photograph("define.png");
  define.Item(testing::kIdOk).Click();
  define.WaitUntilGone();
  WaitFor([&] { return sheet.Item(IDC_HOTSPOT_LIST).Items().size() == 16; }, "the new hotspot in the list");
  sheet.Child({.className = "SysTabControl32"}).Select("Options");
  WaitFor([&] { return sheet.Item(IDC_HOTSPOT_ENABLED).Enabled(); }, "the options page");
  sheet.Item(IDC_HOTSPOT_ENABLED).SetChecked(true);
  Photograph("options.png");
  sheet.Item(testing::kIdOk).Click();
  sheet.WaitUntilGone();

  terminal.Main().Activate();
  Show(host, "MENU");
  Desktop::Click(CellCentre(terminal.Display(), 0, 1));
  EXPECT_EQ(host.Receive(1), "x");
}

// A change to hotspots that come from a document of their own asks whether that document takes the change.
TEST_F(HotspotsTest, OkAsksWhetherTheLinkedDocumentTakesTheChange) {
  const TerminalProgram terminal = Start(WithLinkedHotspots());
  terminal.Run(CommandId::HotspotsSetup);
  const Window sheet = Desktop::WaitForDialog("linked - Hotspot Setup");
  WaitFor([&] { return sheet.Item(IDC_HOTSPOT_LIST).Items().size() == 1; }, "the linked hotspot");
  sheet.Item(IDC_HOTSPOT_REMOVE).Click();
  WaitFor([&] { return sheet.Item(IDC_HOTSPOT_LIST).Items().empty(); }, "the hotspot to be removed");

  // Cancel in the question keeps the sheet open.
  sheet.Item(testing::kIdOk).Click();
  Window question = Desktop::WaitForDialog("Linked Settings");
  Photograph("linked.png");
  question.Item(testing::kIdCancel).Click();
  question.WaitUntilGone();
  EXPECT_TRUE(sheet.Item(IDC_HOTSPOT_LIST).Items().empty());

  sheet.Item(testing::kIdOk).Click();
  question = Desktop::WaitForDialog("Linked Settings");
  EXPECT_TRUE(question.Item(IDC_LINKED_FILE_SAVE).Checked());
  question.Item(testing::kIdOk).Click();
  sheet.WaitUntilGone();
  WaitFor([&] { return UserFolder().Read("linked.khs").value_or("MENU").find("MENU") == std::string::npos; },
          "the linked document without the hotspot");
}

// The sheet stores only with OK. Its defaults are no longer the linked document's hotspots: the title loses the
// document's name, and OK asks nothing about it and leaves it as it was.
TEST_F(HotspotsTest, DefaultsUnlinkTheHotspotsDocument) {
  const TerminalProgram terminal = Start(WithLinkedHotspots());
  terminal.Run(CommandId::HotspotsSetup);
  const Window sheet = Desktop::WaitForDialog("linked - Hotspot Setup");
  WaitFor([&] { return sheet.Item(IDC_HOTSPOT_LIST).Items().size() == 1; }, "the linked hotspot");
  EXPECT_FALSE(sheet.Child({.id = IDC_APPLY, .hiddenToo = true}).Visible());
  sheet.Item(IDC_DEFAULTS).Click();
  const Window question = Desktop::WaitForDialog("Restore Defaults");
  question.Item(IDC_DEFAULTS_ALL_PAGES).Click();
  question.Item(testing::kIdOk).Click();
  question.WaitUntilGone();
  WaitFor([&] { return sheet.Item(IDC_HOTSPOT_LIST).Items().size() == 15; }, "the default hotspots");
  EXPECT_EQ(sheet.Text(), "Hotspot Setup");
  sheet.Item(testing::kIdOk).Click();
  sheet.WaitUntilGone();
  EXPECT_NE(UserFolder().Read("linked.khs").value_or("").find("MENU"), std::string::npos);
}

// Coming back to the sheet from the terminal, a word selected there becomes a hotspot that transmits it and a carriage
// return; a function key's name gets no action.
TEST_F(HotspotsTest, AWordSelectedOnTheTerminalBecomesAHotspot) {
  auto [terminal, host] = StartWithHost();
  Show(host, "F8 or HELP");
  terminal.Run(CommandId::HotspotsSetup);
  const Window sheet = Desktop::WaitForDialog("Hotspot Setup");
  WaitFor([&] { return sheet.Item(IDC_HOTSPOT_LIST).Items().size() == 15; }, "the default hotspots");
  const auto lineOf = [&](const std::string& text) {
    for (const std::string& line : sheet.Item(IDC_HOTSPOT_LIST).Items()) {
      if (line.starts_with(text + " ")) return line;
    }
    return std::string{};
  };
  terminal.Main().Activate();
  Desktop::DoubleClick(CellCentre(terminal.Display(), 0, 7));
  sheet.Activate();
  WaitFor([&] { return !lineOf("HELP").empty(); }, "the selected word in the list");
  EXPECT_NE(lineOf("HELP").find("HELP", 23), std::string::npos) << lineOf("HELP");
  terminal.Main().Activate();
  Desktop::DoubleClick(CellCentre(terminal.Display(), 0, 0));
  sheet.Activate();
  // The defaults already hold F8 with its key, so the list is waited for until its line has lost the action.
  WaitFor([&] { return lineOf("F8").find_first_not_of(' ', 2) == std::string::npos; },
          "the function key's name in the list without an action");
  EXPECT_EQ(lineOf("F8").rfind("F8", 0), 0u) << lineOf("F8");

  sheet.Child({.className = "SysTabControl32"}).Select("Options");
  WaitFor([&] { return sheet.Item(IDC_HOTSPOT_ENABLED).Enabled(); }, "the options page");
  sheet.Item(IDC_HOTSPOT_ENABLED).SetChecked(true);
  sheet.Item(testing::kIdOk).Click();
  sheet.WaitUntilGone();
  terminal.Main().Activate();
  Desktop::Click(CellCentre(terminal.Display(), 0, 7));
  EXPECT_EQ(host.Receive(5), "HELP\r");
}

// A list of two texts has no one-text kind that holds it: it is shown as a line of commands and texts, and reads back
// whole.
TEST_F(HotspotsTest, AListOfTextsIsShownAsALineThatReadsBackWhole) {
  const KeyAction two =
      *MakeAction({ActionItem::Of(ActionItem::Kind::Text, "a"), ActionItem::Of(ActionItem::Kind::Text, "b")});
  auto [terminal, host] = StartWithHost(WithMenuHotspot(true, two));
  terminal.Run(CommandId::HotspotsSetup);
  const Window sheet = Desktop::WaitForDialog("Hotspot Setup");
  WaitFor([&] { return sheet.Item(IDC_HOTSPOT_LIST).Items().size() == 1; }, "the hotspot");
  sheet.Item(IDC_HOTSPOT_MODIFY).Click();
  const Window define = Desktop::WaitForDialog("Modify Hotspot");
  EXPECT_TRUE(define.Item(IDC_CHOOSER_COMMANDS_KIND).Checked());
  EXPECT_EQ(define.Item(IDC_CHOOSER_FIELD).Text(), "\"a\" \"b\" ");
  define.Item(IDC_HOTSPOT_DESCRIPTION).SetText("two texts");
  define.Item(testing::kIdOk).Click();
  define.WaitUntilGone();
  sheet.Item(testing::kIdOk).Click();
  sheet.WaitUntilGone();

  terminal.Main().Activate();
  Show(host, "MENU");
  Desktop::Click(CellCentre(terminal.Display(), 0, 1));
  EXPECT_EQ(host.Receive(2), "ab");
}

TEST_F(HotspotsTest, CancelPutsTheListBack) {
  const TerminalProgram terminal = Start();
  const auto openSheet = [&] {
    terminal.Run(CommandId::HotspotsSetup);
    const Window sheet = Desktop::WaitForDialog("Hotspot Setup");
    WaitFor([&] { return sheet.Item(IDC_HOTSPOT_LIST).Items().size() == 15; }, "the default hotspots");
    return sheet;
  };
  const Window sheet = openSheet();
  const std::vector<std::string> before = sheet.Item(IDC_HOTSPOT_LIST).Items();
  sheet.Item(IDC_HOTSPOT_REMOVE).Click();
  WaitFor([&] { return sheet.Item(IDC_HOTSPOT_LIST).Items().size() == 14; }, "a hotspot to be removed");
  sheet.Item(testing::kIdCancel).Click();
  sheet.WaitUntilGone();
  const Window again = openSheet();
  EXPECT_EQ(again.Item(IDC_HOTSPOT_LIST).Items(), before);
  again.Item(testing::kIdCancel).Click();
}

}  // namespace
}  // namespace terminal
