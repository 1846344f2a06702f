// The table through which the terminal reaches the transfer libraries, against the libraries themselves.

#include "terminal/connect/library_transfer/binding.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/enums.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "terminal/companions/usek6x/progress_window.h"
#include "terminal/companions/xfrk6x/protocol/zyv_status.h"
#include "terminal/connect/tests/session_fixture.h"
#include "terminal/resources/usek6x_ids.h"

namespace terminal {
namespace {

using X = TransferExport;

TEST(TransferBinding, EveryEntryNamesAnExportOfItsLibrary) {
  const win::Library protocols = win::LoadSuiteLibrary("xfrk6x.dll");
  const win::Library zyv = win::LoadSuiteLibrary("tqlk6x.dll");
  ASSERT_TRUE(protocols.Get() && zyv.Get());
  for (const TransferExportRow& row : kTransferExports) {
    const HMODULE library = row.library == TransferLibrary::Zyv ? zyv.Get() : protocols.Get();
    EXPECT_NE(GetProcAddress(library, row.name), nullptr) << row.name;
  }
}

TEST(TransferBinding, TheFirstCallBindsTheEntryAndStatusObjectsAreDescribed) {
  // The program itself never calls this one, so its entry still holds the stub.
  const EntryAddress stub = TransferEntry(X::XferClearStoredNames);
  EXPECT_EQ(CallTransferExport<X::XferClearStoredNames>(nullptr), 0u);
  EXPECT_NE(TransferEntry(X::XferClearStoredNames), stub);
  // No handle slot: the library answers a status object, without a session.
  const UINT_PTR object = CallTransferExport<X::ZmodemInitialize>(nullptr, nullptr, nullptr);
  ASSERT_NE(object, 0u);
  EXPECT_EQ(CallTransferExport<X::XferGetStatusCode>(object), base::ToNumber(xfer::Status::InternalError));
  char text[100] = "";
  const UINT_PTR length = CallTransferExport<X::XferGetStatusString>(object, text, sizeof text);
  EXPECT_EQ(length, strlen(text));
  EXPECT_GT(strlen(text), 0u);
  EXPECT_EQ(CallTransferExport<X::XferGetExtStatusCode>(object), 0u);
  // Null stands for success.
  EXPECT_EQ(CallTransferExport<X::TqlGetStatusCode>(0), 0u);
  // A buffer shorter than the text gets as much as fits.
  char shortText[4] = "xyz";
  EXPECT_EQ(CallTransferExport<X::XferGetStatusString>(object, shortText, sizeof shortText), 3u);
  EXPECT_EQ(std::string_view{shortText}, std::string_view{text}.substr(0, 3));
}

TEST(TransferBinding, APortIsHeldOnlyWhileAServerHasIt) {
  struct : xfer::HostLine {
    size_t Peek(const char*&) override { return 0; }
    void Consume(size_t) override {}
    void Write(const char*, size_t) override {}
    int TransmitRoom() override { return 1; }
    void WaitForActivity(DWORD) override {}
  } line;
  xfer::HostLine* const port = &line;
  xfer::TransferServiceBlock block{};
  UINT_PTR server = 0;
  ASSERT_EQ(CallTransferExport<X::TqlStartServer>(nullptr, &server, &block, 0), 0u);
  ASSERT_NE(server, 0u);
  EXPECT_EQ(CallTransferExport<X::TqlVcomCall>(port, xfer::PortRequest::IsHeld), 0u);
  EXPECT_EQ(CallTransferExport<X::TqlConnect>(server, port, &block.recordA), 0u);
  EXPECT_EQ(CallTransferExport<X::TqlVcomCall>(port, xfer::PortRequest::IsHeld), 1u);
  EXPECT_EQ(CallTransferExport<X::TqlVcomCall>(port, xfer::PortRequest::Release), 1u);
  EXPECT_EQ(CallTransferExport<X::TqlVcomCall>(port, xfer::PortRequest::IsHeld), 0u);
  // Without its line the server refuses to transfer rather than use what it let go of.
  const UINT_PTR refused =
      CallTransferExport<X::TqlSendFile>(server, "a", "", "a", nullptr, nullptr, nullptr, 1, 0, nullptr, 0);
  // In the library's own numbers: 17, the link failed.
  EXPECT_EQ(CallTransferExport<X::TqlGetStatusCode>(refused), base::ToNumber(xfer::ZyvStatus::LinkFailed));
  CallTransferExport<X::TqlStopServer>(server);
}

// Each protocol's own status procedure draws the window that the terminal opened.
TEST_F(SessionTest, TheLibrarysStatusProcedureDrawsTheProgressWindow) {
  const usek::ProgressWindow window{nullptr, usek::ProgressStyle::Transfer, usek::ProgressWindow::kCentered, {}};
  const xfer::StatusReport report{
      .fileName = "report.txt", .activity = "Receiving", .done = 10, .total = 20, .errors = 3};
  CallTransferExport<X::ZmodemDefStatusProc>(window.Hwnd(), xfer::StatusEvent::Progress, &report);
  EXPECT_EQ(win::WindowText(GetDlgItem(window.Hwnd(), IDC_PROGRESS_FILE)), "report.txt");
  EXPECT_EQ(win::WindowText(GetDlgItem(window.Hwnd(), IDC_PROGRESS_STATUS)), "Receiving");
  EXPECT_EQ(win::WindowText(GetDlgItem(window.Hwnd(), IDC_PROGRESS_ERRORS)), "3");
  const xfer::StatusReport next{.fileName = "next.txt", .activity = "Sending"};
  CallTransferExport<X::TqlDefXferStatusProc>(window.Hwnd(), xfer::StatusEvent::Progress, 0, &next);
  EXPECT_EQ(win::WindowText(GetDlgItem(window.Hwnd(), IDC_PROGRESS_FILE)), "next.txt");
  // A server's stage, which the program tells of with no report of a file, shows in words.
  CallTransferExport<X::TqlDefXferStatusProc>(window.Hwnd(), xfer::StatusEvent::ServerStarting, 0, nullptr);
  EXPECT_EQ(win::WindowText(GetDlgItem(window.Hwnd(), IDC_PROGRESS_STATUS)), "Starting the server");
}

}  // namespace
}  // namespace terminal
