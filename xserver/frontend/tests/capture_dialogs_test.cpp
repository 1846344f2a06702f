// The capture dialogs: the export dialog, the output dialog and the selection chooser.
#include <sstream>

#include "base/text.h"
#include "testing/pdf_printer.h"
#include "xserver/desktop/tests/on_the_desktop.h"

namespace testing {
namespace {

constexpr int kExport = 0x70;
constexpr int kChooseSelection = 0xA0;
constexpr int kCopyGraphics = 0x80;
constexpr int kCopyWindow = 0x90;
constexpr int kAbout = 0x30;
constexpr int kAboutPages = 11010;
constexpr int kAboutList = 11011;
constexpr int kAboutCopy = 11020;
constexpr int kToClipboard = 19004;
constexpr int kToPrinter = 19005;
constexpr int kToFile = 19006;
constexpr int kSelection = 19007;
constexpr int kSelectionList = 20002;
constexpr char kExportTitle[] = "Export Selection";
// A selection that the clipboard bridge leaves alone.
constexpr char kExportedBuffer[] = "CUT_BUFFER5";

struct Exporting : ::testing::Test {
  void SetUp() override { Desktop::SetClipboard("before"); }

  // The data is there, so the clipboard and file boxes become enabled; the printer's only when a printer is.
  void SendTo(const Window& dialog, bool clipboard, bool file, bool printer) const {
    for (const auto [box, on] : {std::pair{kToClipboard, clipboard}, {kToFile, file}, {kToPrinter, printer}}) {
      if (on || box != kToPrinter) WaitFor([&] { return dialog.Item(box).Enabled(); }, "the box to be enabled");
      if (dialog.Item(box).Enabled()) dialog.Item(box).SetChecked(on);
    }
  }

  void SetRootProperty(const std::string& name, xcb_atom_t type, uint8_t format, const std::string& bytes) const {
    client.Check(xcb_change_property_checked(client, XCB_PROP_MODE_REPLACE, client.Root(), client.Atom(name), type,
                                             format, bytes.size() * 8 / format, bytes.data()));
  }

  // Opened, active and showing the buffer.
  Window OpenExport(const std::string& selection = kExportedBuffer) const {
    server.CommandWindow().Post(kWmSysCommand, kExport);
    const Window dialog = Desktop::WaitForDialog(kExportTitle);
    dialog.Activate();
    dialog.Item(kSelection).Select(selection);
    return dialog;
  }

