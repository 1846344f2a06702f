// The keyboard-language toggle: a client that marks its window with a language hears the keys that switch it.
#include <gtest/gtest.h>

#include "xserver/testing/x_server.h"

namespace testing {
namespace {

// Without the keyboard-language functions of Japanese editions of Windows, the mode is always 1.
TEST(KeyboardLanguage, AWindowInAnotherModeGetsTheToggleKeysAndTheMode) {
  const XServer server{{.strings = {{StringSetting::LanguageToggle, "B"}}}};
  const auto xev = server.StartClient("stdbuf -oL xev");
  XServer::TopLevel("Event Tester").Activate();
  ASSERT_TRUE(xev->WaitForOutput("FocusIn"));
  ASSERT_EQ(server.Run("xprop -name 'Event Tester' -f LANGUAGE_TOGGLE 16i -set LANGUAGE_TOGGLE 0").status, 0);

  Desktop::Type("a");
  EXPECT_TRUE(xev->WaitForOutput("(keysym 0x62, b)")) << xev->Output();
  EXPECT_TRUE(xev->WaitForOutput("(keysym 0x61, a)")) << xev->Output();
  EXPECT_NE(server.Run("xprop -name 'Event Tester' LANGUAGE_TOGGLE").output.find("= 1"), std::string::npos);
}

TEST(KeyboardLanguage, AWindowInTheCurrentModeGetsNoToggleKeys) {
  const XServer server{{.strings = {{StringSetting::LanguageToggle, "B"}}}};
  const auto xev = server.StartClient("stdbuf -oL xev");
  XServer::TopLevel("Event Tester").Activate();
  ASSERT_TRUE(xev->WaitForOutput("FocusIn"));
  Desktop::Type("ac");
  EXPECT_TRUE(xev->WaitForOutput("(keysym 0x63, c)")) << xev->Output();
  EXPECT_EQ(xev->Output().find("(keysym 0x62, b)"), std::string::npos) << xev->Output();
}

}  // namespace
}  // namespace testing
