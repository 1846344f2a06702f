/*
 * Turns keyboard messages, characters and mouse events into actions and pending keystrokes.
 * PreTranslateKey sees a key message first: it names the key, looks it up in the key map and runs
 * its action, and returns false for a key with no entry. Characters arrive separately in
 * TypeCharacter, which leaves a keystroke in PendingKey. InitKeyboard loads the maps and installs
 * the mouse hook, so it has to run before keys are looked up. The key and mouse paths share
 * loneCtrl, which lets a Ctrl pressed and released by itself act as a key.
 */
#include "terminal/input/keyboard.h"

#include <array>

#include "base/text.h"
#include "terminal/common/app_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/engine/ascii.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/built_in_functions.h"
#include "terminal/input/executor.h"
#include "terminal/input/model/compose.h"
#include "terminal/input/model/key_map.h"
#include "terminal/input/model/mouse_map.h"
#include "terminal/input/model/named_keys.h"

namespace terminal {
namespace {

// Marks the key events that the program makes itself to switch a lock key.
constexpr ULONG_PTR kOwnKeyEvent = 0x4B455354;

// The Ctrl key that is down with no other key pressed since.
std::optional<KeyCode> loneCtrl;

// GetKeyState gives the state that belongs to the message being handled, not that of the moment.
// Its high bit, the sign, means down, and its low bit means toggled.
bool IsDown(int virtualKey) { return GetKeyState(virtualKey) < 0; }
bool IsToggled(int virtualKey) { return (GetKeyState(virtualKey) & 1) != 0; }
bool IsExtended(LPARAM flags) { return (HIWORD(flags) & KF_EXTENDED) != 0; }
bool IsRepeat(LPARAM flags) { return (HIWORD(flags) & KF_REPEAT) != 0; }

Modifiers HeldModifiers() {
  Modifiers modifiers;
  modifiers.Set(Modifier::Shift, IsDown(VK_SHIFT));
  modifiers.Set(Modifier::Ctrl, IsDown(VK_CONTROL));
  modifiers.Set(Modifier::Alt, IsDown(VK_MENU));
  return modifiers;
}

// These virtual keys come from two places on the keyboard, and the extended flag tells them apart.
// The range from VK_PRIOR to VK_DOWN takes in Page Up, Page Down, End, Home and the four arrows.
bool HasGreyTwin(WPARAM virtualKey) {
  return virtualKey == VK_RETURN || (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) || virtualKey == VK_INSERT ||
         virtualKey == VK_DELETE;
}

// This keyboard has the VT's keypad, and sends its extra function keys as extended scan codes.
std::optional<KeyCode> Lk450Code(WPARAM virtualKey, ScanCode scan) {
  constexpr int kF13ScanCode = 0x3D;
  constexpr int kExtraKeys = 5;
  if (!base::EqualsIgnoringCase(CurrentSettings().Text(SettingId::PcKeyboardName), "KBPCLK45")) return std::nullopt;
  if (virtualKey == VK_ADD) return scan.extended ? key::kLk450Minus : key::kLk450Comma;
  const int extra = scan.code - kF13ScanCode;
  // An extended scan code of 0x3D gives F13 and 0x3F gives F15; 0x41 is the last one accepted, as
  // F17.
  return scan.extended && extra >= 0 && extra < kExtraKeys ? std::optional{key::F(13 + extra)} : std::nullopt;
}

bool RunKey(Key key) {
  // A key without an entry gives false, which the callers pass on as not handled.
  const KeyAction* action = CurrentKeyMap().FindKeyMapEntry(key);
  if (!action) return false;
  if (IsSettingOn(SettingId::KeyboardLocked) && IsSettingOn(SettingId::AllowMappedKeysWhenLocked)) {
    RunActionList(*action, KeySource::Program);
  } else {
    ExecuteAction(*action);
  }
  return true;
}

void NoteLockKey(SettingId setting, int virtualKey) {
  SetSettingInternal(setting, IsToggled(virtualKey));
  Shell().RefreshStatusLine();
}

// A lock key that serves as a terminal key has switched its light all the same; unless the session
// shares that state with the other programs, it is switched back.
void KeepLockState(WPARAM virtualKey, bool mapped) {
  // Looks at what the key's action has just left pending, so this has to run after RunKey.
  const bool togglesItself = PendingKey() && PendingKey()->command == CommandId::NumLockToggle;
  if (virtualKey == VK_CAPITAL) NoteLockKey(SettingId::CapsLock, VK_CAPITAL);
  if (virtualKey != VK_NUMLOCK) return;
  if (togglesItself) {
    // Windows has already flipped the light. The setting gets the opposite value, the state before
    // the press, so that the pending toggle command starts from there.
    SetSettingInternal(SettingId::NumLock, !IsToggled(VK_NUMLOCK));
  } else if (mapped && !IsSettingOn(SettingId::GlobalNumLock)) {
    SetToggleKeyState(VK_NUMLOCK, IsSettingOn(SettingId::NumLock));
  } else {
    NoteLockKey(SettingId::NumLock, VK_NUMLOCK);
  }
}

bool OnKeyDown(const MSG& message) {
  const WPARAM virtualKey = message.wParam;
  if (virtualKey != VK_CONTROL) {
    // Any other key ends the lone Ctrl, so Ctrl+C does not also run the Ctrl key's own action on
    // release. Repeats of a held Ctrl do not set it again.
    loneCtrl.reset();
  } else if (!IsRepeat(message.lParam)) {
    loneCtrl = IsExtended(message.lParam) ? key::kLoneRightCtrl : key::kLoneLeftCtrl;
  }
  const auto key = KeyOfMessage(virtualKey, message.lParam);
  if (!key) return false;
  // Swallowed before the lookup: with both repeat settings off, a held key runs its action once.
  if (IsRepeat(message.lParam) && !IsSettingOn(SettingId::AutoRepeat) && !IsSettingOn(SettingId::ForceAutoRepeat))
    return true;

  const bool mapped = RunKey(*key);
  KeepLockState(virtualKey, mapped);
  // Windows must hear that Alt was not pressed alone, or it opens the menu when Alt is released.
  if (mapped && key->modifiers.Has(Modifier::Alt)) DefWindowProcA(message.hwnd, WM_SYSKEYDOWN, 0, message.lParam);
  return mapped;
}

bool OnKeyUp(const MSG& message) {
  // Windows posts no key-down message for Print Screen, so its action runs on release.
  if (message.wParam == VK_SNAPSHOT) return RunKey({key::kPrintScreenReleased, HeldModifiers()});
  // Taken and cleared on the release of whatever key this is; the action runs only if that key is
  // Ctrl.
  const std::optional<KeyCode> ctrl = std::exchange(loneCtrl, std::nullopt);
  return message.wParam == VK_CONTROL && ctrl && RunKey({*ctrl});
}

void RunMouseAction(MouseEvent event) {
  // A click while Ctrl is held means that Ctrl was not used alone.
  loneCtrl.reset();
  if (IsHelpMode()) {
    ToggleHelpMode();
    SetKeyInputMode(CommandId::HelpContents);
  } else if (const KeyAction action = CurrentMouseMap().GetMouseAction(event)) {
    RunActionList(action);  // at once, since a selection follows the button that is still down
  }
}

uint8_t InOwnCase(uint8_t character) {
  if (IsSettingOn(SettingId::GlobalCapsLock)) return character;
  char text = static_cast<char>(character);
  // The session's own Caps Lock decides the case, not the keyboard light, and Shift reverses it:
  // with Caps Lock on, Shift gives a small letter.
  IsSettingOn(SettingId::CapsLock) != IsDown(VK_SHIFT) ? CharUpperBuffA(&text, 1) : CharLowerBuffA(&text, 1);
  return static_cast<uint8_t>(text);
}

std::optional<Keystroke> KeystrokeOfCharacter(uint8_t character) {
  static ThaiInputCheck thai;
  const Translation& translation = Engine().translation;
  // In a double-byte set a high byte skips the case change and the translation below, which treat
  // a byte as a whole character.
  if (translation.GetSets().doubleByte && character >= ascii::kHighBit)
    return Keystroke::OfCharacter(character, Keystroke::Code::Host);
  character = InOwnCase(character);
  if (GetSettingAs<CharsetCode>(SettingId::FontCharsetCode) == CharsetCode::WindowsThai &&
      !thai.CheckThaiInput(character)) {
    MessageBeep(MB_OK);
    return std::nullopt;
  }
  const uint8_t inHostSet = translation.TranslateLocalToHostChar(character);
  // The test is on the translated value: a local character above 0x7F still passes in a 7-bit
  // session if its host code is below 0x80. One that fails is dropped without a beep.
  if (inHostSet >= ascii::kHighBit && IsSettingOn(SettingId::SevenBit) && !IsSettingOn(SettingId::NationalSetActive))
    return std::nullopt;
  return Keystroke::OfCharacter(inHostSet, Keystroke::Code::Host);
}

}  // namespace

bool InitKeyboard() {
  constexpr int kJapaneseKeyboard = 7;
  constexpr int kOwnTablesMaker = 0x0D;
  KeyboardState& keyboard = Keyboard();
  // A second call skips the setup and only forgets a held Ctrl, until EndKeyboard clears the flag.
  if (!keyboard.initialised) {
    keyboard.japaneseKeyboard =
        GetKeyboardType(0) == kJapaneseKeyboard && HIBYTE(GetKeyboardType(1)) == kOwnTablesMaker;
    ReloadKeyMapTable();
    ResetMouseMap();
    InstallBuiltInFunctions();
    InitCommandExecutor();
    Display().RunMouseAction = RunMouseAction;
    Display().SpecialPointer = [] { return IsHelpMode() ? LoadCursorA(nullptr, IDC_HELP) : nullptr; };
    keyboard.locksAtStart = {IsToggled(VK_NUMLOCK), IsToggled(VK_SCROLL), IsToggled(VK_CAPITAL)};
    SetSettingInternal(SettingId::CapsLock, keyboard.locksAtStart.capsLock);
    keyboard.initialised = true;
  }
  loneCtrl.reset();
  return keyboard.initialised;
}

void EndKeyboard() {
  KeyboardState& keyboard = Keyboard();
  if (!keyboard.initialised) return;
  keyboard.table = KeyMapTable{};
  FreeKeyNames();
  keyboard.initialised = false;
}

std::optional<Key> KeyOfMessage(WPARAM virtualKey, LPARAM flags) {
  // A modifier is no key by itself; it only shows in the modifiers of the key pressed with it.
  if (virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU) return std::nullopt;
  const ScanCode scan{LOBYTE(HIWORD(flags)), IsExtended(flags)};
  auto code = static_cast<KeyCode>(virtualKey);
  // A key that Windows has no virtual key for is told apart by its scan code.
  if (code == key::kNoVirtualKey) code = key::kScanCodeBase + scan.code;
  if (scan.extended && HasGreyTwin(virtualKey)) code = key::Grey(code);
  // A name found for the scan code wins over the LK450 keys, and those win over the plain virtual
  // key.
  return Key{FindKeyNameByCode(scan).value_or(Lk450Code(virtualKey, scan).value_or(code)), HeldModifiers()};
}

bool PreTranslateKey(const MSG& message) {
  const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  if (!down && message.message != WM_KEYUP && message.message != WM_SYSKEYUP) return false;
  const bool isLockKey = message.wParam == VK_NUMLOCK || message.wParam == VK_SCROLL || message.wParam == VK_CAPITAL;
  // SetToggleKeyState marks the events it makes. Without this check they would run the lock key's
  // mapping again, and KeepLockState could answer with yet another switch.
  if (isLockKey && static_cast<ULONG_PTR>(GetMessageExtraInfo()) == kOwnKeyEvent) return true;
  return down ? OnKeyDown(message) : OnKeyUp(message);
}

// Without an input method's help, the two bytes of a character come in two messages.
void TypeCharacter(WPARAM character) {
  static uint8_t lead = 0;
  const uint8_t low = LOBYTE(character);
  // A high byte means that both bytes came in one message. Otherwise a lead byte waits for the
  // next message, so 0x82 followed by 0xA0 gives the same keystroke as 0x82A0 at once.
  if (HIBYTE(character) != 0) lead = HIBYTE(character);
  if (lead != 0) {
    PendingKey() = Keystroke{CommandId::Character, std::exchange(lead, 0), Keystroke::Code::Pair, low};
  } else if (Engine().translation.IsDbcsLeadByte(low)) {
    lead = low;
  } else {
    PendingKey() = KeystrokeOfCharacter(low);
  }
  // A space leaves the selection standing; other typed characters cancel it.
  if (PendingKey() && low != ' ') CancelSelection();
}

bool SetToggleKeyState(int virtualKey, bool on) {
  const bool before = IsToggled(virtualKey);
  // Already as wanted: a simulated press here would switch the lock the wrong way.
  if (before == on) return before;
  if (virtualKey == VK_NUMLOCK && App().mode.Has(AppMode::Windows95)) {
    std::array<BYTE, 256> states{};
    GetKeyboardState(states.data());
    states[VK_NUMLOCK] = on;
    SetKeyboardState(states.data());
    return before;
  }
  // A lock key toggles on a full press, so the key goes down (0) and then up.
  for (const DWORD release : {0, KEYEVENTF_KEYUP}) {
    keybd_event(static_cast<BYTE>(virtualKey), 0, KEYEVENTF_EXTENDEDKEY | release, kOwnKeyEvent);
  }
  return before;
}

}  // namespace terminal
