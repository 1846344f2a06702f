#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "base/text.h"
#include "terminal/common/charsets/charset_code.h"
#include "terminal/common/settings/setting_values.h"
#include "terminal/resources/printing_ids.h"
#include "terminal/settings/format/section_contents.h"
#include "terminal/settings/format/sections.h"
#include "terminal/testing/hostile_host.h"
#include "terminal/testing/terminal_test.h"
#include "testing/host_process.h"
#include "testing/pdf_printer.h"
#include "testing/wait.h"

namespace terminal {
namespace {

using testing::EnsurePdfQueue;
using testing::kPdfQueue;

// PRINTING_SCREENSHOT names a folder that gets pictures of the windows.
void Photograph(const std::string& name) {
  if (const char* folder = std::getenv("PRINTING_SCREENSHOT"))
    Desktop::Screenshot().SavePng(std::string{folder} + "/" + name);
}

class PrintingTest : public TerminalTest {
 protected:
  // A session document with these settings, the texts among them; given as an argument.
  std::string WithPrintSettings(std::initializer_list<std::pair<SettingId, SettingValue>> numbers,
                                std::initializer_list<std::pair<SettingId, std::string>> texts) const {
    constexpr char kName[] = "print.ksw";
    LoadSettingTable();
    SettingsRecord record = GetDefaultRecord(DefaultSet::BuiltIn);
    for (const auto& [id, value] : numbers) PutSettingValue(id, value, record, StoreFlag::Internal);
    for (const auto& [id, text] : texts) PutSettingText(id, text, record, StoreFlag::Internal);
    DocumentWriter out(DocumentType::Session);
    WriteContents(out, record);
    UserFolder().Write(kName, base::AsText(out.Finish().value()));
    return '"' + UserFolder().WindowsPath(kName) + '"';
  }

  std::string ToPdf() const {
    return WithPrintSettings({},
                             {{SettingId::DefaultPrinter, std::string(kPdfQueue) + ",wineps.drv,CUPS:" + kPdfQueue}});
  }

  std::string ToFile(bool formFeed = true) const {
    return WithPrintSettings(
        {{SettingId::PrintToDisk, 1}, {SettingId::PrintFileExistsAction, 1}, {SettingId::AutoFormFeed, formFeed}},
        {{SettingId::PrintFile, UserFolder().WindowsPath("out.prn")}});
  }

  void SetUp() override { UserFolder().Write("marker", ""); }

  static void Set(testing::TcpConnection& host, const std::string& sequence) {
    host.Send(sequence + "\033[5n");
    host.ReceiveUntil("0n");
  }

  // The first page of a printed file as pixels, at 100 dots per inch.
  struct PageImage {
    int width = 0;
    int height = 0;
    std::string rgb;
    // The number of pixels whose red, green and blue satisfy `test`.
    int Count(const std::function<bool(int, int, int)>& test) const {
      int count = 0;
      for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        count += test(static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]), static_cast<uint8_t>(rgb[i + 2]));
      return count;
    }
    struct Band {
      int top, bottom, left, right;  // of the dark pixels, inclusive
      int dark;                      // pixels
    };
    // The runs of rows that hold dark pixels, from the top, with how far their dark pixels reach.
    std::vector<Band> DarkBands() const {
      std::vector<Band> bands;
      bool open = false;
      for (int y = 0; y < height; ++y) {
        int left = width;
        int right = -1;
        int dark = 0;
        for (int x = 0; x < width; ++x) {
          const size_t at = 3 * (static_cast<size_t>(y) * width + x);
          if (static_cast<uint8_t>(rgb[at]) < 128 && static_cast<uint8_t>(rgb[at + 1]) < 128 &&
              static_cast<uint8_t>(rgb[at + 2]) < 128) {
            left = std::min(left, x);
            right = x;
            ++dark;
          }
        }
        if (right < 0) {
          open = false;
          continue;
        }
        if (!open) bands.push_back({y, y, left, right, 0});
        open = true;
        Band& band = bands.back();
        band.dark += dark;
        band.bottom = y;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
      }
      return bands;
    }
    // The longest run of dark pixels along one row.
    int LongestDarkRow() const {
      int longest = 0;
      for (int y = 0; y < height; ++y) {
        int run = 0;
        for (int x = 0; x < width; ++x) {
          const size_t at = 3 * (static_cast<size_t>(y) * width + x);
          const bool dark = static_cast<uint8_t>(rgb[at]) < 128 && static_cast<uint8_t>(rgb[at + 1]) < 128 &&
                            static_cast<uint8_t>(rgb[at + 2]) < 128;
          run = dark ? run + 1 : 0;
          longest = std::max(longest, run);
        }
      }
      return longest;
    }
  };

  PageImage RenderFirstPage(const std::string& pdf) const {
    const std::string base = UserFolder().Path("page");
    const testing::CommandResult rendered =
        testing::RunCommand("pdftoppm -r 100 -f 1 -l 1 -singlefile " + testing::ShellQuote(pdf) + " " +
                            testing::ShellQuote(base) + " 2>&1");
    EXPECT_EQ(rendered.status, 0) << rendered.output;
    std::ifstream in(base + ".ppm", std::ios::binary);
    std::string magic;
    PageImage image;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    in.get();
    image.rgb.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(image.rgb.size(), 3u * image.width * image.height);
    return image;
  }

