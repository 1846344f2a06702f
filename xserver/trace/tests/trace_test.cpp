// The trace as a user runs it: command 80 opens the dialog, Start and Stop record real clients, Convert writes the
// report, and the filter dialog saves filter files.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/byte_writer.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr int kTraceCommand = 0x50;
constexpr unsigned kWmLeftButtonDown = 0x0201;
// The ids belong to two dialogs: those from kKindEvents on are looked up in the filter dialog, the
// ones before it in the trace dialog. The enum is unscoped, so a name can be passed where a
// control id is expected as a number.
enum TraceControl {
  kTraceFile = 23014,
  kFilterFile = 23016,
  kBrowseFilter = 23017,
  kTakeFilter = 23018,
  kEditFilter = 23019,
  kReportFile = 23020,
  kStart = 23022,
  kStop = 23023,
  kView = 23024,
  kConvert = 23025,
  kAllClients = 23026,
  kNextClient = 23027,
  kSelectedClients = 23028,
  kFullData = 23030,
  kReplay = 23029,
  kCloseTrace = 23032,
  kKindEvents = 23003,
  kLevel0 = 23009,
  kLevel1 = 23010,
  kSaveFilter = 23031,
  kCloseFilter = 23033,
  kFilterName = 23035,
  kClientRange = 23040,
  kClientFrom = 23041,
  kClientTo = 23042,
};

// One open trace dialog with its files in the server's user directory. It keeps a reference to the
// server, so the server must be declared first and outlive it. Its methods are const because what
// they change is in the dialog and on disk, not in the object.
class TraceSession {
 public:
  // The command is posted, not sent, so the constructor goes straight on to wait for the dialog by
  // its title. The names are set here because Start, TraceBytes and Convert look for x.trc and
  // x.txt in the user directory.
  explicit TraceSession(const XServer& server) : server_(server) {
    server.CommandWindow().Post(kWmSysCommand, kTraceCommand);
    dialog_ = Desktop::WaitForDialog("X Protocol Trace");
    dialog_.Item(kTraceFile).SetText(server.UserDirectory().WindowsPath("x.trc"));
    dialog_.Item(kReportFile).SetText(server.UserDirectory().WindowsPath("x.txt"));
    // This text stands for converting without a filter. An empty field is something else: it is
    // taken as a file name and refused.
    dialog_.Item(kFilterFile).SetText("(none)");
  }

  const Window& Dialog() const { return dialog_; }

  // Returns only when the trace is running, so whatever a client does afterwards is recorded. The
  // options are set before the click on Start, and the enabled Stop button is the sign that
  // recording has begun.
  void Start(bool full, bool allClients = true) const {
    dialog_.Item(kFullData).SetChecked(full);
    dialog_.Item(allClients ? kAllClients : kNextClient).Click();
    // The dialog asks before it replaces a file, and only then. The file must therefore be looked
    // for before the click: waiting for a question that never comes would fail, and a question
    // left unanswered would keep the trace from starting.
    if (server_.UserDirectory().Has("x.trc")) {
      dialog_.Item(kStart).Click();
      WaitFor([] { return Desktop::MessageBoxText().has_value(); }, "the question to overwrite");
      Desktop::AnswerMessageBox(kXYes);
    } else {
      dialog_.Item(kStart).Click();
    }
    WaitFor([&] { return dialog_.Item(kStop).Enabled(); }, "the trace to start");
  }

  void Stop() const {
    dialog_.Item(kStop).Click();
    WaitFor([&] { return !dialog_.Item(kStop).Enabled(); }, "the trace to stop");
  }

  // A file that is missing reads as an empty string, so a comparison in a test fails with a
  // message and no empty optional is read.
  std::string TraceBytes() const { return server_.UserDirectory().Read("x.trc").value_or(""); }

  // Ends when the button is enabled again and the file differs from what it held before the click;
  // a file that was not there counts as different from any content. Two conversions in a row must
  // therefore give different reports, so callers change the trace, its options or the filter in
  // between, or the wait would run out.
  std::string Convert() const {
    const auto before = server_.UserDirectory().Read("x.txt");
    dialog_.Item(kConvert).Click();
    // An earlier report stays until the conversion writes the new one.
    WaitFor([&] { return dialog_.Item(kConvert).Enabled() && server_.UserDirectory().Read("x.txt") != before; },
            "the conversion");
    // The text after << is evaluated only when the expectation fails, which is when a message box
    // is there, so the optional is not read while it is empty.
    EXPECT_FALSE(Desktop::MessageBoxText().has_value()) << *Desktop::MessageBoxText();
    // The report is a text file of the system.
    std::string report = server_.UserDirectory().Read("x.txt").value_or("");
    // Lines end in CR LF on Windows. With the CR gone, the tests can look for text that runs up to
    // or starts at a plain new line.
    std::erase(report, '\r');
    return report;
  }

 private:
  const XServer& server_;
  Window dialog_;
};

bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(Trace, FullAndPartialTracesOfRealClientsConvertIntoTheReport) {
  const XServer server;
  const TraceSession trace{server};
  // The full trace comes first and the partial one second, so the second round finds x.trc on disk
  // and also goes through the question to overwrite in Start.
  for (const bool full : {true, false}) {
    trace.Start(full);
    ASSERT_EQ(server.Run("xdpyinfo >/dev/null && xlsfonts -fn '*fixed*' | head -3").status, 0);
    trace.Stop();
    const std::string file = trace.TraceBytes();
    // The length 4 is given because the first byte is zero, at which a plain C string would end.
    // The third byte tells the two sorts of trace apart: 2 for full data, 1 for partial.
    EXPECT_EQ(file.substr(0, 4), std::string(full ? "\x00\x07\x02\x05" : "\x00\x07\x01\x05", 4));
    const std::string report = trace.Convert();
    EXPECT_TRUE(Has(report, "****** X Protocol Trace (Version 6.1 Format)"));
    EXPECT_TRUE(
        Has(report, full ? "****** Full X Message Data is collected." : "****** Partial X Message Data is collected."));
    EXPECT_TRUE(Has(report, "Client 1 -->"));
    EXPECT_TRUE(Has(report, "Client 2 -->"));
    EXPECT_TRUE(Has(report, ".....REQUEST : Opening client connection"));
    EXPECT_TRUE(Has(report, ".....REPLY : Client Connection"));
    EXPECT_TRUE(Has(report, ".....REQUEST: QueryExtension"));
    EXPECT_TRUE(Has(report, ".......REPLY: ListFonts"));
    // The font names are in the data of the ListFonts reply. Comparing with the flag checks both
    // ways: the full trace must show them and the partial one must not.
    EXPECT_EQ(Has(report, "-misc-fixed-"), full);
    EXPECT_FALSE(Has(report, "*** Bad Trace Protocol"));
    // The facts of the header are named for what they hold: no client was connected at the start, and the Windows
    // screen is the whole display.
    EXPECT_TRUE(Has(report, "\n****** Connected clients: 0\n"));
    EXPECT_TRUE(Has(report, "\n****** Windows screen size: 1024 x 768 pixels\n"));
    EXPECT_TRUE(Has(report, "\n****** TCP/IP address: 127.0.0.1\n"));
    EXPECT_FALSE(Has(report, "****** Fact "));
  }
}

TEST(Trace, StartAsksBeforeItReplacesATraceFileAndNoLeavesItAlone) {
  const XServer server;
  const TraceSession trace{server};
  server.UserDirectory().Write("x.trc", "an earlier trace");
  trace.Dialog().Item(kStart).Click();
  WaitFor([] { return Desktop::MessageBoxText().has_value(); }, "the question to overwrite");
  Desktop::AnswerMessageBox(kXNo);
  // The states of the buttons are read only once the box has gone, so that they show what the
  // answer led to and not what held while the question was open.
  WaitFor([] { return !Desktop::MessageBoxText().has_value(); }, "the question to go");
  EXPECT_TRUE(trace.Dialog().Item(kStart).Enabled());
  EXPECT_FALSE(trace.Dialog().Item(kStop).Enabled());
  EXPECT_EQ(trace.TraceBytes(), "an earlier trace");
}

TEST(Trace, AFirstConversionNeedsNoFilterFile) {
  const XServer server;
  // The dialog is opened by hand here because TraceSession would write "(none)" into the filter
  // field. This test needs the field as the dialog itself fills it.
  server.CommandWindow().Post(kWmSysCommand, kTraceCommand);
  const Window dialog = Desktop::WaitForDialog("X Protocol Trace");
  // Its own icon stands in its title bar: the red of the magnifier.
  const Image corner = dialog.PixelsWithFrame().Crop({0, 0, 24, 24});
  // A pixel is read as 0xRRGGBB and counts as red when red is above 0x90 and both others are below
  // 0x70. 0xC02020 counts; white, 0xFFFFFF, does not, since its green and blue are too high.
  EXPECT_GT(std::ranges::count_if(
                corner.pixels,
                [](Rgb pixel) { return (pixel >> 16) > 0x90 && (pixel >> 8 & 0xFF) < 0x70 && (pixel & 0xFF) < 0x70; }),
            0);
  // Eight bytes with no record after them are enough of a trace to convert. The length has to be
  // given, since the bytes begin with a zero.
  server.UserDirectory().Write("x.trc", std::string("\x00\x07\x02\x05\x00\x00\x00\x00", 8));
  dialog.Item(kTraceFile).SetText(server.UserDirectory().WindowsPath("x.trc"));
  dialog.Item(kReportFile).SetText(server.UserDirectory().WindowsPath("x.txt"));
  dialog.Item(kConvert).Click();
  // A message box ends the wait too, so a refusal is reported with its own text and not as a wait
  // that ran out. It is then answered, so that the conversion can end and the button come back.
  WaitFor([&] { return server.UserDirectory().Has("x.txt") || Desktop::MessageBoxText().has_value(); },
          "the conversion");
  const std::optional<std::string> refusal = Desktop::MessageBoxText();
  EXPECT_FALSE(refusal.has_value()) << *refusal;
  if (refusal) Desktop::AnswerMessageBox(kXOk);
  WaitFor([&] { return dialog.Item(kConvert).Enabled(); }, "the conversion to end");
  EXPECT_TRUE(Has(server.UserDirectory().Read("x.txt").value_or(""), "****** Output filter name: (none) "));
}

