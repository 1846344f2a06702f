// The keyboard-language mode on a system without the switch of Japanese editions of Windows.
#include "xserver/frontend/platform/keyboard_language.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace xserver {
namespace {

TEST(KeyboardLanguage, WithoutTheSystemsSwitchTheModeIsOneAndCannotBeSet) {
  const HMODULE user = GetModuleHandleA("user32.dll");
  if (GetProcAddress(user, "GetKeyboardLanguage") || GetProcAddress(user, "SetKeyboardLanguage"))
    GTEST_SKIP() << "this system switches keyboard languages";
  EXPECT_EQ(GetKeyboardLanguageMode(), 1);
  EXPECT_EQ(SetKeyboardLanguageMode(2), -1);
  EXPECT_EQ(GetKeyboardLanguageMode(), 1);
}

}  // namespace
}  // namespace xserver
