// ZYV_XPrint: what needs no printer, and who may print.
#include "testing/host_process.h"
#include "testing/pdf_printer.h"
#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

// Sent by position as the minor opcode, 0 to 10; AnswersWithoutAPrinter takes 11 as the first
// unknown one.
enum Minor : uint8_t {
  kVersion,
  kEnable,
  kCreateJob,
  kWriteJob,
  kSetJobValue,
  kEndJob,
  kListPrinters,
  kJobAttributes,
  kEcho,
  kTest,
  kNoOp
};
// The answer to kEnable at byte 8. Success is 0, so the value must be compared and not tested as
// true or false.
enum Result : uint32_t { kAccepted, kRefused };
// Job flag for plain text; kJobAttributes gives it back at byte 8.
constexpr uint32_t kTextJob = 2;

// One server serves the whole suite in both byte orders, while the right to print belongs to a
// connection. Tests therefore connect for themselves and start without it.
class Print : public TestWithParam<base::ByteOrder> {
 protected:
  // In PrintMode 2 a client has to show the configured text through kEnable before it may create a
  // job.
  static void SetUpTestSuite() {
    server_.emplace(XServerOptions{.numbers = {{Setting::ScreenWindowMode, 1}, {Setting::PrintMode, 2}},
                                   .strings = {{StringSetting::PrintAccessText, "sesame"}}});
  }
  // Ends the server with the suite and does not leave it to the destruction of statics at exit.
  static void TearDownTestSuite() { server_.reset(); }

  static ExtensionClient Connect() { return {*server_, GetParam(), "ZYV_XPrint"}; }

  static uint32_t Enable(ExtensionClient& client, const std::string& text) {
    return client.AskMinor(kEnable, client.Body().CString(text)).U32(8);
  }

  // A printer that is not there, whatever this machine has.
  static XPacket CreateJob(ExtensionClient& client, uint32_t flags = kTextJob) {
    // A fresh id per call keeps a refused attempt from affecting the next one, so an error speaks
    // for the access check or the printer.
    return client.CheckMinor(kCreateJob,
                             client.Body().U32(client.NewId()).U32(flags).U32(1).CString("no such printer"));
  }

  static inline std::optional<XServer> server_;
};

INSTANTIATE_TEST_SUITE_P(, Print, kBothByteOrders);

TEST_P(Print, AnswersWithoutAPrinter) {
  ExtensionClient client = Connect();
  const XPacket version = client.AskMinor(kVersion, client.Body());
  EXPECT_EQ(std::tuple(version.U8(1), version.U32(8), version.U32(12)), std::tuple(kVersion, 1, 4));
  const XPacket test = client.AskMinor(kTest, client.Body().U32(0));
  // The head of 32 bytes and two words make 40. The text counts 5 bytes with its closing zero and
  // is padded to 8.
  EXPECT_EQ(test.bytes.size(), 40);
  EXPECT_EQ(std::tuple(test.U32(4), test.U32(8), test.bytes.substr(32)),
            std::tuple(2, 5, std::string("Zort\0\0\0\0", 8)));
  const XPacket echo = client.AskMinor(kEcho, client.Body().U32(5).Text("hello"));
  EXPECT_EQ(std::tuple(echo.U32(8), echo.Text(32, 5)), std::tuple(5, "hello"));
  // The count of 9 exceeds the five letters, and also the 8 bytes that they fill in whole words.
  EXPECT_EQ(client.AskMinor(kEcho, client.Body().U32(9).Text("hello")).ErrorCode(), XCB_LENGTH);
  EXPECT_EQ(client.CheckMinor(kNoOp, client.Body().U32(0)).ErrorCode(), 0);
  // Eight letters fill two words exactly, so no padding can pass for the missing closing zero.
  EXPECT_EQ(client.AskMinor(kEnable, client.Body().Text("no-end!!")).ErrorCode(), XCB_LENGTH);
  const XPacket none = client.AskMinor(kListPrinters, client.Body().U32(5));
  // An empty list still carries one word after the head.
  EXPECT_EQ(std::tuple(none.U16(8), none.U32(4)), std::tuple(0, 1));
  EXPECT_EQ(client.CheckMinor(kWriteJob, client.Body().U32(0x1234).U32(0)).ErrorValue(), 0x1234);
  EXPECT_EQ(client.CheckMinor(11, client.Body()).ErrorCode(), XCB_REQUEST);
}