// View shows the report in the editor that the settings name; an empty filter name is a file that cannot be loaded.
TEST(Trace, ViewUsesTheChosenEditorAndAnEmptyFilterNameIsRefused) {
  // The path leads nowhere on purpose: the start must fail, and the error then names the editor
  // that was tried, which shows that the setting was used.
  const XServer server{{.strings = {{StringSetting::TextEditor, "C:\\nowhere\\editor.exe"}}}};
  const TraceSession trace{server};
  server.UserDirectory().Write("x.txt", "an earlier report");
  trace.Dialog().Item(kView).Click();
  WaitFor([] { return Desktop::MessageBoxText().has_value(); }, "the editor to fail");
  EXPECT_TRUE(Has(Desktop::AnswerMessageBox(kXOk), "C:\\nowhere\\editor.exe")) << "the editor of the settings";
  server.UserDirectory().Write("x.trc", std::string("\x00\x07\x02\x05\x00\x00\x00\x00", 8));
  trace.Dialog().Item(kFilterFile).SetText("");
  trace.Dialog().Item(kConvert).Click();
  WaitFor([] { return Desktop::MessageBoxText().has_value(); }, "the refusal");
  EXPECT_TRUE(Has(Desktop::AnswerMessageBox(kXOk), "The filter file \"\" cannot be loaded."));
  // The filter is refused before the report is touched, so the earlier text is still there.
  EXPECT_EQ(server.UserDirectory().Read("x.txt"), "an earlier report");
}

// Keycodes are named from the min-keycode of the last connection set-up printed, in a later conversion too.
TEST(Trace, AConversionNamesKeycodesByTheLastSetUpOfAnEarlierOne) {
  const XServer server;
  const TraceSession trace{server};
  // Puts the 8-byte head of a full trace in front of the records. The head is the same as in the
  // traces of the other tests that are written by hand.
  const auto file = [](const base::ByteWriter& records) {
    base::ByteWriter whole;
    whole.U8(0).U8(7).U8(2).U8(5).U32(0).Bytes(records.View());
    return std::string(reinterpret_cast<const char*>(whole.View().data()), whole.View().size());
  };
  base::ByteWriter setup;  // a set-up reply of 32 bytes of data, min-keycode 20
  setup.U8(1).U8(5).U32(1).U8(1).U8(0).U16(11).U16(0).U16(8);
  // After the 6 bytes that open the record come 26 + 1 + 1 + 4 = 32 bytes of data, which is what
  // the length field 8 above announces in units of 4 bytes. The 20 stands at offset 26 of the
  // data, the place of min-keycode, and the 200 after it is max-keycode.
  setup.U8(1).U8(5).U32(1).Zeros(26).U8(20).U8(200).Zeros(4);
  server.UserDirectory().Write("x.trc", file(setup));
  EXPECT_TRUE(Has(trace.Convert(), "min-keycode: 20 (^A)\n"));
  base::ByteWriter key;  // KeyPress of keycode 21
  // The event is the usual 32 bytes, 1 + 1 + 2 + 28, with type 2 for KeyPress. This file has no
  // set-up, so the smallest keycode 20 can only come from the conversion before: 20 was ^A, and
  // 21, one place further, is ^B.
  key.U8(1).U8(4).U32(2).U8(2).U8(21).U16(1).Zeros(28);
  server.UserDirectory().Write("x.trc", file(key));
  EXPECT_TRUE(Has(trace.Convert(), "detail: 21 (^B)\n"));
}

