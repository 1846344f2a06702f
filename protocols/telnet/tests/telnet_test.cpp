#include "protocols/telnet/telnet.h"

#include <gtest/gtest.h>

#include <utility>

namespace telnet {
namespace {

using namespace std::string_literals;

std::string Feed(Client& client, std::string wire) {
  wire.resize(client.Decode(wire));
  return wire;
}

std::string Take(Client& client) { return std::exchange(client.Outgoing(), {}); }

TEST(Telnet, AnswersAHostsOpeningWhereverItIsSplit) {
  const std::string wire =
      "\xFF\xFD\x18\xFF\xFD\x1F\xFF\xFD\x27\xFF\xFB\x01"  // DO type, size, environment; WILL echo
      "a\r\0\xFF\xFF\xFF\xFA\x18\x01\xFF\xF0z\r\n"s;
  for (std::size_t split = 0; split <= wire.size(); ++split) {
    Client client{{.terminalType = "vt220"}};
    std::string data = Feed(client, wire.substr(0, split));
    data += Feed(client, wire.substr(split));
    EXPECT_EQ(data, "a\r\xFFz\r\n");
    EXPECT_EQ(Take(client),
              "\xFF\xFB\x18\xFF\xFB\x1F\xFF\xFA\x1F\0\x50\0\x18\xFF\xF0\xFF\xFC\x27\xFF\xFD\x01"
              "\xFF\xFA\x18\0vt220\xFF\xF0"s);
    EXPECT_TRUE(client.HostEchoes());
  }
}

TEST(Telnet, DoesNotAnswerAnAnswerOrARepeatedRequest) {
  Client client{{.binary = true}};
  EXPECT_EQ(Take(client), "\xFF\xFB\0\xFF\xFD\0"s);
  Feed(client, "\xFF\xFD\0\xFF\xFB\0\xFF\xFB\0\xFF\xFC\x01"s);
  EXPECT_EQ(Take(client), "");
  EXPECT_EQ(Feed(client, "\r\0"s), "\r\0"s);
  client.Send("\r");
  EXPECT_EQ(Take(client), "\r");
}

TEST(Telnet, ReportsTheWindowSizeOnlyWhenAgreed) {
  Client client{{.reportWindowSize = false}};
  client.Outgoing().clear();
  Feed(client, "\xFF\xFD\x1F");
  client.SetWindowSize(255, 24);
  EXPECT_EQ(Take(client), "\xFF\xFC\x1F");
  client.SetPreferences({});
  Feed(client, "\xFF\xFD\x1F");
  EXPECT_EQ(Take(client), "\xFF\xFB\x1F\xFF\xFA\x1F\0\xFF\xFF\0\x18\xFF\xF0"s);
}

TEST(Telnet, KeepsLineEndsOfTextAndOfFilesApart) {
  Client client{{.lineFeedAfterReturn = true}};
  client.Send("a\rb\r\n\xFF");
  EXPECT_EQ(Take(client), "a\r\nb\r\n\xFF\xFF");
  client.Send("\r\n", Payload::Exact);
  EXPECT_EQ(Take(client), "\r\0\n"s);
}

}  // namespace
}  // namespace telnet