  XServer server;
  XClient client = server.Connect();
};

TEST_F(Exporting, SendsTheChosenSelectionToTheClipboard) {
  SetRootProperty(kExportedBuffer, XCB_ATOM_STRING, 8, "exported text");
  const Window dialog = OpenExport();
  SendTo(dialog, true, false, false);
  EXPECT_EQ(Desktop::Clipboard(), "before");
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  EXPECT_EQ(Desktop::Clipboard(), "exported text");
}

// Each line end, whichever it was, becomes one CR LF pair; an empty line stays.
TEST_F(Exporting, TextGoesToAFileWithOneCarriageReturnAtEachLineEnd) {
  SetRootProperty(kExportedBuffer, XCB_ATOM_STRING, 8, "one\ntwo\r\n\nthree");
  const Window dialog = OpenExport();
  SendTo(dialog, false, true, false);
  dialog.Item(kIdOk).Click();
  const Window save = Desktop::WaitForDialog("Save Text");
  save.Child({.className = "Button", .id = kIdOk}).Click();
  dialog.WaitUntilGone();
  WaitFor([&] { return server.UserDirectory().Has("captu000.txt"); }, "the text file");
  EXPECT_EQ(server.UserDirectory().Read("captu000.txt"), "one\r\ntwo\r\n\r\nthree");
  EXPECT_EQ(Desktop::Clipboard(), "before");
}

// Choosing a file that is there asks before it is replaced; declining keeps it as it was.
TEST_F(Exporting, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  server.UserDirectory().Write("kept.txt", "earlier");
  SetRootProperty(kExportedBuffer, XCB_ATOM_STRING, 8, "later");
  const Window dialog = OpenExport();
  SendTo(dialog, false, true, false);
  dialog.Item(kIdOk).Click();
  const Window save = Desktop::WaitForDialog("Save Text");
  save.Child({.className = "Edit"}).SetText("kept.txt");
  save.Child({.className = "Button", .id = kIdOk}).Click();
  Desktop::AnswerMessageBox(kIdNo);  // the save dialog's question
  save.Child({.className = "Button", .id = kIdCancel}).Click();
  dialog.WaitUntilGone();
  EXPECT_EQ(server.UserDirectory().Read("kept.txt"), "earlier");
}

// The dialog's own messages leave the dialog manager's alone: a new default button is taken, and no selection is
// asked for.
TEST_F(Exporting, TheDialogManagerStillChoosesTheDefaultButton) {
  constexpr unsigned kSetDefaultId = 0x0401;
  constexpr unsigned kGetDefaultId = 0x0400;
  const Window dialog = OpenExport();
  dialog.Send(kSetDefaultId, kIdCancel);
  EXPECT_EQ(dialog.Send(kGetDefaultId) & 0xFFFF, kIdCancel);
}

TEST_F(Exporting, WithoutATargetWarnsAndClosesWithoutOutput) {
  SetRootProperty(kExportedBuffer, XCB_ATOM_STRING, 8, "kept back");
  const Window dialog = OpenExport();
  SendTo(dialog, false, false, false);
  dialog.Item(kIdOk).Click();
  EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find("(ZT4802)"), std::string::npos);
  dialog.WaitUntilGone();
  EXPECT_EQ(Desktop::Clipboard(), "before");
}

// The targets come from the settings only at the first opening; what the user leaves outlives a reset.
TEST_F(Exporting, TheTargetsLastChosenAreKeptAcrossAReset) {
  SetRootProperty(kExportedBuffer, XCB_ATOM_STRING, 8, "saved");
  const Window first = OpenExport();
  EXPECT_TRUE(first.Item(kToClipboard).Checked());
  SendTo(first, false, true, false);
  first.Item(kIdOk).Click();
  Desktop::WaitForDialog("Save Text").Child({.className = "Button", .id = kIdCancel}).Click();
  first.WaitUntilGone();
  server.Reset();
  const Window again = OpenExport();
  EXPECT_FALSE(again.Item(kToClipboard).Checked());
  EXPECT_TRUE(again.Item(kToFile).Checked());
}

// The boxes follow the root's property of the chosen selection as it comes and changes.
TEST_F(Exporting, TargetsFollowTheTypeOfTheSelectionData) {
  const Window dialog = OpenExport();
  const auto enabled = [&] { return std::pair{dialog.Item(kToClipboard).Enabled(), dialog.Item(kToFile).Enabled()}; };
  WaitFor([&] { return enabled() == std::pair{false, false}; }, "no target without data");
  EXPECT_FALSE(dialog.Item(kToPrinter).Enabled());

  const uint32_t pixmap = client.CreatePixmap(8, 8);
  const struct {
    xcb_atom_t type;
    uint8_t format;
    std::string bytes;
    std::pair<bool, bool> clipboardAndFile;
  } rows[] = {
      {XCB_ATOM_STRING, 8, "text", {true, true}},
      {XCB_ATOM_INTEGER, 32, std::string("\1\0\0\0", 4), {true, false}},
      {XCB_ATOM_BITMAP, 32, std::string(reinterpret_cast<const char*>(&pixmap), 4), {true, true}},
      {client.Atom("COMPOUND_TEXT"), 8, "text", {true, true}},
  };
  for (const auto& row : rows) {
    SetRootProperty(kExportedBuffer, row.type, row.format, row.bytes);
    WaitFor([&] { return enabled() == row.clipboardAndFile; }, "the boxes to follow type " + std::to_string(row.type));
  }
}

// Choosing a selection that a client owns asks that client for its targets, to be written on the root.
TEST_F(Exporting, AsksTheOwnerOfTheChosenSelectionForItsTargets) {
  const xcb_window_t owner = client.CreateWindow(client.Root(), {0, 0, 10, 10});
  client.Check(xcb_set_selection_owner_checked(client, owner, XCB_ATOM_SECONDARY, XCB_CURRENT_TIME));
  OpenExport("SECONDARY");
  const auto request = client.WaitForEvent<xcb_selection_request_event_t>(XCB_SELECTION_REQUEST);
  EXPECT_EQ(request.owner, owner);
  EXPECT_EQ(request.requestor, client.Root());
  EXPECT_EQ(request.selection, XCB_ATOM_SECONDARY);
  EXPECT_EQ(request.target, client.Atom("TARGETS"));
  EXPECT_EQ(request.property, XCB_ATOM_SECONDARY);
}

TEST_F(Exporting, ClosesWhenTheUserTurnsToAnotherWindow) {
  const Window dialog = OpenExport();
  server.TheDesktop().Start("notepad.exe");
  Desktop::WaitForWindow({.className = "Notepad"}).Activate();
  dialog.WaitUntilGone();
}

// The picture of a copied window, from the user directory: its size and the colour at its centre.
struct SavedPicture {
  int width;
  int height;
  Rgb centre;
};

uint32_t Little(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int index = size; index-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes.at(at + index));
  return value;
}