TEST(Trace, AFilterSavedFromItsDialogHidesEventsAndOtherClients) {
  const XServer server;
  const TraceSession trace{server};
  trace.Start(true);
  ASSERT_EQ(server.Run("xdpyinfo >/dev/null").status, 0);
  {
    const auto xlogo = server.StartClient("xlogo -geometry 50x50");
    XServer::TopLevel("xlogo");  // its window is mapped and drawn, which gives events
    ASSERT_EQ(server.Run("xdpyinfo >/dev/null").status, 0);
  }
  trace.Stop();
  const std::string all = trace.Convert();
  // The trace must hold events to begin with, or their absence from the filtered report below
  // would prove nothing.
  ASSERT_TRUE(Has(all, ".......EVENT:"));

  trace.Dialog().Item(kFilterFile).SetText(server.UserDirectory().WindowsPath("x.flt"));
  trace.Dialog().Item(kEditFilter).Click();
  Window filter = Desktop::WaitForDialog("Trace Output Filter");
  filter.Item(kKindEvents).Click();
  // The level buttons act on the kind of record that is chosen. The wait makes sure that the click
  // on the level reaches the events and not the kind shown before.
  WaitFor([&] { return filter.Item(kKindEvents).Checked(); }, "the events list");
  filter.Item(kLevel0).Click();
  filter.Item(kSaveFilter).Click();
  WaitFor([&] { return !filter.Exists(); }, "the filter dialog to close");
  EXPECT_EQ(server.UserDirectory().Read("x.flt").value_or("").size(), 1268u);
  const std::string quiet = trace.Convert();
  EXPECT_FALSE(Has(quiet, ".......EVENT:"));
  // Requests are still reported, so the level was set for the events alone.
  EXPECT_TRUE(Has(quiet, "Client 1 -->"));

  trace.Dialog().Item(kEditFilter).Click();
  filter = Desktop::WaitForDialog("Trace Output Filter");
  filter.Item(kClientRange).Click();
  filter.Item(kClientFrom).SetText("2");
  filter.Item(kClientTo).SetText("2");
  filter.Item(kSaveFilter).Click();
  // The first save made x.flt, so this one has to pass the question to overwrite before the dialog
  // closes.
  WaitFor([] { return Desktop::MessageBoxText().has_value(); }, "the question to overwrite");
  Desktop::AnswerMessageBox(kXYes);
  WaitFor([&] { return !filter.Exists(); }, "the filter dialog to close");
  const std::string ranged = server.UserDirectory().Read("x.flt").value_or("");
  // A filter with a client range is 28 bytes longer than one without, 1296 against 1268. The
  // switch read below is at offset 1272, 4 bytes into that addition.
  ASSERT_EQ(ranged.size(), 1296u);
  // The client range's switch holds 3 for a ticked check box.
  EXPECT_EQ(ranged.substr(1272, 4), std::string("\x03\x00\x00\x00", 4));
  const std::string second = trace.Convert();
  EXPECT_FALSE(Has(second, "Client 1 -->"));
  EXPECT_TRUE(Has(second, "Client 2 -->"));
  // This visit to the dialog changed only the client range. Events stay hidden because the level
  // saved the first time was loaded from the file and written back with the range.
  EXPECT_FALSE(Has(second, ".......EVENT:"));
}

// Cancel after a change offers to save: Yes, and then keeping the file or a file that cannot be written, closes the
// dialog without saving.
TEST(Trace, SavingOnCancelClosesTheFilterDialogWhenTheFileIsKeptOrCannotBeWritten) {
  const XServer server;
  const TraceSession trace{server};
  // 1268 bytes is the size of a filter saved without a client range, so the dialog can load this
  // one. It is kept to compare with after each case.
  const std::string kept(1268, '\0');
  server.UserDirectory().Write("x.flt", kept);
  const struct {
    std::string name;
    std::string_view asked;
    int answer;
  } cases[] = {
      {server.UserDirectory().WindowsPath("x.flt"), "exists", kXNo},
      {server.UserDirectory().WindowsPath("no such folder\\x.flt"), "cannot be written", kXOk},
  };
  for (const auto& filterCase : cases) {
    trace.Dialog().Item(kFilterFile).SetText(filterCase.name);
    trace.Dialog().Item(kEditFilter).Click();
    const Window filter = Desktop::WaitForDialog("Trace Output Filter");
    filter.Item(kKindEvents).Click();
    WaitFor([&] { return filter.Item(kKindEvents).Checked(); }, "the events list");
    filter.Item(kLevel1).Click();
    filter.Command(kIdCancel);
    WaitFor([] { return Desktop::MessageBoxText().has_value(); }, "the question to save");
    Desktop::AnswerMessageBox(kXYes);
    // The question to save and the box that follows are both message boxes, so waiting for just
    // any box could catch the first one on its way out. Only the second names the file, in
    // quotation marks, and that tells them apart.
    WaitFor([] { return Has(Desktop::MessageBoxText().value_or(""), "\""); }, "the file's question or error");
    EXPECT_TRUE(Has(Desktop::AnswerMessageBox(filterCase.answer), filterCase.asked)) << filterCase.name;
    filter.WaitUntilGone();
    EXPECT_EQ(server.UserDirectory().Read("x.flt").value_or(""), kept);
  }
}

TEST(Trace, TheFilterDialogShowsALongNameByItsDriveAndFile) {
  const XServer server;
  const TraceSession trace{server};
  const std::string name = "C:\\filters of the trace\\kept for the long run\\by their clients\\events.flt";
  trace.Dialog().Item(kFilterFile).SetText(name);
  trace.Dialog().Item(kEditFilter).Click();
  const Window filter = Desktop::WaitForDialog("Trace Output Filter");
  // The folders "filters of the trace" and "kept for the long run" give way to dots; the drive,
  // the last folder and the file name stay.
  EXPECT_EQ(filter.Item(kFilterName).Text(), "C:\\...\\by their clients\\events.flt");
  filter.Command(kCloseFilter);
  filter.WaitUntilGone();
}

