// The keyboard-language toggle: a client that marks its window with a language hears the keys that switch it.
#include <gtest/gtest.h>

#include "xserver/testing/x_server.h"

namespace testing {
namespace {

// The toggle works once a resource line has given some client its toggle keys; a window of any other client then
// gets the keys of the setting.
XServerOptions WithToggleKeys(const TempFolder& site, const std::string& resources) {
  site.Write("site.xrdb", resources);
  XServerOptions options{.numbers = {{Setting::LoadResourceDatabase, 1}}};
  options.strings[StringSetting::LanguageToggle] = "B";
  options.strings[StringSetting::ResourceDatabaseFile] = site.WindowsPath("site.xrdb");
  return options;
}

constexpr char kToggleForAnother[] = "ZTServer.*.Other.languagetoggle: C\n";

// Without the keyboard-language functions of Japanese editions of Windows, the mode is always 1.
TEST(KeyboardLanguage, AWindowInAnotherModeGetsTheToggleKeysAndTheMode) {
  const TempFolder site;
  const XServer server{WithToggleKeys(site, kToggleForAnother)};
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
  const TempFolder site;
  const XServer server{WithToggleKeys(site, kToggleForAnother)};
  const auto xev = server.StartClient("stdbuf -oL xev");
  XServer::TopLevel("Event Tester").Activate();
  ASSERT_TRUE(xev->WaitForOutput("FocusIn"));
  Desktop::Type("ac");
  EXPECT_TRUE(xev->WaitForOutput("(keysym 0x63, c)")) << xev->Output();
  EXPECT_EQ(xev->Output().find("(keysym 0x62, b)"), std::string::npos) << xev->Output();
}

// The setting alone does not start the toggle.
TEST(KeyboardLanguage, WithoutAToggleLineTheSettingTypesNothing) {
  const TempFolder site;
  const XServer server{WithToggleKeys(site, "ZTServer.*.Other.disablelocalfep: 1\n")};
  const auto xev = server.StartClient("stdbuf -oL xev");
  XServer::TopLevel("Event Tester").Activate();
  ASSERT_TRUE(xev->WaitForOutput("FocusIn"));
  ASSERT_EQ(server.Run("xprop -name 'Event Tester' -f LANGUAGE_TOGGLE 16i -set LANGUAGE_TOGGLE 0").status, 0);
  Desktop::Type("ac");
  EXPECT_TRUE(xev->WaitForOutput("(keysym 0x63, c)")) << xev->Output();
  EXPECT_EQ(xev->Output().find("(keysym 0x62, b)"), std::string::npos) << xev->Output();
  EXPECT_NE(server.Run("xprop -name 'Event Tester' LANGUAGE_TOGGLE").output.find("= 0"), std::string::npos);
}

}  // namespace
}  // namespace testing