  // The text of the PDF file holding `contains` that the terminal has printed since the test began, and its number
  // of pages.
  std::pair<std::string, int> PrintedPdf(const std::string& contains) const {
    const testing::PrintedPdf printed =
        testing::WaitForPrintedPdf("*Kesta*.pdf", UserFolder().Path("marker"), contains);
    return {printed.text, printed.pages};
  }
};

TEST_F(PrintingTest, TheDiskCopyCommandOpensThePrintFile) {
  const TerminalProgram terminal =
      Start(WithPrintSettings({}, {{SettingId::PrintFile, UserFolder().WindowsPath("copy.prn")}}));
  terminal.Run(CommandId::FileCloseDisk);
  testing::WaitFor([&] { return UserFolder().Read("copy.prn").has_value(); }, "the copy file");
}

TEST_F(PrintingTest, HostPrinterOutputGoesToThePrintFile) {
  auto [terminal, host] = StartWithHost(ToFile(false));
  host.Send("\033[5ihello\r\n\033[4iseen");
  terminal.WaitForText("seen");
  EXPECT_EQ(terminal.Text().find("hello"), std::string::npos);
  testing::WaitFor([&] { return UserFolder().Read("out.prn") == "hello\r\n"; }, "the print file");
}

// Untranslated, a two-byte character of the host prints in the host's code set again, not in the local code page that
// the display keeps it in.
TEST_F(PrintingTest, UntranslatedTwoByteCharactersPrintInTheHostsCodeSet) {
  auto [terminal, host] =
      StartWithHost(WithPrintSettings({{SettingId::PrintToDisk, 1},
                                       {SettingId::PrintFileExistsAction, 1},
                                       {SettingId::AutoFormFeed, false},
                                       {SettingId::HostCharacterSet, HostCharacterSet::EucKanji},
                                       {SettingId::DoubleByteInUse, 1},
                                       {SettingId::DisablePrinterTranslation, 1}},
                                      {{SettingId::PrintFile, UserFolder().WindowsPath("out.prn")}}));
  Set(host, "\033[2J\033[H\xA4\xA2x\r\n");
  host.Send("\033[i");
  EXPECT_TRUE(testing::Eventually([&] {
    return UserFolder().Read("out.prn").value_or("").starts_with("\xA4\xA2x\r\n");
  })) << UserFolder().Read("out.prn").value_or("no file").substr(0, 8);
}

// Random bytes after the printer-controller sequence all go to the printer, which takes them at its own pace: the
// connection holds the host back meanwhile, and the window keeps answering. The rate is reported, not held to a figure.
// The job outlives the mode by the printer's idle time, and its close, in which the driver hands the whole job to the
// spooler at once, is timed apart and reported. The sequence comes in the first slice of host data, so the job opens
// and its first pages are drawn within that slice, which must end as soon as a line is drawn.
TEST_F(PrintingTest, APrinterControllerFloodLeavesTheWindowAnswering) {
  using namespace std::chrono;
  using namespace std::chrono_literals;
  constexpr size_t kBytes = 192 << 10;
  constexpr uint32_t kSeed = 5;
  constexpr int kIdleSeconds = 5;
  EnsurePdfQueue();
  auto [terminal, host] = StartWithHost(
      WithPrintSettings({{SettingId::PrinterTimeout, kIdleSeconds}},
                        {{SettingId::DefaultPrinter, std::string(kPdfQueue) + ",wineps.drv,CUPS:" + kPdfQueue}}));
  const FloodResult flood = FloodWhileProbing(terminal.Main(), host, "\033[5i" + RandomBytes(kBytes, kSeed), 240s);
  milliseconds closing{0};
  for (const auto end = steady_clock::now() + seconds{kIdleSeconds + 3}; steady_clock::now() < end;) {
    const auto sent = steady_clock::now();
    terminal.Main().Send(testing::kWmNull);
    closing = std::max(closing, duration_cast<milliseconds>(steady_clock::now() - sent));
    std::this_thread::sleep_for(100ms);
  }
  std::printf("printer controller: %.0f kB/s; the window answered %d times, at most in %lld ms; %lld ms at the close\n",
              flood.BytesPerSecond(kBytes) / 1000, flood.answers, static_cast<long long>(flood.longestAnswer.count()),
              static_cast<long long>(closing.count()));
  EXPECT_TRUE(flood.allTaken);
  EXPECT_LT(flood.longestAnswer, 1s);
}

