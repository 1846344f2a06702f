// A new user's day across the programs: the X server starts a terminal session from a definition, a login there
// shows an X client in the server, text copied in that client pastes into the terminal, and a file fetched with the
// FTP client goes up to the host with Zmodem.
#include <gtest/gtest.h>

#include "terminal/resources/library_transfer_ids.h"
#include "terminal/testing/terminal_test.h"
#include "testing/peers.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

using terminal::CommandId;
using terminal::TerminalProgram;

constexpr char kCopied[] = "copied42";  // what the X client shows: the host computes the number

std::string TerminalDefinition(const std::string& script) {
  return "[ZT Connection]\r\nVersion=3\r\nType=3\r\nScriptFile=\"" + script + "\"\r\n";
}

// Waits until the window shows more than its background in the area, which is where the text goes.
void WaitForDrawing(const Window& window, const Rect& area) {
  WaitFor(
      [&] {
        const Image shown = window.Pixels().Crop(area);
        return !shown.pixels.empty() && shown.Count(shown.pixels.front()) != shown.pixels.size();
      },
      "the window to show its text");
}

TEST(AcrossPrograms, ADayFromTheDefinitionToTheUploadedFile) {
  const TelnetServer host{TelnetServer::Login::Required};
  const FtpServer site;
  const std::string data = std::string{"\r\n\x1A\0\xFF", 5} + RandomBytes(1 << 20);
  site.Home().Write("day one.bin", data);

  XServer server{{.start = false}};
  const TempFolder& folder = server.UserDirectory();
  folder.Write("log in.ycl", "CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(host.Port()) + "\r\n");
  folder.Write("host.ztc", TerminalDefinition(folder.WindowsPath("log in.ycl")));
  server.Start("-c host.ztc");
  server.WaitUntilReady();

  // The definition names no program: the terminal beside the server is the one.
  const TerminalProgram terminal{Desktop::WaitForWindow({.className = "ksWindow"})};
  terminal.WaitForText("login:");
  terminal.Type(std::string{kPeerUser} + "\n");
  terminal.WaitForText("Password:");
  terminal.Type(std::string{kPeerPassword} + "\n");
  terminal.WaitForText("Password:\r\n$");

  terminal.Type("DISPLAY=" + server.DisplayName() +
                " xterm -T Copy -geometry 20x3+40+40 -e sh -c 'echo copied$((6*7)); exec sleep 1000' &\n");
  const Window xterm = XServer::TopLevel("Copy");
  WaitForDrawing(xterm, {0, 0, 60, 16});

  // A double click selects the word; leaving the server puts it on the clipboard. The client may not yet have
  // taken a click that came while it was drawing.
  xterm.Activate();
  WaitFor(
      [&] {
        Desktop::DoubleClick(xterm.ToScreen({14, 8}));
        return Eventually([&] { return server.Run("xclip -o").output == kCopied; }, Duration{2000});
      },
      "the X client to own the selection");
  terminal.Main().Activate();
  WaitFor([&] { return Desktop::Clipboard() == kCopied; }, "the selection on the clipboard");

  // The host takes the pasted characters as they come, without a line end.
  terminal.Type("stty -icanon; head -c " + std::to_string(sizeof kCopied - 1) + " >pasted.txt; stty icanon\n");
  WaitFor([&] { return host.Home().Has("pasted.txt"); }, "the host to wait for the paste");
  terminal.Run(CommandId::EditPaste);
  WaitFor([&] { return host.Home().Read("pasted.txt") == kCopied; }, "the pasted text on the host");

  // A new user's FTP client fetches the file as it stands.
  folder.Write("fetch.vfs", "lcd " + folder.WindowsPath() + "\r\nget \"day one.bin\"\r\n");
  const Program ftp =
      server.TheDesktop().Start("vFtpC.exe", "/W ftp://" + std::string{kPeerUser} + ":" + kPeerPassword +
                                                 "@127.0.0.1:" + std::to_string(site.Port()) + "/ /VFS fetch.vfs");
  EXPECT_EQ(ftp.WaitForExit(), 0);
  ASSERT_TRUE(folder.Read("day one.bin") == data);

  terminal.Run(CommandId::FileTransfer);
  const Window transfer = Desktop::WaitForDialog("File Transfer");
  transfer.Item(IDC_XFER_PROTOCOL).Select("Zmodem");
  transfer.Item(IDC_XFER_LOCAL_NAME).SetText(folder.WindowsPath("day one.bin"));
  transfer.Item(IDC_XFER_SEND).Click();
  WaitFor([&] { return transfer.Item(IDC_XFER_RESULT).Text() == "Transfer complete"; }, "the upload to end");
  EXPECT_TRUE(host.Home().Read("day one.bin") == data);
  transfer.Command(kIdCancel);
  transfer.WaitUntilGone();

  // At the end of the day the terminal asks before it leaves the host.
  terminal.Main().Close();
  EXPECT_EQ(Desktop::AnswerMessageBox(), "You are still connected. Do you want to disconnect and exit?");
  EXPECT_EQ(Desktop::AnswerMessageBox(kIdNo), "Do you want to save your changed settings?");
  terminal.Main().WaitUntilGone();
}

}  // namespace
}  // namespace testing