// A bottom-up DIB of 24 or 32 bits a pixel behind its file header.
SavedPicture ReadPicture(const std::string& file) {
  EXPECT_EQ(file.substr(0, 2), "BM");
  const auto width = static_cast<int>(Little(file, 18, 4));
  const auto height = static_cast<int>(Little(file, 22, 4));
  const auto bytesPerPixel = static_cast<int>(Little(file, 28, 2)) / 8;
  const int stride = (width * bytesPerPixel + 3) / 4 * 4;
  const size_t centre = Little(file, 10, 4) + static_cast<size_t>(height - 1 - height / 2) * stride +
                        static_cast<size_t>(width / 2) * bytesPerPixel;
  return {width, height, Little(file, centre, 3)};
}

struct CopyingOut : OnTheDesktop {
  explicit CopyingOut(const XServerOptions& options = {}) : OnTheDesktop(options) { Desktop::SetClipboard("before"); }

  // Opened and active, with the boxes set.
  Window OpenOutput(const std::function<void()>& capture, const std::string& title, bool toClipboard,
                    bool toFile) const {
    capture();
    const Window dialog = Desktop::WaitForDialog(title);
    dialog.Activate();
    dialog.Item(kToClipboard).SetChecked(toClipboard);
    dialog.Item(kToFile).SetChecked(toFile);
    return dialog;
  }

  void CopyWindow(const TopLevel& window) const { window.native.Post(kWmSysCommand, kCopyWindow); }
};

// With numbered names on, the first free one of the stored base name is proposed in the user directory.
TEST(CopyOutput, AWindowGoesToTheProposedFile) {
  const CopyingOut x;
  x.server.UserDirectory().Write("captu000.bmp", "taken");
  const TopLevel window = x.Show(x.Prepare("copied"));
  const Window dialog = x.OpenOutput([&] { x.CopyWindow(window); }, "Copy Window", false, true);
  dialog.Item(kIdOk).Click();
  const Window save = Desktop::WaitForDialog("Save Picture");
  // Its file list has the id of OK too.
  save.Child({.className = "Button", .id = kIdOk}).Click();
  dialog.WaitUntilGone();
  WaitFor([&] { return x.server.UserDirectory().Has("captu001.bmp"); }, "the picture file");
  const SavedPicture picture = ReadPicture(*x.server.UserDirectory().Read("captu001.bmp"));
  EXPECT_EQ(picture.width, 200);
  EXPECT_EQ(picture.height, 150);
  EXPECT_EQ(picture.centre, kGreen);
  EXPECT_EQ(x.server.UserDirectory().Read("captu000.bmp"), "taken");
  EXPECT_EQ(Desktop::Clipboard(), "before");
}

// In the screen window, the user drags a rectangle, which leaves out its far corner.
TEST(CopyOutput, ADraggedAreaOfTheScreenGoesToAFile) {
  const CopyingOut x{{.numbers = {{Setting::ScreenWindowMode, 1}}}};
  x.client.MapAndWait(x.Prepare("area"));
  WaitFor([&] { return Desktop::Screenshot().Count(kGreen) == 200 * 150; }, "the client in the screen window");
  const Window screen = Desktop::WaitForWindow({.className = "ZTClientClass"});
  const auto drag = [&] {
    screen.Post(kWmSysCommand, kCopyGraphics);
    Desktop::WaitForWindow({.className = "ZtCopyGraphicsClass"});
    Desktop::Drag(screen.ToScreen({120, 110}), screen.ToScreen({170, 140}));
  };
  const Window dialog = x.OpenOutput(drag, "Copy Graphics", false, true);
  dialog.Item(kIdOk).Click();
  Desktop::WaitForDialog("Save Picture").Child({.className = "Button", .id = kIdOk}).Click();
  WaitFor([&] { return x.server.UserDirectory().Has("captu000.bmp"); }, "the picture file");
  const SavedPicture picture = ReadPicture(*x.server.UserDirectory().Read("captu000.bmp"));
  EXPECT_EQ(picture.width, 50);
  EXPECT_EQ(picture.height, 30);
  EXPECT_EQ(picture.centre, kGreen);
}

