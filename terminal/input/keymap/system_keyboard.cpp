/*
 * Gathers what Windows and the settings tell about the keyboard, and leaves the choice of a
 * picture's name to TerminalKeyboardNameFor and PcKeyboardNameFor.
 */
#include "terminal/input/keymap/system_keyboard.h"

#include <windows.h>

#include <cstdlib>

#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/engine/emulator.h"

namespace terminal {
namespace {

constexpr int kKeyboardTypeQuery = 0;
constexpr int kKeyboardSubtypeQuery = 1;
constexpr int kLongestDriverName = 260;

std::uint32_t KeyboardLayoutId() {
  char name[KL_NAMELENGTH] = {};
  if (!GetKeyboardLayoutNameA(name)) return 0;
  // The layout's name is hexadecimal text, so "00000409" becomes 0x409. A result of 0 also stands
  // for a name that could not be read.
  return static_cast<std::uint32_t>(std::strtoul(name, nullptr, 16));
}

}  // namespace

KeyboardPictureType KeyboardType() {
  return FamilyOf(GetSettingAs<TerminalType>(SettingId::TerminalType)) == TerminalFamily::Wyse
             ? KeyboardPictureType::Wyse
             : KeyboardPictureType::Terminal;
}

std::string GetTerminalKeyboardName(KeyboardPictureType type) {
  return TerminalKeyboardNameFor(type, KeyboardLayoutId());
}

std::string GetPcKeyboardName() {
  KeyboardFacts facts;
  facts.layout = KeyboardLayoutId();
  facts.type = GetKeyboardType(kKeyboardTypeQuery);
  facts.subtype = GetKeyboardType(kKeyboardSubtypeQuery);
  facts.windows95 = App().mode.Has(AppMode::Windows95);
  char driver[kLongestDriverName] = {};
  // Without such an entry the driver's name stays empty.
  GetPrivateProfileStringA("keyboard", "keyboard.dll", "", driver, sizeof driver, "system.ini");
  facts.driver = driver;
  return PcKeyboardNameFor(facts);
}

std::string SessionTerminalKeyboardName() {
  const KeyboardPictureType type = KeyboardType();
  const std::string named = GetSettingString(SettingId::TerminalKeyboardName);
  // A Wyse terminal ignores the named keyboard; for the others an empty name falls back to the one
  // that suits the Windows layout.
  return type == KeyboardPictureType::Wyse || named.empty() ? GetTerminalKeyboardName(type) : named;
}

}  // namespace terminal
