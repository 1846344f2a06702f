#include "terminal/script/basic/host_reply.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

TEST(HostScriptReply, CarriesTheResultInSixCharactersAndTheTag) {
  EXPECT_EQ(FormatHostScriptReply(0, 7, true), "!NB!000000;7\r");
  EXPECT_EQ(FormatHostScriptReply(9999, 0, true), "!NB!009999\r");
  EXPECT_EQ(FormatHostScriptReply(10048, 0, false), "!NB!010048");
  EXPECT_EQ(FormatHostScriptReply(-12, 3, false), "!NB!-00012;3");
  EXPECT_EQ(FormatHostScriptReply(12345678, 0, false), "!NB!345678");
  EXPECT_EQ(FormatHostScriptReply(-1234567, 0, false), "!NB!-34567");
}

}  // namespace
}  // namespace terminal