TEST(CopyOutput, CancelAndTurningAwaySendNothing) {
  const CopyingOut x;
  const TopLevel window = x.Show(x.Prepare("copied"));
  x.OpenOutput([&] { x.CopyWindow(window); }, "Copy Window", false, true).Item(kIdCancel).Click();
  WaitFor([] { return Desktop::FindAll({kDialogClass, "Copy Window"}).empty(); }, "the dialog to close on Cancel");
  const Window dialog = x.OpenOutput([&] { x.CopyWindow(window); }, "Copy Window", false, true);
  window.native.Activate();
  dialog.WaitUntilGone();
  EXPECT_FALSE(x.server.UserDirectory().Has("captu000.bmp"));
}

// Where no numbered name can be written, the plain one is logged and offered, and the save dialog offers the pattern.
// The name loses its extensions; the '.' in the folder's name stays.
TEST(CopyOutput, AProposalThatCannotBeWrittenGivesWayToThePattern) {
  constexpr int kFileName = 1148;
  XServerOptions options;
  const TempFolder elsewhere;
  options.strings[StringSetting::CaptureFileName] = elsewhere.WindowsPath("missing.d\\shot.x.bmp");
  const CopyingOut x{options};
  const TopLevel window = x.Show(x.Prepare("copied"));
  const Window dialog = x.OpenOutput([&] { x.CopyWindow(window); }, "Copy Window", false, true);
  dialog.Item(kIdOk).Click();
  const Window save = Desktop::WaitForDialog("Save Picture");
  EXPECT_EQ(save.Child({.className = "Edit", .id = kFileName}).Text(), "*.bmp");
  const std::string plain = elsewhere.WindowsPath("missing.d\\shot.bmp");
  EXPECT_NE(x.server.Log().find(plain + " is used instead. (ZT4800)"), std::string::npos) << x.server.Log();
  save.Child({.className = "Button", .id = kIdCancel}).Click();
  dialog.WaitUntilGone();
}

// The About box copies its page, the title first, through the output dialog.
TEST(CopyOutput, TheAboutPageGoesToTheClipboardWithCarriageReturns) {
  const CopyingOut x;
  x.server.CommandWindow().Post(kWmSysCommand, kAbout);
  const Window about = Desktop::WaitForDialog("About Vantorel X");
  WaitFor([&] { return !about.Item(kAboutList).Items().empty(); }, "the page's lines");
  std::string expected = about.Item(kAboutPages).Text() + "\r\n";
  for (const std::string& line : about.Item(kAboutList).Items()) expected += line + "\r\n";
  const Window dialog = x.OpenOutput([&] { about.Item(kAboutCopy).Click(); }, "Copy Text", true, false);
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  EXPECT_EQ(Desktop::Clipboard(), expected);
}

// A page with columns has its headers, each followed by a tab, on the line after the title.
TEST(CopyOutput, TheModulesPageIsCopiedWithItsColumnHeaders) {
  const CopyingOut x;
  x.server.CommandWindow().Post(kWmSysCommand, kAbout);
  const Window about = Desktop::WaitForDialog("About Vantorel X");
  about.Item(kAboutPages).Select("Modules in the server");
  WaitFor([&] { return about.Item(kAboutList).Items().size() > 1; }, "the modules");
  std::string expected = "Modules in the server\r\nName\tVersion\tSize\tPath\t\r\n";
  for (const std::string& line : about.Item(kAboutList).Items()) expected += line + "\r\n";
  const Window dialog = x.OpenOutput([&] { about.Item(kAboutCopy).Click(); }, "Copy Text", true, false);
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  EXPECT_EQ(Desktop::Clipboard(), expected);
}

TEST(CaptureCommands, TheSystemMenuOfAnXWindowOpensTheExportDialogAndTheChooser) {
  const OnTheDesktop x;
  const TopLevel window = x.Show(x.Prepare("with a menu"));
  window.native.Post(kWmSysCommand, kExport);
  Desktop::WaitForDialog(kExportTitle).Close();
  window.native.Post(kWmSysCommand, kChooseSelection);
  EXPECT_EQ(Desktop::WaitForDialog("Choose Selection").ProcessId(), x.server.Process().Id());
}

// Without a printer in the settings, the server takes the default one, keeps it, and prints on it.
struct ExportingToThePrinter : Exporting {
  static void SetUpTestSuite() { EnsurePdfQueue(); }
};