TEST(Trace, CancelInTheFilterDialogForgetsTheFileLastChosen) {
  const XServer server;
  const TraceSession trace{server};
  const std::string chosen = server.UserDirectory().WindowsPath("chosen.flt");
  // Close and Cancel are tried in this order on the same file. After Close the choice is
  // remembered, so the take button brings chosen.flt back; after Cancel it has been forgotten,
  // even though the round before had remembered the same name.
  for (const bool cancel : {false, true}) {
    trace.Dialog().Item(kBrowseFilter).Click();
    const Window browse = Desktop::WaitForDialog("Trace Filter File");
    browse.Child({.className = "Edit"}).SetText(chosen);
    browse.Command(kIdOk);
    const Window filter = Desktop::WaitForDialog("Trace Output Filter");
    filter.Command(cancel ? int{kIdCancel} : int{kCloseFilter});
    filter.WaitUntilGone();
    EXPECT_EQ(trace.Dialog().Item(kFilterFile).Text(), chosen);
    // The field is overwritten so that only the take button can bring the chosen name back into
    // it.
    trace.Dialog().Item(kFilterFile).SetText("(none)");
    trace.Dialog().Item(kTakeFilter).Click();
    EXPECT_EQ(trace.Dialog().Item(kFilterFile).Text(), cancel ? "(none)" : chosen);
  }
}

TEST(Trace, SelectedClientsArePickedByTheirWindows) {
  const XServer server;
  const TraceSession trace{server};
  // This client is connected but its window is not picked. It later sends UnmapWindow, the picked
  // one MapWindow, so the request names alone tell whose records are in the report.
  const XClient other = server.Connect();
  const XClient client = server.Connect();
  const auto window = client.CreateWindow(client.Root(), {600, 500, 200, 150});
  client.SetTitle(window, "picked");
  client.MapAndWait(window);
  const Window shown = XServer::TopLevel("picked");
  trace.Dialog().Item(kSelectedClients).Click();
  trace.Dialog().Item(kStart).Click();
  const Window pick = Desktop::WaitForDialog("Pick a Client");
  // With the mouse captured, Windows gives the click to the dialog, in the dialog's coordinates.
  const Point target = shown.ToScreen({50, 50});
  const Point origin = pick.ToScreen({0, 0});
  // A point left of or above the dialog gives a negative difference, and the cast keeps its low 16
  // bits, as Windows packs mouse positions. With x = -50 and y = 30 the halves are 0xFFCE and
  // 0x001E, together 0x001EFFCE. Without the cast, the sign bits of x would run over y.
  const auto x = static_cast<uint16_t>(target.x - origin.x);
  const auto y = static_cast<uint16_t>(target.y - origin.y);
  pick.Post(kWmLeftButtonDown, 1, int64_t{y} << 16 | x);
  WaitFor([&] { return trace.Dialog().Item(kStop).Enabled(); }, "the trace to start");
  xcb_unmap_window(other, other.Root());
  // Each client waits for the server to have taken its request. Otherwise the trace could stop
  // first, and a missing UnmapWindow would say nothing about the choice of clients.
  other.Sync();
  xcb_map_window(client, window);
  client.Sync();
  trace.Stop();
  const std::string report = trace.Convert();
  EXPECT_TRUE(Has(report, ".....REQUEST: MapWindow"));
  EXPECT_FALSE(Has(report, ".....REQUEST: UnmapWindow"));
}

// Another program that comes in front ends picking: the user is asked again, and No leaves the trace stopped.
TEST(Trace, AnotherProgramInFrontEndsPicking) {
  const XServer server;
  const TraceSession trace{server};
  trace.Dialog().Item(kSelectedClients).Click();
  trace.Dialog().Item(kStart).Click();
  Desktop::WaitForDialog("Pick a Client");
  server.TheDesktop().Start("notepad.exe");
  WaitFor([] { return Desktop::MessageBoxText().has_value(); }, "the question to pick again");
  EXPECT_TRUE(Has(Desktop::AnswerMessageBox(kXNo), "No client window was picked."));
  WaitFor([] { return !Desktop::MessageBoxText().has_value(); }, "the question to go");
  EXPECT_FALSE(trace.Dialog().Item(kStop).Enabled());
  EXPECT_TRUE(trace.Dialog().Item(kStart).Enabled());
}

