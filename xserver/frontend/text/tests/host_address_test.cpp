/*
 * Checks CheckHostAddressText, whose answer is empty for a valid dotted address and otherwise a
 * Message that tells a malformed text from a number out of range. One table covers the answers; a
 * second test covers the trimming done in the caller's string.
 */
#include "xserver/frontend/text/host_address.h"

#include <gtest/gtest.h>

namespace testing {
namespace {

using xserver::CheckHostAddressText;
using xserver::Message;

struct AddressCase {
  const char* text;
  std::optional<Message> answer;
};

TEST(CheckHostAddressText, TellsDottedAddressesFromOtherTexts) {
  constexpr std::optional<Message> kValid;
  // Three dots are required, and only the last part may be empty: "10.1.2." passes but "10.1.2"
  // does not. A part of 256 is out of range, while the four digits of 1234 are badly formed.
  const AddressCase cases[] = {
      {"10.1.2.3", kValid},
      {"10.1.2.", kValid},  // the empty last part is 0
      {"255.255.255.255", kValid},
      {"10.1.", Message::HostAddressBadlyFormed},
      {"10.1.2", Message::HostAddressBadlyFormed},
      {"0.1.2.3", Message::HostAddressOutOfRange},
      {"10.256.1.1", Message::HostAddressOutOfRange},
      {"1234.1.1.1", Message::HostAddressBadlyFormed},
      {"10..1.2", Message::HostAddressBadlyFormed},
      {"10.1.2.3.4", Message::HostAddressBadlyFormed},
      {".1.2.3", Message::HostAddressBadlyFormed},
      {"10.1.2.x", Message::HostAddressBadlyFormed},
      {"host.example", Message::HostAddressBadlyFormed},
      {"", Message::HostAddressBadlyFormed},
      {" \t", Message::HostAddressBadlyFormed},
  };
  for (const AddressCase& test : cases) {
    // The function edits its argument, so each row needs a string of its own.
    std::string text = test.text;
    EXPECT_EQ(CheckHostAddressText(text), test.answer) << test.text;
  }
}

TEST(CheckHostAddressText, TrimsTheTextInPlace) {
  std::string text = "  \t10.1.2.3\n";
  EXPECT_EQ(CheckHostAddressText(text), std::nullopt);
  EXPECT_EQ(text, "10.1.2.3");
}

}  // namespace
}  // namespace testing
