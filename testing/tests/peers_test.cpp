#include "testing/peers.h"

#include <gtest/gtest.h>

#include "testing/tcp.h"

namespace testing {
namespace {

// Sends one command and keeps the first three characters of the reply, its code. One line is read
// per command, so a reply of several lines would put later calls out of step.
std::string Exchange(TcpConnection& line, const std::string& command) {
  line.Send(command + "\r\n");
  return line.ReceiveUntil("\r\n").substr(0, 3);
}

TEST(Peers, TheFtpServerChecksThePasswordAndWritesIntoItsHome) {
  const FtpServer server;
  auto line = TcpConnection::Connect(server.Port());
  EXPECT_TRUE(line.ReceiveUntil("\r\n").starts_with("220"));
  EXPECT_EQ(Exchange(line, "USER tester"), "331");
  EXPECT_EQ(Exchange(line, "PASS wrong"), "530");
  EXPECT_EQ(Exchange(line, "USER tester"), "331");
  EXPECT_EQ(Exchange(line, "PASS pw"), "230");
  EXPECT_EQ(Exchange(line, "MKD /made"), "257");
  EXPECT_TRUE(server.Home().Has("made"));
}

// Reads up to a prompt, refusing every Telnet option on the way.
void ReadPrompt(TcpConnection& line, std::string_view prompt) {
  enum : char { kWill = '\xFB', kWont, kDo, kDont, kCommand };
  for (std::string text; !text.ends_with(prompt);) {
    const std::string byte = line.Receive(1);
    ASSERT_FALSE(byte.empty()) << "after: " << text;
    if (byte[0] != kCommand) {
      text += byte;
    } else if (const std::string offer = line.Receive(2); offer[0] == kWill || offer[0] == kDo) {
      // WILL is answered with DONT and DO with WONT; WONT and DONT are read but need no answer.
      line.Send(std::string{kCommand, offer[0] == kWill ? kDont : kWont, offer[1]});
    }
  }
}

TEST(Peers, TheTelnetServerGivesAShellAfterTheLogin) {
  const TelnetServer server{TelnetServer::Login::Required};
  auto line = TcpConnection::Connect(server.Port());
  for (const auto& [prompt, answer] :
       {std::pair{"login: ", "tester"}, {"Password: ", "pw"}, {"$ ", "echo $((6*7)) >x"}}) {
    ReadPrompt(line, prompt);
    line.Send(std::string{answer} + "\r\n");
  }
  // The file holds 42 only if a shell worked out the sum; an echo of the typed line would not
  // create it.
  EXPECT_TRUE(Eventually([&] { return server.Home().Read("x") == "42\n"; }));
}

TEST(Peers, AHostProcessReachesAScriptedPeerAndEndsWithItsOwner) {
  const TcpListener peer;
  std::optional<HostProcess> client{"exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(peer.Port()) + "; cat <&3"};
  auto line = peer.Accept();
  line.Send("ping\n");
  EXPECT_TRUE(client->WaitForOutput("ping"));
  // Destroying the owner early, while the connection is open, lets the next line see it close.
  client.reset();
  EXPECT_TRUE(line.WaitForClose());
  EXPECT_EQ(RunCommand("exit 3").status, 3);
}

}  // namespace
}  // namespace testing