TEST_F(ExportingToThePrinter, TheDefaultPrinterIsStoredAndPrintsTheText) {
  const std::optional<std::string> device = XServer::Stored(2066);
  ASSERT_TRUE(device && !device->empty());
  EXPECT_EQ(RunCommand("lpstat -v " + ShellQuote(*device)).status, 0) << *device;
  EXPECT_EQ(XServer::Stored(2068), "CUPS:" + *device);

  server.UserDirectory().Write("marker", "");
  SetRootProperty(kExportedBuffer, XCB_ATOM_STRING, 8, "printed export text");
  const Window dialog = OpenExport();
  SendTo(dialog, false, false, true);
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  const PrintedPdf printed =
      WaitForPrintedPdf("*Vantorel*.pdf", server.UserDirectory().Path("marker"), "printed export text");
  EXPECT_EQ(printed.pages, 1);
  EXPECT_NE(printed.text.find("printed export text"), std::string::npos) << printed.text;
  EXPECT_EQ(Desktop::Clipboard(), "before");
}

// The horizontal resolution of the printed picture of that size in the first PDF file written since `marker`:
// the smaller it is, the wider the picture is on the page.
int PrintedPictureResolution(const std::string& marker, int width, int height) {
  int resolution = 0;
  WaitFor(
      [&] {
        const std::string files = RunCommand("find ~/PDF /var/spool/cups-pdf -name '*Vantorel*.pdf' -newer " +
                                             ShellQuote(marker) + " 2>/dev/null")
                                      .output;
        for (const std::string_view name : base::Split(files, '\n')) {
          const std::string file{name};
          if (file.empty()) continue;
          // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
          const std::string list = RunCommand("pdfimages -list " + ShellQuote(file)).output;
          for (const std::string_view line : base::Split(list, '\n')) {
            std::istringstream row{std::string{line}};
            std::string page, number, type, object, id;
            int imageWidth = 0, imageHeight = 0, xPpi = 0;
            std::string colour, components, bits, encoding, interpolated;
            row >> page >> number >> type >> imageWidth >> imageHeight >> colour >> components >> bits >> encoding >>
                interpolated >> object >> id >> xPpi;
            if (row && type == "image" && imageWidth == width && imageHeight == height) {
              resolution = xPpi;
              return true;
            }
          }
        }
        return false;
      },
      "the printed picture");
  return resolution;
}

// Without PrintScaling the page stands for the screen, whose width of 1024 pixels takes a page of at most 8.5 inches,
// so a picture has at least 1024 / 8.5 of its pixels an inch. With it, the picture fills the page's width. The two
// pictures differ in size, so that neither case takes the other's file.
struct PrintingAPicture : ::testing::TestWithParam<int> {
  static void SetUpTestSuite() { EnsurePdfQueue(); }
};

TEST_P(PrintingAPicture, KeepsItsShareOfTheScreenOrFillsThePageWidth) {
  const bool fitToPage = GetParam() != 0;
  const xcb_rectangle_t place = fitToPage ? xcb_rectangle_t{100, 100, 180, 120} : xcb_rectangle_t{100, 100, 200, 150};
  const CopyingOut x{{.numbers = {{Setting::PrintScaling, GetParam()}}}};
  const TopLevel window = x.Show(x.Prepare("printed", place));
  x.server.UserDirectory().Write("marker", "");
  const Window dialog = x.OpenOutput([&] { x.CopyWindow(window); }, "Copy Window", false, false);
  WaitFor([&] { return dialog.Item(kToPrinter).Enabled(); }, "the printer box to be enabled");
  dialog.Item(kToPrinter).SetChecked(true);
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  const int resolution = PrintedPictureResolution(x.server.UserDirectory().Path("marker"), place.width, place.height);
  if (fitToPage) {
    EXPECT_LE(resolution, place.width / 6) << "a page is wider than 6 inches";
  } else {
    EXPECT_GE(resolution, 1024 * 2 / 17);
  }
}

INSTANTIATE_TEST_SUITE_P(PrintScaling, PrintingAPicture, ::testing::Values(0, 1));

TEST(SelectionChooser, ListsTheSelectionsAndClosesOnOk) {
  XServer server;
  server.CommandWindow().Post(kWmSysCommand, kChooseSelection);
  const Window chooser = Desktop::WaitForDialog("Choose Selection");
  chooser.Activate();
  const std::vector<std::string> listed = chooser.Item(kSelectionList).Items();
  EXPECT_EQ(listed.size(), 11u);
  EXPECT_EQ(listed.front(), "PRIMARY");
  chooser.Item(kSelectionList).Select(kExportedBuffer);
  chooser.Item(kIdOk).Click();
  chooser.WaitUntilGone();

  // The export dialog starts with the chosen selection.
  server.CommandWindow().Post(kWmSysCommand, kExport);
  const Window dialog = Desktop::WaitForDialog(kExportTitle);
  EXPECT_EQ(dialog.Item(kSelection).Text(), kExportedBuffer);
}

}  // namespace
}  // namespace testing