// The horizontal and vertical lines print as the PC's line-drawing characters, or their ANSI forms where saved text
// is ANSI; the diamond has neither and prints blank.
TEST_F(PrintingTest, LineDrawingPrintsInTheCodePageOfTextFiles) {
  const std::pair<int, std::string> kCases[] = {{0, "\xC4 \xB3\r\n"}, {1, "- \xA6\r\n"}};
  for (const auto& [characterSet, printed] : kCases) {
    auto [terminal, host] =
        StartWithHost(WithPrintSettings({{SettingId::PrintToDisk, 1},
                                         {SettingId::PrintFileExistsAction, 1},
                                         {SettingId::TextFileCharacterSet, characterSet}},
                                        {{SettingId::PrintFile, UserFolder().WindowsPath("out.prn")}}));
    Set(host, "\033[2J\033[H\033(0q`x\033(B");
    host.Send("\033[i");
    testing::WaitFor([&] { return UserFolder().Read("out.prn").value_or("").ends_with("\f"); }, "the printed screen");
    EXPECT_TRUE(UserFolder().Read("out.prn")->starts_with(printed)) << characterSet;
    terminal.Process().Kill();
    std::remove(UserFolder().Path("out.prn").c_str());
  }
}

// The print file is replaced when a job opens, so both parts in it tell that they were one job.
TEST_F(PrintingTest, PrintsCloseTogetherShareAJobUntilThePrinterIsIdle) {
  auto [terminal, host] = StartWithHost(WithPrintSettings(
      {{SettingId::PrintToDisk, 1}, {SettingId::PrintFileExistsAction, 1}, {SettingId::PrinterTimeout, 2}},
      {{SettingId::PrintFile, UserFolder().WindowsPath("out.prn")}}));
  Set(host, "\033[5ione\033[4i");
  Set(host, "\033[5itwo\033[4i");
  EXPECT_NE(UserFolder().Read("out.prn"), "onetwo");
  testing::WaitFor([&] { return UserFolder().Read("out.prn") == "onetwo"; }, "the idle close");
}

TEST_F(PrintingTest, ATextFilePrintsToTheFileWithItsTabsExpanded) {
  UserFolder().Write("tabs.txt", "a\tb\r\nline 1\tc\nlast");
  TerminalProgram terminal = Start(ToFile());
  terminal.RunCommandLine("PRINT " + UserFolder().WindowsPath("tabs.txt"));
  testing::WaitFor([&] { return UserFolder().Read("out.prn") == "a       b\r\r\nline 1  c\r\nlast\f"; },
                   "the print file");
}

TEST_F(PrintingTest, ATextFileOfSixtyOneLinesPrintsOnTwoPages) {
  EnsurePdfQueue();
  std::string lines;
  for (int i = 1; i <= 61; ++i) lines += "line " + std::to_string(i) + "\r\n";
  UserFolder().Write("lines.txt", lines);
  TerminalProgram terminal = Start(ToPdf());
  terminal.RunCommandLine("PRINT " + UserFolder().WindowsPath("lines.txt"));
  const auto [text, pages] = PrintedPdf("line 60");
  EXPECT_EQ(pages, 2);
  EXPECT_LT(text.find("line 60"), text.find('\f')) << text;
  EXPECT_GT(text.find("line 61"), text.find('\f')) << text;
}

TEST_F(PrintingTest, TheHostPrintsTheScreenOnOnePage) {
  EnsurePdfQueue();
  auto [terminal, host] = StartWithHost(ToPdf());
  Set(host, "\033[2J\033[Hfirst row\r\n\033[1mbold second\033[m\r\n");
  host.Send("\033[i");
  const auto [text, pages] = PrintedPdf("first row");
  EXPECT_EQ(pages, 1);
  EXPECT_NE(text.find("first row"), std::string::npos) << text;
  EXPECT_GT(text.find("bold second"), text.find("first row")) << text;
}

TEST_F(PrintingTest, HostPrinterOutputPrintsOnAPage) {
  EnsurePdfQueue();
  auto [terminal, host] = StartWithHost(ToPdf());
  Set(host, "\033[5ialpha\r\nbeta\r\n\033[4i");
  const auto [text, pages] = PrintedPdf("alpha");
  EXPECT_EQ(pages, 1);
  EXPECT_NE(text.find("alpha"), std::string::npos) << text;
  EXPECT_GT(text.find("beta"), text.find("alpha")) << text;
}

// A line longer than the page wraps whole, also after a host command failed earlier in the session: what another
// device reported before the job began drops nothing of it.
TEST_F(PrintingTest, ALongLineWrapsWholeAfterAnEarlierDeviceFailure) {
  EnsurePdfQueue();
  auto [terminal, host] = StartWithHost(
      WithPrintSettings({{SettingId::PrinterColumnsExceeded, 0}, {SettingId::HostInitiatedCommands, 1}},
                        {{SettingId::DefaultPrinter, std::string(kPdfQueue) + ",wineps.drv,CUPS:" + kPdfQueue}}));
  host.Send("\x1BP2001{BLDIR\x1B\\");
  EXPECT_TRUE(host.ReceiveUntil("F\r").ends_with("F\r"));
  Set(host, "\033[5i" + std::string(80, 'w') + "VWXYZ\r\n\033[4i");
  const auto [text, pages] = PrintedPdf("XYZ");
  EXPECT_NE(text.find("VWXYZ"), std::string::npos) << text;
  EXPECT_LT(text.find(std::string(80, 'w')), text.find("VWXYZ")) << text;
}

