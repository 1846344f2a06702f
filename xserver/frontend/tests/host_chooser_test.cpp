// The host chooser, fed by a display manager on the loopback address that is willing to give a login session.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "testing/desktop.h"
#include "testing/wait.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr int kHostList = 28001;
constexpr uint16_t kXdmcpPort = 177;
enum Opcode : uint16_t { BroadcastQuery = 1, Query = 2, IndirectQuery = 3, Willing = 5, Request = 7 };

// High byte first, as the protocol wants it: 300 becomes the bytes 0x01 0x2C.
std::string Card16(uint16_t value) { return {char(value >> 8), char(value & 0xFF)}; }
// The length goes in front, so "loghost" takes 2 + 7 bytes and an empty text is just two zero
// bytes.
std::string Array8(const std::string& text) { return Card16(uint16_t(text.size())) + text; }

// Answers every query as a willing manager, and notes the opcodes that reach it.
class DisplayManager {
 public:
  // A constructor cannot use ASSERT_TRUE, so a failed bind, as when the port is taken or not
  // permitted, is kept for the test to check through Bound(). The thread starts last, because
  // Serve() uses the socket at once.
  DisplayManager(std::string name, std::string status) : name_(std::move(name)), status_(std::move(status)) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(kXdmcpPort)};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    thread_ = std::thread([this] { Serve(); });
  }
  ~DisplayManager() {
    // The order matters: the thread sees the flag within one poll timeout, and the socket may be
    // closed only once nothing polls it.
    stop_ = true;
    thread_.join();
    ::close(socket_);
  }
  bool Bound() const { return bound_; }
  bool Received(Opcode opcode) const { return seen_[opcode].load(); }

 private:
  void Serve() {
    while (!stop_) {
      pollfd ready{socket_, POLLIN, 0};
      // The 50 ms limit brings the loop back to stop_ even when no packet comes.
      if (::poll(&ready, 1, 50) <= 0) continue;
      char packet[1500];
      sockaddr_in from{};
      socklen_t fromSize = sizeof from;
      const ssize_t size = ::recvfrom(socket_, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
      // Six bytes are the header: version, opcode and length. The signed size also lets a failed
      // receive, -1, drop out here.
      if (size < 6) continue;
      const uint16_t opcode = uint16_t(uint8_t(packet[2]) << 8 | uint8_t(packet[3]));
      // Noted before the filter below, so a Request is recorded though it gets no answer.
      if (opcode < std::size(seen_)) seen_[opcode] = true;
      if (opcode != BroadcastQuery && opcode != Query && opcode != IndirectQuery) continue;
      // For "loghost" and "ready for logins" the body is 2 + 9 + 18 = 29 bytes, the length that
      // the header then carries.
      const std::string body = Array8("") + Array8(name_) + Array8(status_);
      const std::string answer = Card16(1) + Card16(Willing) + Card16(uint16_t(body.size())) + body;
      ::sendto(socket_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
    }
  }

  std::string name_, status_;
  int socket_ = -1;
  bool bound_ = false;
  std::atomic<bool> stop_{false};
  // Indexed by opcode; written by the serving thread while the test reads it.
  std::atomic<bool> seen_[16]{};
  std::thread thread_;
};

const std::string kIndirectQuery = "[ZT Connection]\r\nVersion=3\r\nType=2\r\nHost=127.0.0.1\r\nMethod=2\r\n";

TEST(HostChooser, OffersAWillingHostAndQueriesTheOneChosen) {
  // Made before the server, so that it already listens when the first query goes out.
  const DisplayManager manager{"loghost", "ready for logins"};
  ASSERT_TRUE(manager.Bound());
  XServer server{{.files = {{"hosts.ztc", kIndirectQuery}}, .start = false}};
  server.Start("-c hosts.ztc");
  const Window chooser = Desktop::WaitForDialog("XDMCP Hosts");
  ASSERT_TRUE(manager.Received(IndirectQuery));
  const Window list = chooser.Item(kHostList);
  EXPECT_EQ(list.Items(), std::vector<std::string>{"loghost \t127.0.0.1 \t(ready for logins)"});
  // The test selects no row itself: OK has to take the only host listed.
  chooser.Item(kIdOk).Click();
  chooser.WaitUntilGone();
  EXPECT_TRUE(Eventually([&] { return manager.Received(Request); })) << "the chosen host was not asked for a session";
}

TEST(HostChooser, CancelAsksNoHost) {
  const DisplayManager manager{"", ""};
  ASSERT_TRUE(manager.Bound());
  XServer server{{.files = {{"hosts.ztc", kIndirectQuery}}, .start = false}};
  server.Start("-c hosts.ztc");
  const Window chooser = Desktop::WaitForDialog("XDMCP Hosts");
  // An empty name is shown as "(no name)", and an empty status leaves out the third column.
  EXPECT_EQ(chooser.Item(kHostList).Items(), std::vector<std::string>{"(no name) \t127.0.0.1"});
  chooser.Item(kIdCancel).Click();
  chooser.WaitUntilGone();
  server.WaitUntilReady();
  // Checked only once the server is ready, as a request might still be on its way right after the
  // click.
  EXPECT_FALSE(manager.Received(Request));
}

// A name in the broadcast mask is looked up, and the broadcast goes to its address.
TEST(HostChooser, ABroadcastToAHostNameReachesThatHost) {
  const DisplayManager manager{"loghost", ""};
  ASSERT_TRUE(manager.Bound());
  XServer server{
      {.files = {{"hosts.ztc",
                  "[ZT Connection]\r\nVersion=3\r\nType=2\r\nMethod=3\r\nBroadcastAddressMask=localhost\r\n"}},
       .start = false}};
  server.Start("-c hosts.ztc");
  const Window chooser = Desktop::WaitForDialog("XDMCP Hosts");
  EXPECT_TRUE(manager.Received(BroadcastQuery));
  EXPECT_EQ(chooser.Item(kHostList).Items(), std::vector<std::string>{"loghost \t127.0.0.1"});
  chooser.Close();
  chooser.WaitUntilGone();
}

}  // namespace
}  // namespace testing