TEST(Trace, AClientIsPickedInAScrolledScreenWindow) {
  constexpr unsigned kWmHScroll = 0x0114;
  constexpr unsigned kWmVScroll = 0x0115;
  constexpr int kThumbPosition = 4;
  const XServer server{{.numbers = {{Setting::ScreenWindowMode, 1},
                                    {Setting::FramedScreenWindow, 0},
                                    {Setting::ScreenWidth, 2000},
                                    {Setting::ScreenHeight, 1500}}}};
  const TraceSession trace{server};
  const XClient client = server.Connect();
  const auto window = client.CreateWindow(client.Root(), {1650, 1050, 200, 150});
  client.MapAndWait(window);
  const Window screen = Desktop::WaitForWindow({.className = "ZTClientClass"});
  // The display of 2000 x 1500 is larger than the Windows screen, so the window at 1650, 1050 can
  // be reached only by scrolling. Each scroll message carries the position in its high word and
  // the thumb code in its low word, and is sent, not posted, so the scroll is done before the
  // click is worked out.
  const Point scroll{900, 600};
  screen.Send(kWmHScroll, int64_t{scroll.x} << 16 | kThumbPosition);
  screen.Send(kWmVScroll, int64_t{scroll.y} << 16 | kThumbPosition);
  trace.Dialog().Item(kSelectedClients).Click();
  trace.Dialog().Item(kStart).Click();
  const Window pick = Desktop::WaitForDialog("Pick a Client");
  // The middle of the window, in the screen window's client area after the scroll, clear of the dialogs.
  const Point target = screen.ToScreen({1650 + 100 - scroll.x, 1050 + 75 - scroll.y});
  const Point origin = pick.ToScreen({0, 0});
  const auto x = static_cast<uint16_t>(target.x - origin.x);
  const auto y = static_cast<uint16_t>(target.y - origin.y);
  pick.Post(kWmLeftButtonDown, 1, int64_t{y} << 16 | x);
  // A pick that finds no client brings up a question. It ends the wait as well, so the failure
  // shows its text, and it is answered with No so that no box stays open.
  WaitFor([&] { return trace.Dialog().Item(kStop).Enabled() || Desktop::MessageBoxText().has_value(); },
          "the trace to start");
  const std::optional<std::string> question = Desktop::MessageBoxText();
  EXPECT_FALSE(question.has_value()) << *question;
  if (question) Desktop::AnswerMessageBox(kXNo);
}

TEST(Trace, ReplayingATraceOfXlogoDrawsTheLogoAgain) {
  const XServer server;
  const TraceSession trace{server};
  trace.Start(false);
  // Of the 100 x 100 = 10000 pixels, more than 1000 must be red, the logo, and more than 5000
  // blue, its background. An empty or half-drawn window fails one of the two.
  const auto logoDrawn = [](const Window& window) {
    return window.Pixels().Count(0xFF0000) > 1000 && window.Pixels().Count(0x0000FF) > 5000;
  };
  {
    const auto xlogo = server.StartClient("xlogo -fg red -bg blue -geometry 100x100");
    const Window window = XServer::TopLevel("xlogo");
    WaitFor([&] { return logoDrawn(window); }, "the logo");
    trace.Stop();
  }
  // The first xlogo has to be gone before the replay, or the search by title below would find the
  // old window and pass without anything having been replayed.
  WaitFor([] { return Desktop::FindAll({"ZTClientClass", "xlogo"}).empty(); }, "xlogo to end");
  trace.Dialog().Item(kReplay).Click();
  const Window again = XServer::TopLevel("xlogo");
  WaitFor([&] { return logoDrawn(again); }, "the logo drawn again");
  // Closing the hidden window of the replay program ends it, and the window it had drawn goes too.
  Desktop::WaitForWindow({.className = "ZTReplayClass", .hiddenToo = true}).Close();
  WaitFor([] { return Desktop::FindAll({"ZTClientClass", "xlogo"}).empty(); }, "the replayed window to go");
}

TEST(Trace, ReplayRefusesANameThatWouldChangeItsCommandLine) {
  const XServer server;
  const TraceSession trace{server};
  const std::string folder = server.UserDirectory().WindowsPath("");
  // In a quoted command line, the quotation mark in the first name would close the argument and
  // turn -f into an option of its own. The second name is over 800 characters long. Both must be
  // refused before a program is started, so no replay window may exist, not even a hidden one.
  for (const std::string& name : {folder + "x\" -f\"other.trc", folder + std::string(800, 'x') + ".trc"}) {
    trace.Dialog().Item(kTraceFile).SetText(name);
    trace.Dialog().Item(kReplay).Click();
    WaitFor([] { return Desktop::MessageBoxText().has_value(); }, "the refusal");
    EXPECT_TRUE(Has(Desktop::AnswerMessageBox(kXOk), "The trace replay program could not be started."));
    EXPECT_TRUE(Desktop::FindAll({.className = "ZTReplayClass", .hiddenToo = true}).empty());
  }
}

TEST(Trace, NeitherFileNorReportHoldsTheCookieOfAClient) {
  const XServer server{{.numbers = {{Setting::AccessControl, 2}}}};
  const std::string cookie = "00112233445566778899aabbccddeeff";
  // The same cookie goes into the server's file here and into the client's own authority file
  // below, so xdpyinfo really presents it when it connects and the trace has something to leave
  // out.
  server.Run("xauth -f " + ShellQuote(server.UserDirectory().Path("ztauth")) + " add :9 . " + cookie);
  const TraceSession trace{server};
  trace.Start(true);
  ASSERT_EQ(server.Run("xauth add $DISPLAY . " + cookie + " && xdpyinfo >/dev/null").status, 0);
  trace.Stop();
  std::string bytes;
  // Two hex digits make one byte: "aa" becomes 170. The 32 digits give the 16 bytes as they go
  // over the wire, which is the form a trace file would hold.
  for (size_t i = 0; i < cookie.size(); i += 2) bytes += static_cast<char>(std::stoi(cookie.substr(i, 2), nullptr, 16));
  const std::string file = trace.TraceBytes();
  EXPECT_EQ(file.find(bytes), std::string::npos);
  // The first six bytes are looked for as well, since a record cut short could hold a part of the
  // cookie that the search for the whole would miss.
  EXPECT_EQ(file.find(bytes.substr(0, 6)), std::string::npos);
  const std::string report = trace.Convert();
  EXPECT_TRUE(Has(report, "  Auth-protocol-name: \"MIT-MAGIC-COOKIE-1\"\n"));
  EXPECT_TRUE(Has(report, "  Auth-protocol-data: \"^@^@^@^@^@^@^@^@^@^@^@^@^@^@^@^@\"\n"));
  EXPECT_FALSE(Has(report, cookie));
  EXPECT_FALSE(Has(report, "00 11 22 33"));
}