// Without a printer font of its own, a session shown in the program's Hebrew face prints in that face's fixed-pitch
// stand-in, in the display's character set: its words stay whole on the page's grid.
TEST_F(PrintingTest, TheProgramsHebrewFacePrintsAsTheScreenShowsIt) {
  EnsurePdfQueue();
  auto [terminal, host] = StartWithHost(
      WithPrintSettings({{SettingId::FontCharSet, static_cast<int>(WinCharset::Oem)}},
                        {{SettingId::DefaultPrinter, std::string(kPdfQueue) + ",wineps.drv,CUPS:" + kPdfQueue},
                         {SettingId::FontName, "v_hebrew"},
                         {SettingId::PrinterFontName, ""}}));
  Set(host, "\033[5iwords of a page\r\n\033[4i");
  const auto [text, pages] = PrintedPdf("page");
  EXPECT_NE(text.find("words of a page"), std::string::npos) << text;
}

// A form feed before any text ejects the first page, and the text prints on the next.
TEST_F(PrintingTest, AFormFeedBeforeTheTextEjectsAPage) {
  EnsurePdfQueue();
  auto [terminal, host] = StartWithHost(ToPdf());
  Set(host, "\033[5i\fafter\r\n\033[4i");
  const auto [text, pages] = PrintedPdf("after");
  EXPECT_EQ(pages, 2);
  EXPECT_GT(text.find("after"), text.find('\f')) << text;
}

// On a coloured screen the page takes the cells' colours: the text's always, the background's when that is asked for.
TEST_F(PrintingTest, ColouredCellsPrintInTheirColours) {
  EnsurePdfQueue();
  auto [terminal, host] = StartWithHost(
      WithPrintSettings({{SettingId::UseAnsiColor, 1}, {SettingId::PrintAnsiColorBackground, 1}},
                        {{SettingId::DefaultPrinter, std::string(kPdfQueue) + ",wineps.drv,CUPS:" + kPdfQueue}}));
  Set(host, "\033[2J\033[H\033[1;31mRED RED RED RED\033[m plain\r\n\033[44m                \033[m\r\n");
  host.Send("\033[i");
  const testing::PrintedPdf printed = testing::WaitForPrintedPdf("*Kesta*.pdf", UserFolder().Path("marker"), "plain");
  EXPECT_NE(printed.text.find("RED RED RED RED plain"), std::string::npos) << printed.text;
  const PageImage page = RenderFirstPage(printed.file);
  EXPECT_GT(page.Count([](int r, int g, int b) { return r > 200 && g < 80 && b < 80; }), 20);
  EXPECT_GT(page.Count([](int r, int g, int b) { return r < 80 && g < 80 && b > 100; }), 500);
}

// Line graphics and the host's soft font are drawn to fill their cells, so that a frame joins on paper as it does on
// the screen: the special graphics set, a PC host character set, and a soft font whose one glyph is a full block.
TEST_F(PrintingTest, DrawnCellsPrintAsJoinedLines) {
  EnsurePdfQueue();
  const std::string kTop = std::string(30, 'q');
  const std::string kPcTop = std::string(30, '\xC4');
  const std::string kFullBlock = "\033P1;1;1;10;0;2;12;0{ @" + std::string(10, '~') + "/" + std::string(10, '~') +
                                 "\033\\\033( @" + std::string(32, '!') + "\033(B";
  const std::pair<HostCharacterSet, std::string> kCases[] = {
      {HostCharacterSet::DecSupplemental, "\033(0l" + kTop + "k\033(B"},
      {HostCharacterSet::Pc437, "\xDA" + kPcTop + "\xBF"},
      {HostCharacterSet::DecSupplemental, kFullBlock}};
  for (const auto& [hostSet, frame] : kCases) {
    UserFolder().Write("marker", "");
    auto [terminal, host] = StartWithHost(
        WithPrintSettings({{SettingId::HostCharacterSet, static_cast<int>(hostSet)}},
                          {{SettingId::DefaultPrinter, std::string(kPdfQueue) + ",wineps.drv,CUPS:" + kPdfQueue}}));
    Set(host, "\033[2J\033[Hframe\r\n" + frame + "\r\n");
    host.Send("\033[i");
    const testing::PrintedPdf printed = testing::WaitForPrintedPdf("*Kesta*.pdf", UserFolder().Path("marker"), "frame");
    EXPECT_NE(printed.text.find("frame"), std::string::npos) << printed.text;
    EXPECT_EQ(printed.text.find_first_of("+-"), std::string::npos) << printed.text;
    const PageImage page = RenderFirstPage(printed.file);
    // 32 cells of an 80-column line across 6.5 inches are about 260 pixels at 100 dots per inch.
    EXPECT_GT(page.LongestDarkRow(), 200) << frame;
    terminal.Process().Kill();
  }
}

