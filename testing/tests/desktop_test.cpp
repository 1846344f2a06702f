/*
 * Tries the driver on sample_program.exe and checks its PNG files with outside tools. The Desktop
 * tests start the program, wait for its "Sample" dialog, act on it, and check what it shows or how
 * it ends. Two of them look at the driver's own duties: a Desktop that goes must take its programs
 * along, and a message box that nobody expected must surface as a failure.
 */
#include "testing/desktop.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "base/text.h"
#include "testing/host_process.h"
#include "testing/tests/sample/ids.h"

namespace testing {
namespace {

TEST(Desktop, WorksAProgramAsAPersonWould) {
  const Desktop desktop;
  const Program program = desktop.Start("sample_program.exe");
  const Window sample = desktop.WaitForDialog("Sample");
  sample.Activate();
  desktop.Type("Hello, World!");
  // The program handles the keys in its own time, so the test polls for the text; the colour below
  // is polled for likewise.
  WaitFor([&] { return sample.Item(IDC_TEXT).Text() == "Hello, World!"; });

  EXPECT_EQ(sample.Item(IDC_COLOURS).Items(), (std::vector<std::string>{"Red", "Blue"}));
  sample.Item(IDC_COLOURS).Select("Red");
  WaitFor([&] { return sample.Pixels().At(2, 3) == 0xFF0000; });
  sample.Item(IDC_BOX).SetChecked(true);
  desktop.Screenshot().SavePng(desktop.Folder().Path("screen.png"));
  // These four bytes begin every PNG file.
  EXPECT_TRUE(desktop.Folder().Read("screen.png")->starts_with("\x89PNG"));

  sample.Choose("File/Complain");
  EXPECT_EQ(desktop.AnswerMessageBox(), "Something is wrong.");

  desktop.Click(sample.Item(kIdOk).Frame().Centre());
  EXPECT_EQ(program.WaitForExit(), kIdOk);
  // Read after the program has ended, so the text must outlive it on the clipboard.
  EXPECT_EQ(desktop.Clipboard(), "Hello, World!");
}

TEST(Desktop, EndsWhatItStarted) {
  // Declared outside the block, so that it can still be asked about its window after the Desktop
  // is gone.
  Window left;
  {
    const Desktop desktop;
    const Program killed = desktop.Start("sample_program.exe");
    const Window first = desktop.WaitForDialog("Sample");
    killed.Kill();
    EXPECT_NE(killed.WaitForExit(), kIdOk);
    // Both runs use the same title, so the first dialog must be gone or the next WaitForDialog
    // might find it again.
    first.WaitUntilGone();
    desktop.Start("sample_program.exe");
    left = desktop.WaitForDialog("Sample");
  }
  EXPECT_FALSE(left.Exists());
}

// What the driver saves, an outside reader reads back pixel for pixel.
TEST(Image, ThePngHoldsThePixels) {
  // The last pixel has three different bytes, so channels in the wrong order would show.
  Image image{.width = 3, .height = 2, .pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x123456}};
  const TempFolder folder;
  image.SavePng(folder.Path("x.png"));
  // rgb:- writes bare red, green and blue bytes, and -v keeps od from shortening repeated lines to
  // an asterisk.
  const CommandResult read =
      RunCommand("convert " + ShellQuote(folder.Path("x.png")) + " -depth 8 rgb:-  | od -An -tx1 -v");
  ASSERT_EQ(read.status, 0) << read.output;
  std::string expected;
  // od puts a space before each byte, so 0x123456 becomes " 12 34 56". The 18 bytes fill more than
  // one line of od's output, hence the line ends are dropped below.
  for (const Rgb pixel : image.pixels)
    for (const int shift : {16, 8, 0}) expected += base::Format(" %02x", (pixel >> shift) & 0xFF);
  std::string bytes;
  for (const char c : read.output)
    if (c != '\n') bytes += c;
  EXPECT_EQ(bytes, expected);
}

TEST(Desktop, AnUnexpectedMessageBoxFailsTheTestWithItsText) {
  // Held by pointer, so that the test can destroy it inside the macro at the end.
  auto desktop = std::make_unique<Desktop>();
  const Program program = desktop->Start("sample_program.exe");
  desktop->WaitForDialog("Sample").Command(IDM_COMPLAIN);
  try {
    program.WaitForExit();
    ADD_FAILURE() << "the wait ended";
  } catch (const std::runtime_error& error) {
    EXPECT_PRED_FORMAT2(IsSubstring, "Something is wrong.", error.what());
  }
  // The box is reported a second time when the Desktop goes, as a nonfatal failure; the macro
  // expects it and keeps it from failing this test.
  EXPECT_NONFATAL_FAILURE(desktop.reset(), "Something is wrong.");
}

}  // namespace
}  // namespace testing