// The lines below the headings of one client's records, but for the ends of requests: a request's end is recorded
// only when the clock has moved since it began, which the machine's load decides.
std::vector<std::string> FieldLines(const std::string& report, int client) {
  std::vector<std::string> lines;
  bool inClient = false;
  size_t start = 0;
  while (start < report.size()) {
    // For a last line without a new line, end is npos: substr then takes the rest, and start is
    // set to the size, which ends the loop.
    const size_t end = report.find('\n', start);
    const std::string line = report.substr(start, end - start);
    start = end == std::string::npos ? report.size() : end + 1;
    if (line.starts_with("#")) {
      const std::string mine = "client(" + std::to_string(client) + ")";
      // Headings name the client in two ways. The arrow and the closing bracket belong to the
      // search, so client 1 does not match client 12. Lines before the first heading, those of the
      // report's head, are left out because inClient starts as false.
      inClient = Has(line, "Client " + std::to_string(client) + " -->") || Has(line, mine);
      continue;
    }
    if (inClient && !Has(line, "END REQUEST") && !Has(line, "Elapsed Time:")) lines.push_back(line);
  }
  return lines;
}

TEST(Trace, ClientsOfBothByteOrdersGiveTheSameLines) {
  const XServer server;
  const TraceSession trace{server};
  trace.Start(true);
  for (const base::ByteOrder order : {base::ByteOrder::Little, base::ByteOrder::Big}) {
    RawClient client = server.ConnectRaw(order);
    // The first client creates the atom and the second gets the same one for the same name, so the
    // atom's value makes no difference between their lines.
    const uint32_t atom = client.Ask(XCB_INTERN_ATOM, 0, client.Body().U16(5).U16(0).Text("TRACE")).U32(8);
    // The four bytes of 0x12345678 all differ, so a value left in the wrong byte order would show
    // in the report. The format of 32 bits makes the server swap each item as a whole.
    client.Check(
        XCB_CHANGE_PROPERTY, 0,
        client.Body().U32(client.Root()).U32(atom).U32(XCB_ATOM_INTEGER).U8(32).Zeros(3).U32(2).U32(7).U32(0x12345678));
    client.Ask(XCB_GET_PROPERTY, 0, client.Body().U32(client.Root()).U32(atom).U32(0).U32(0).U32(9));
    client.Ask(XCB_GET_GEOMETRY, 0, client.Body().U32(client.Root()));
    client.Ask(XCB_QUERY_EXTENSION, 0, client.Body().U16(5).U16(0).Text("SHAPE"));
    // An extension's request too, which its swapper hands on in the server's order: SYNC's Initialize.
    const XPacket sync = client.QueryExtension("SYNC");
    client.Ask(sync.U8(9), 0, client.Body().U8(3).U8(1).Zeros(2));
  }
  trace.Stop();
  const std::string report = trace.Convert();
  const std::vector<std::string> little = FieldLines(report, 1);
  const std::vector<std::string> big = FieldLines(report, 2);
  // Two empty lists would be equal, so a minimum of lines is asked for before they are compared.
  ASSERT_GT(little.size(), 20u);
  std::vector<std::string> differing;
  // Runs to the end of the longer list, with an empty string for a line that is not there, so a
  // record that only one client has shows up as a difference.
  for (size_t i = 0; i < std::max(little.size(), big.size()); ++i) {
    const std::string a = i < little.size() ? little[i] : "";
    const std::string b = i < big.size() ? big[i] : "";
    if (a != b) differing.push_back(a + " | " + b);
  }
  // Only what names the connection itself differs: its byte order and its range of ids.
  for (const std::string& line : differing)
    EXPECT_TRUE(Has(line, "byte-order") || Has(line, "resource-id-base")) << line;
  EXPECT_TRUE(Has(report, "                data: 07 00 00 00 78 56 34 12 \n"));
  // Its reply is named by its own request, not by the one before it.
  EXPECT_TRUE(std::ranges::any_of(big, [](const std::string& line) {
    return Has(line, ".....REQUEST: **EXTENSION** (") || Has(line, "------Extension REQUEST opcode: ");
  }));
  EXPECT_TRUE(
      std::ranges::any_of(big, [](const std::string& line) { return Has(line, ".......REPLY: **EXTENSION** ("); }));
  // Unrecorded, the request would leave its reply to the QueryExtension before it: SHAPE's and SYNC's are the two.
  EXPECT_EQ(std::ranges::count_if(big, [](const std::string& line) { return Has(line, "REPLY: QueryExtension"); }), 2);
}