// A double-width line prints each character over two cells; of a double-height pair the top half prints nothing and
// the bottom half the whole line at twice the height, over its own row and the one above. Colours and line graphics
// on the same page keep theirs.
TEST_F(PrintingTest, DoubleSizeLinesPrintTwiceAsLarge) {
  EnsurePdfQueue();
  auto [terminal, host] = StartWithHost(
      WithPrintSettings({{SettingId::UseAnsiColor, 1}},
                        {{SettingId::DefaultPrinter, std::string(kPdfQueue) + ",wineps.drv,CUPS:" + kPdfQueue}}));
  const std::string kTen(10, 'W');
  Set(host, "\033[2J\033[H" + kTen + "\r\n\r\n\033#6" + kTen + "\r\n\r\n\033#3WWWWW\r\n\033#4WWWWW\r\n\r\n" +
                "\033(0lqqqqqqqqqqk\r\nx\033(B\033[1;31m red \033[32mgreen\033[34m blue\033[m\033(0x\r\n" +
                "mqqqqqqqqqqj\033(B sizes\r\n");
  host.Send("\033[i");
  const testing::PrintedPdf printed = testing::WaitForPrintedPdf("*Kesta*.pdf", UserFolder().Path("marker"), "sizes");
  if (const char* folder = std::getenv("PRINTING_SCREENSHOT"))
    testing::RunCommand("cp " + testing::ShellQuote(printed.file) + " " + testing::ShellQuote(std::string{folder}));
  const PageImage page = RenderFirstPage(printed.file);
  const auto bands = page.DarkBands();
  ASSERT_GE(bands.size(), 3u);
  const auto width = [](const PageImage::Band& band) { return band.right - band.left + 1; };
  const auto height = [](const PageImage::Band& band) { return band.bottom - band.top + 1; };
  const PageImage::Band& normal = bands[0];
  const PageImage::Band& wide = bands[1];
  const PageImage::Band& tall = bands[2];
  // Each character is twice as wide, not only twice as far from the next.
  EXPECT_NEAR(width(wide), 2 * width(normal), width(normal) / 5);
  EXPECT_GT(wide.dark, 3 * normal.dark / 2);
  EXPECT_NEAR(height(wide), height(normal), 2);
  EXPECT_NEAR(width(tall), width(normal), width(normal) / 5);
  EXPECT_NEAR(height(tall), 2 * height(normal), height(normal) / 3);
  EXPECT_GT(page.Count([](int r, int g, int b) { return r > 150 && g < 80 && b < 80; }), 20);
  EXPECT_GT(page.Count([](int r, int g, int b) { return g > 100 && r < 80 && b < 80; }), 20);
}

// A national character keeps its own form whatever the character set of the printer font.
TEST_F(PrintingTest, NationalCharactersPrintInTheirOwnForm) {
  EnsurePdfQueue();
  auto [terminal, host] = StartWithHost(
      WithPrintSettings({{SettingId::PrinterFontCharSet, static_cast<int>(WinCharset::Cyrillic)}},
                        {{SettingId::DefaultPrinter, std::string(kPdfQueue) + ",wineps.drv,CUPS:" + kPdfQueue}}));
  Set(host, "\033[2J\033[Hprice \033(A#\033(B9\r\n");
  host.Send("\033[i");
  const auto [text, pages] = PrintedPdf("price");
  EXPECT_NE(text.find("price \u00A39"), std::string::npos) << text;
}

// Shown controls print as the screen shows them: the two letters of their names.
TEST_F(PrintingTest, ShownControlsPrintAsTheirNames) {
  EnsurePdfQueue();
  auto [terminal, host] = StartWithHost(ToPdf());
  Set(host, "\033[2J\033[Hcontrols \033[3h\x01\x07\033[3l\r\n");
  host.Send("\033[i");
  const auto [text, pages] = PrintedPdf("controls");
  EXPECT_NE(text.find("controls SH BL"), std::string::npos) << text;
}

TEST_F(PrintingTest, ThePrintDialogPrintsTheSelection) {
  EnsurePdfQueue();
  auto [terminal, host] = StartWithHost(ToPdf());
  Set(host, "\033[2J\033[Hselected one\r\nselected two\r\n");
  terminal.Text();  // selects all of it
  terminal.Run(CommandId::FilePrint);
  const testing::Window dialog = Desktop::WaitForDialog("Print");
  EXPECT_TRUE(dialog.Item(IDC_PRINT_SELECTION).Checked());
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  const auto [text, pages] = PrintedPdf("selected one");
  EXPECT_EQ(pages, 1);
  EXPECT_NE(text.find("selected one"), std::string::npos) << text;
  EXPECT_GT(text.find("selected two"), text.find("selected one")) << text;
}