TEST_P(Print, EachClientShowsTheAccessText) {
  ExtensionClient entitled = Connect();
  ExtensionClient other = Connect();
  // Must come before the first Enable, to show that a new connection has no right to print.
  EXPECT_EQ(CreateJob(entitled).ErrorCode(), XCB_ACCESS);
  EXPECT_EQ(Enable(entitled, "sesame"), kAccepted);
  EXPECT_EQ(Enable(other, "sesam"), kRefused);
  // Refused although the first client has been accepted: the right does not spread to other
  // connections.
  EXPECT_EQ(CreateJob(other).ErrorCode(), XCB_ACCESS);
  // Past the access check the job opens on the default printer, or without one fails to open.
  const auto passesTheCheck = [&](uint32_t flags) {
    const uint32_t job = entitled.NewId();
    const XPacket opened = entitled.CheckMinor(kCreateJob, entitled.Body().U32(job).U32(flags).U32(1).CString(""));
    // IDChoice with value 0 is how a printer that fails to open shows itself. Another error, such
    // as Access, means that the job did not get past the check.
    if (opened.ErrorCode() != 0)
      return std::tuple(opened.ErrorCode(), opened.ErrorValue()) == std::tuple(XCB_ID_CHOICE, 0);
    // The job must end here, since the server holds one at a time and the second call would
    // otherwise get Access.
    entitled.SendMinor(kEndJob, entitled.Body().U32(job));
    return true;
  };
  EXPECT_TRUE(passesTheCheck(kTextJob));
  EXPECT_TRUE(passesTheCheck(0));
  // A failed attempt takes back the right won earlier.
  EXPECT_EQ(Enable(entitled, "wrong"), kRefused);
  EXPECT_EQ(CreateJob(entitled).ErrorCode(), XCB_ACCESS);
}

TEST(PrintModes, WithoutAnAccessTextNobodyAndWithoutTheModeAnybody) {
  for (const auto& [mode, result] : {std::pair(2, kRefused), std::pair(1, kAccepted)}) {
    // The mode is given at start, so each case needs a server of its own.
    const XServer server{{.numbers = {{Setting::PrintMode, mode}}, .strings = {{StringSetting::PrintAccessText, ""}}}};
    ExtensionClient client{server, base::ByteOrder::Little, "ZYV_XPrint"};
    EXPECT_EQ(client.AskMinor(kEnable, client.Body().CString("")).U32(8), result) << mode;
  }
  // In mode 0 the extension is not announced at all: byte 8 of the answer, which tells whether it
  // is present, is 0. The plain connection can ask this without relying on the extension.
  const XServer off{{.numbers = {{Setting::PrintMode, 0}}}};
  EXPECT_FALSE(off.ConnectRaw().QueryExtension("ZYV_XPrint").U8(8));
}

}  // namespace
}  // namespace testing

namespace testing {
namespace {

TEST(PrintJobs, ATextJobOfTwoLinesIsOnePageOfTwoLines) {
  EnsurePdfQueue();
  const TempFolder folder;
  const std::string marker = folder.Path("marker");
  folder.Write("marker", "");
  const XServer server{{.numbers = {{Setting::PrintMode, 1}}, .strings = {{StringSetting::PrinterDevice, kPdfQueue}}}};
  ExtensionClient client{server, base::ByteOrder::Little, "ZYV_XPrint"};
  // Even in mode 1 the client goes through kEnable before it creates a job. The rest means nothing
  // without it, hence the assertion.
  ASSERT_EQ(client.AskMinor(kEnable, client.Body().CString("")).U32(8), kAccepted);
  const uint32_t job = client.NewId();
  ASSERT_EQ(client.CheckMinor(kCreateJob, client.Body().U32(job).U32(kTextJob).U32(1).CString("")).ErrorCode(), 0);
  const XPacket attributes = client.AskMinor(kJobAttributes, client.Body().U32(job));
  EXPECT_EQ(attributes.U32(8), kTextJob);
  EXPECT_GT(attributes.U32(28), 0);  // the page's height in pixels
  EXPECT_EQ(
      client.CheckMinor(kCreateJob, client.Body().U32(client.NewId()).U32(kTextJob).U32(1).CString("")).ErrorCode(),
      XCB_ACCESS);  // one job at a time
  const std::string lines = "xprint one\nxprint two";
  // The count is in bytes and includes the newline between the two lines.
  client.SendMinor(kWriteJob, client.Body().U32(job).U32(static_cast<uint32_t>(lines.size())).Text(lines));
  client.SendMinor(kEndJob, client.Body().U32(job));
  // Once ended, the job's id is unknown. The check also waits until the server has taken the write
  // and the end, which were sent without waiting.
  EXPECT_EQ(client.CheckMinor(kWriteJob, client.Body().U32(job).U32(1).Text("c")).ErrorCode(), XCB_DRAWABLE);

  const PrintedPdf printed = WaitForPrintedPdf("*.pdf", marker, "xprint one");
  EXPECT_EQ(printed.pages, 1);
  EXPECT_GT(printed.text.find("xprint two"), printed.text.find("xprint one")) << printed.text;
  // Had the line break been lost, the two texts would stand side by side in one line.
  EXPECT_EQ(printed.text.find("xprint one xprint two"), std::string::npos) << printed.text;
}

}  // namespace
}  // namespace testing