// GLX requests and replies are recorded as GLX records for clients of either byte order, in the server's order.
TEST(Trace, GlxRequestsAndRepliesOfBothByteOrdersAreRecorded) {
  constexpr uint8_t kQueryServerString = 19;
  constexpr uint32_t kVersionName = 2;
  constexpr uint8_t kWaitGl = 8;
  constexpr uint8_t kVendorPrivate = 16;
  constexpr int kBadContextTag = 4;
  const XServer server;
  const TraceSession trace{server};
  trace.Start(true);
  for (const base::ByteOrder order : {base::ByteOrder::Little, base::ByteOrder::Big}) {
    RawClient client = server.ConnectRaw(order);
    const XPacket glx = client.QueryExtension("GLX");
    ASSERT_EQ(glx.U8(8), 1) << "GLX is there";
    const XPacket version = client.Ask(glx.U8(9), kQueryServerString, client.Body().U32(0).U32(kVersionName));
    ASSERT_EQ(version.U32(12), 4u);  // "1.0" and its terminating zero
    // A request of the GL thread, and the vendor's code of a vendor's request.
    EXPECT_EQ(client.Check(glx.U8(9), kWaitGl, client.Body().U32(0x00000007)).ErrorCode(), glx.U8(11) + kBadContextTag);
    EXPECT_EQ(client.Check(glx.U8(9), kVendorPrivate, client.Body().U32(0x12345678).U32(0)).ErrorCode(), 0);
  }
  trace.Stop();
  const std::string report = trace.Convert();
  // The requests' lengths and the vendor's code read as the server's order has them.
  const auto glxWords = [&](int client) {
    std::vector<std::string> words;
    for (const std::string& line : FieldLines(report, client))
      if (Has(line, "request length") || Has(line, "vender-specific")) words.push_back(line);
    return words;
  };
  // Without this, two empty lists would pass the comparison below.
  ASSERT_FALSE(glxWords(1).empty());
  EXPECT_EQ(glxWords(2), glxWords(1));
  for (const int client : {1, 2}) {
    SCOPED_TRACE(client);
    const std::vector<std::string> lines = FieldLines(report, client);
    for (const std::string_view expected :
         {".....REQUEST: GLXQueryServerString", ".......REPLY: GLXQueryServerString", "server string: 31 2e 30 00 ",
          ".....REQUEST: GLXWaitGL", ".....REQUEST: GLXVendorPrivate", "0x12345678"}) {
      EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& line) { return Has(line, expected); })) << expected;
    }
  }
}

TEST(Trace, CancelAndCloseEndALongConversionEarly) {
  constexpr int kProgressCancel = 15005;
  const XServer server;
  const TraceSession trace{server};
  std::string file("\x00\x07\x02\x05\x00\x00\x00\x00", 8);
  // The last 8 bytes are the request itself: opcode 8 for MapWindow, length 2 in units of 4 bytes,
  // and the window 0x00400001, low byte first. With the 10 bytes before them a record has 18, so
  // 1500000 records make a file of about 27 MB, long enough to be interrupted.
  const std::string mapWindow("\x01\x02\x00\x00\x00\x00\x01\x00\x02\x00\x08\x00\x02\x00\x01\x00\x40\x00", 18);
  for (int i = 0; i < 1500000; ++i) file += mapWindow;
  server.UserDirectory().Write("x.trc", file);
  // Cancel comes first because closing takes the trace dialog away, and nothing could be converted
  // after it.
  for (const bool closing : {false, true}) {
    trace.Dialog().Item(kConvert).Click();
    const Window progress = Desktop::WaitForDialog("Converting Trace");
    EXPECT_FALSE(trace.Dialog().Item(kStart).Enabled());
    // The filter that the conversion reads stays as it was loaded.
    EXPECT_FALSE(trace.Dialog().Item(kEditFilter).Enabled());
    EXPECT_FALSE(trace.Dialog().Item(kBrowseFilter).Enabled());
    if (closing)
      trace.Dialog().Item(kCloseTrace).Click();
    else
      progress.Item(kProgressCancel).Click();
    WaitFor([&] { return !progress.Exists(); }, "the conversion to end");
    EXPECT_FALSE(Desktop::MessageBoxText().has_value());
    if (closing) trace.Dialog().WaitUntilGone();
  }
  const std::string report = server.UserDirectory().Read("x.txt").value_or("");
  EXPECT_NE(report.find(".....REQUEST: MapWindow"), std::string::npos);
  // The number equals the count of records written to the file. That a MapWindow is in the report
  // and this heading is not shows a conversion that began and stopped before the end, keeping what
  // it had written.
  EXPECT_EQ(report.find("#1500000:"), std::string::npos);
}

}  // namespace
}  // namespace testing