// Even a job that is otherwise closed by hand ends with the command, so that the file is complete.
TEST_F(PrintingTest, SaveDisplayAsWritesTheScreenIntoTheFile) {
  auto [terminal, host] = StartWithHost(WithSettings({{SettingId::ClosePrinterManually, 1}}));
  Set(host, "\033[2J\033[Hsaved line\r\n");
  terminal.Run(CommandId::FileSaveDisplayAs);
  const testing::Window dialog = Desktop::WaitForDialog("Save Display As");
  EXPECT_TRUE(dialog.Child({.id = IDC_SAVE_DISPLAY_SCREEN}).Checked());
  // OK, Cancel and Help stand in the column of the template's hidden placeholder.
  const testing::Window placeholder = dialog.Child({.id = IDC_SAVE_DISPLAY_BUTTONS_PLACE, .hiddenToo = true});
  EXPECT_FALSE(placeholder.Visible());
  EXPECT_EQ(dialog.Child({.className = "Button", .id = testing::kIdOk}).Frame().x, placeholder.Frame().x);
  dialog.Child({.className = "Edit"}).SetText(UserFolder().WindowsPath("screen.txt"));
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  testing::WaitFor([&] { return UserFolder().Read("screen.txt").value_or("").starts_with("saved line\r\n"); },
                   "the saved screen");
  EXPECT_EQ(UserFolder().Read("screen.txt")->find('\f'), std::string::npos);
}

// The selection goes into a file that the user is asked for.
TEST_F(PrintingTest, SaveSelectionWritesTheSelectedLinesIntoAnAskedFile) {
  auto [terminal, host] = StartWithHost();
  Set(host, "\033[2J\033[Hkept one\r\nkept two\r\n");
  terminal.Text();  // selects all of it
  terminal.Run(CommandId::SaveSelection);
  const testing::Window dialog = Desktop::WaitForDialog("Save As");
  dialog.Child({.className = "Edit"}).SetText(UserFolder().WindowsPath("selection.txt"));
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  testing::WaitFor(
      [&] { return UserFolder().Read("selection.txt").value_or("").starts_with("kept one\r\nkept two\r\n"); },
      "the saved selection");
}

// The file chosen at one prompt is what the next prompt proposes.
TEST_F(PrintingTest, TheNextAskedFileStartsFromTheOneChosenLast) {
  auto [terminal, host] = StartWithHost();
  Set(host, "\033[2J\033[Hkept one\r\n");
  terminal.Text();  // selects all of it
  terminal.Run(CommandId::SaveSelection);
  testing::Window dialog = Desktop::WaitForDialog("Save As");
  EXPECT_EQ(dialog.Child({.className = "Edit"}).Text(), "");
  dialog.Child({.className = "Edit"}).SetText(UserFolder().WindowsPath("chosen.txt"));
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  testing::WaitFor([&] { return UserFolder().Has("chosen.txt"); }, "the saved selection");

  terminal.Run(CommandId::SaveSelection);
  dialog = Desktop::WaitForDialog("Save As");
  EXPECT_EQ(dialog.Child({.className = "Edit"}).Text(), "chosen.txt");
  dialog.Command(testing::kIdCancel);
  dialog.WaitUntilGone();
}

TEST_F(PrintingTest, TheLoggingDialogCopiesAutoPrintedLinesIntoAFile) {
  auto [terminal, host] = StartWithHost();
  const auto logging = [&terminal](bool on) {
    terminal.Run(CommandId::FileLogging);
    const testing::Window dialog = Desktop::WaitForDialog("Logging");
    if (dialog.Item(IDC_LOGGING_TO_FILE).Checked() != on) dialog.Item(IDC_LOGGING_TO_FILE).Click();
    if (on) dialog.Item(IDC_LOGGING_CELLS_TO_PRINTER).Click();  // off: nothing goes to the printer
    return dialog;
  };
  testing::Window dialog = logging(true);
  dialog.Item(IDC_LOGGING_FILE).SetText(UserFolder().WindowsPath("log.txt"));
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  Set(host, "\033[?5ilogged\r\n\033[?4i");
  dialog = logging(false);
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  testing::WaitFor([&] { return UserFolder().Read("log.txt") == "logged\r\n"; }, "the log file");
}

// The printer font list marks each face by how the printer makes it: TrueType faces and the printer's own fonts.
TEST_F(PrintingTest, ThePrinterFontListMarksTrueTypeAndDeviceFaces) {
  constexpr testing::Rgb kTrueTypeMark = 0x0000A0;
  constexpr testing::Rgb kDeviceMark = 0xA00000;
  constexpr int kListSetTopIndex = 0x197;
  EnsurePdfQueue();
  TerminalProgram terminal = Start(ToPdf());
  terminal.Run(CommandId::PageSetup);
  const testing::Window setup = Desktop::WaitForDialog("Page Setup");
  setup.Item(IDC_PAGE_SETUP_FONT).Click();
  const testing::Window dialog = Desktop::WaitForDialog("Printer Font");
  const testing::Window faceList = dialog.Item(IDC_PRINTER_FONT_LIST);
  const std::vector<std::string> faces = faceList.Items();
  ASSERT_FALSE(faces.empty());
  Photograph("printer_font.png");
  // The faces are listed under the field in which a name may be typed.
  const testing::Window list = faceList.Child({.className = "ComboLBox"});
  size_t trueType = 0;
  size_t device = 0;
  for (size_t top = 0; top < faces.size(); ++top) {
    list.Send(kListSetTopIndex, top, 0);
    const testing::Image shown = list.Pixels();
    trueType += shown.Count(kTrueTypeMark);
    device += shown.Count(kDeviceMark);
  }
  EXPECT_GT(trueType, 0u);
  EXPECT_GT(device, 0u);
  dialog.Command(testing::kIdCancel);
  dialog.WaitUntilGone();
  setup.Command(testing::kIdCancel);
}

// A name typed into the printer font field that the list holds is chosen as the list spells it; one that it does not
// hold is no change of the font.
TEST_F(PrintingTest, ATypedPrinterFontNameIsChosenWhenThePrinterHasIt) {
  constexpr unsigned kSelectText = 0x00B1;  // EM_SETSEL
  EnsurePdfQueue();
  TerminalProgram terminal = Start(ToPdf());
  const auto typeFace = [&terminal](const std::string& typed) {
    terminal.Run(CommandId::PageSetup);
    const testing::Window setup = Desktop::WaitForDialog("Page Setup");
    setup.Item(IDC_PAGE_SETUP_FONT).Click();
    const testing::Window dialog = Desktop::WaitForDialog("Printer Font");
    const testing::Window faces = dialog.Item(IDC_PRINTER_FONT_LIST);
    const testing::Window field = faces.Child({.className = "Edit"});
    const std::string shown = field.Text();
    const std::vector<std::string> listed = faces.Items();
    if (!typed.empty()) {
      // Typed, as a user types it: a name set from outside tells the dialog nothing.
      constexpr unsigned kNextDialogControl = 0x0028;
      dialog.Activate();
      dialog.Send(kNextDialogControl, field.Handle(), 1);
      field.Send(kSelectText, 0, -1);
      Desktop::Type(typed);
      testing::WaitFor([&] { return field.Text() == typed; }, "the typed name");
    }
    dialog.Command(testing::kIdOk);
    dialog.WaitUntilGone();
    setup.Command(testing::kIdCancel);
    setup.WaitUntilGone();
    return std::pair{shown, listed};
  };
  const auto [first, listed] = typeFace("");
  ASSERT_GE(listed.size(), 2u);
  const auto plain = std::ranges::find_if(listed, [&first](const std::string& face) {
    return face != first && !face.empty() &&
           std::ranges::all_of(face, [](char c) { return base::IsLetter(c) || c == ' '; });
  });
  ASSERT_NE(plain, listed.end());
  const std::string other = *plain;
  typeFace(base::ToLower(other));
  EXPECT_EQ(typeFace("No Such Printer Face").first, other);
  EXPECT_EQ(typeFace("").first, other);
}

// The margins reach the page setup in the user's measure; a measure that is neither U.S. nor metric shows none.
TEST_F(PrintingTest, PageSetupShowsTheMarginsInTheUsersMeasure) {
  constexpr char kInternational[] = "HKCU\\Control Panel\\International";
  constexpr int kLeftMargin = 0x483;  // the system's field of the left margin
  EnsurePdfQueue();
  const std::string measure = Desktop::ReadRegistry(kInternational, "iMeasure").value_or("1");
  TerminalProgram terminal = Start(ToPdf());
  const std::pair<const char*, const char*> kShown[] = {{"1", "1"}, {"2", "0"}};  // one inch, and nothing
  for (const auto& [system, shown] : kShown) {
    Desktop::WriteRegistry(kInternational, "iMeasure", system);
    terminal.Run(CommandId::PageSetup);
    const testing::Window dialog = Desktop::WaitForDialog("Page Setup");
    EXPECT_EQ(dialog.Item(kLeftMargin).Text(), shown) << "iMeasure " << system;
    dialog.Command(testing::kIdCancel);
    dialog.WaitUntilGone();
  }
  Desktop::WriteRegistry(kInternational, "iMeasure", measure);
}

// A margin that the user leaves alone comes back as it went in, however often the page setup is accepted: 1001 twips
// are 1765.7 hundredths of a millimetre, shown as the nearest, 17.66 mm, and stored again as 1001.
TEST_F(PrintingTest, AnUnchangedMarginSurvivesThePageSetup) {
  constexpr char kInternational[] = "HKCU\\Control Panel\\International";
  constexpr int kLeftMargin = 0x483;  // the system's field of the left margin
  constexpr SettingValue kLeftTwips = 1001;
  EnsurePdfQueue();
  const std::string measure = Desktop::ReadRegistry(kInternational, "iMeasure").value_or("1");
  Desktop::WriteRegistry(kInternational, "iMeasure", "0");
  TerminalProgram terminal =
      Start(WithPrintSettings({{SettingId::PrinterMarginLeft, kLeftTwips}},
                              {{SettingId::DefaultPrinter, std::string(kPdfQueue) + ",wineps.drv,CUPS:" + kPdfQueue}}));
  std::vector<std::string> shown;
  for (int run = 0; run < 3; ++run) {
    terminal.Run(CommandId::PageSetup);
    const testing::Window dialog = Desktop::WaitForDialog("Page Setup");
    shown.push_back(dialog.Item(kLeftMargin).Text());
    dialog.Command(testing::kIdOk);
    dialog.WaitUntilGone();
  }
  Desktop::WriteRegistry(kInternational, "iMeasure", measure);
  EXPECT_EQ(shown, (std::vector<std::string>{"17.66", "17.66", "17.66"}));
}

TEST_F(PrintingTest, PrintSetupSendsPrintingToAFile) {
  UserFolder().Write("note.txt", "noted\r\n");
  TerminalProgram terminal = Start(ToPdf());
  terminal.Run(CommandId::FilePrintSetup);
  const testing::Window dialog = Desktop::WaitForDialog("Print Setup");
  dialog.Item(IDC_SETUP_FILE).SetText(UserFolder().WindowsPath("setup.prn"));
  dialog.Item(IDC_SETUP_FORM_FEED).Click();
  EXPECT_TRUE(dialog.Item(IDC_SETUP_TO_FILE).Checked());
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  terminal.RunCommandLine("PRINT " + UserFolder().WindowsPath("note.txt"));
  testing::WaitFor([&] { return UserFolder().Read("setup.prn") == "noted\r\r\n"; }, "the print file");
}

// Bypassing the driver leaves only the untranslated box to choose; a print file takes the printer's own controls away.
TEST_F(PrintingTest, PrintSetupOptionsFollowTheBypassAndThePrintFile) {
  constexpr int kPrinterList = 0x470;  // the printer list of the system's dialog
  EnsurePdfQueue();
  TerminalProgram terminal = Start(ToPdf());
  terminal.Run(CommandId::FilePrintSetup);
  const testing::Window dialog = Desktop::WaitForDialog("Print Setup");
  Photograph("print_setup.png");
  const auto enabled = [&dialog](int id) { return dialog.Item(id).Enabled(); };
  EXPECT_FALSE(enabled(IDC_SETUP_UNTRANSLATED));
  EXPECT_TRUE(enabled(IDC_SETUP_LA210));
  EXPECT_TRUE(enabled(IDC_SETUP_COLOUR_BACKGROUND));
  EXPECT_FALSE(enabled(IDC_SETUP_BROWSE));
  dialog.Item(IDC_SETUP_BYPASS).Click();
  EXPECT_TRUE(enabled(IDC_SETUP_UNTRANSLATED));
  EXPECT_FALSE(enabled(IDC_SETUP_LA210));
  EXPECT_FALSE(enabled(IDC_SETUP_COLOUR_BACKGROUND));
  dialog.Item(IDC_SETUP_BYPASS).Click();
  EXPECT_FALSE(enabled(IDC_SETUP_UNTRANSLATED));
  EXPECT_TRUE(enabled(IDC_SETUP_LA210));
  EXPECT_TRUE(enabled(kPrinterList));
  dialog.Item(IDC_SETUP_TO_FILE).Click();
  EXPECT_FALSE(enabled(kPrinterList));
  EXPECT_FALSE(enabled(IDC_SETUP_BYPASS));
  EXPECT_FALSE(enabled(IDC_SETUP_LA210));
  EXPECT_TRUE(enabled(IDC_SETUP_UNTRANSLATED));
  EXPECT_TRUE(enabled(IDC_SETUP_BROWSE));
  dialog.Item(IDC_SETUP_TO_FILE).Click();
  EXPECT_TRUE(enabled(kPrinterList));
  EXPECT_TRUE(enabled(IDC_SETUP_BYPASS));
  dialog.Command(testing::kIdCancel);
  dialog.WaitUntilGone();
}

// The print file dialog asks about a file that exists, and may append to it; a name that cannot be a file's is refused.
TEST_F(PrintingTest, APrintFileThatExistsMayBeAppendedTo) {
  constexpr int kAppendButton = 8;  // the question's buttons carry their answers as their ids
  UserFolder().Write("note.txt", "noted\r\n");
  UserFolder().Write("kept.prn", "kept\r\n");
  EnsurePdfQueue();
  TerminalProgram terminal = Start(ToPdf());
  terminal.Run(CommandId::FilePrintSetup);
  const testing::Window dialog = Desktop::WaitForDialog("Print Setup");
  dialog.Item(IDC_SETUP_FILE).SetText(UserFolder().WindowsPath("a|b.prn"));
  dialog.Command(testing::kIdOk);
  const testing::Window refused = Desktop::WaitForDialog("Kesta");
  refused.Command(testing::kIdOk);
  refused.WaitUntilGone();
  dialog.Item(IDC_SETUP_BROWSE).Click();
  const testing::Window files = Desktop::WaitForDialog("Print to File");
  files.Child({.className = "Edit"}).SetText(UserFolder().WindowsPath("kept.prn"));
  files.Command(testing::kIdOk);
  const testing::Window question = Desktop::WaitForDialog("Kesta");
  question.Command(kAppendButton);
  files.WaitUntilGone();
  EXPECT_EQ(dialog.Item(IDC_SETUP_FILE).Text(), UserFolder().WindowsPath("kept.prn"));
  dialog.Item(IDC_SETUP_FORM_FEED).Click();
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  terminal.RunCommandLine("PRINT " + UserFolder().WindowsPath("note.txt"));
  EXPECT_TRUE(testing::Eventually([&] { return UserFolder().Read("kept.prn") == "kept\r\nnoted\r\r\n"; }))
      << UserFolder().Read("kept.prn").value_or("no file");
}

}  // namespace
}  // namespace terminal
