#include "terminal/input/keymap/keyboard_window.h"

#include <optional>
#include <utility>

#include "terminal/common/periphery_hooks.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/kmpk6x/keyboard_window.h"
#include "terminal/input/command_texts.h"
#include "terminal/input/executor.h"
#include "terminal/input/keymap/keymap_editor.h"
#include "terminal/input/keymap/system_keyboard.h"
#include "terminal/input/model/key_map.h"
#include "terminal/input/model/key_text.h"
#include "terminal/resources/keymap_editor_ids.h"
#include "terminal/settings/store/setting_table.h"
#include "terminal/settings/store/settings.h"
#include "terminal/shell/services/app_windows.h"
#include "terminal/shell/services/messages.h"

namespace terminal {
namespace {

constexpr int kUnset = -1;

struct OnScreenKeyboard {
  HWND window = nullptr;
  bool hold = false;
  std::optional<StatusMode> beforeHint;  // the status line's mode while it shows a key's hint
};

OnScreenKeyboard& State() {
  static OnScreenKeyboard keyboard;
  return keyboard;
}

// The low and the high 16 bits of a setting, where 0 stands for a value not yet set.
std::pair<int, int> Halves(SettingId id) {
  const auto value = static_cast<std::uint32_t>(GetSetting(id));
  if (value == 0) return {kUnset, kUnset};
  return {static_cast<std::int16_t>(value & 0xFFFF), static_cast<std::int16_t>(value >> 16)};
}

int Packed(int low, int high) {
  return static_cast<int>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) | static_cast<std::uint32_t>(low & 0xFFFF));
}

void PlaceFromSettings() {
  const auto [x, y] = Halves(SettingId::KeyboardWindowPosition);
  const auto [width, height] = Halves(SettingId::KeyboardWindowSize);
  PlaceKeyboardWindow(x, y, width, height);
}

// A key clicked on the keyboard runs as a key typed by the user.
void KeyClicked(kmp::KeyCodeValue code) {
  if (IsSettingOn(SettingId::KeyboardLocked)) {
    MessageBeep(MB_OK);
    return;
  }
  if (code & kmp::kCommand) {
    ExecuteCommandId(static_cast<CommandId>(code & ~kmp::kCommand));
  } else {
    TypeText(std::string(1, static_cast<char>(code)));
  }
}

void Placed(const RECT& frame) {
  if (GetSetting(SettingId::KeyboardWindowMode) != 0 || State().hold) return;
  SetSettingInternal(SettingId::KeyboardWindowPosition, Packed(frame.left, frame.top));
  SetSettingInternal(SettingId::KeyboardWindowSize, Packed(frame.right - frame.left, frame.bottom - frame.top));
}

void Closed() { SetSetting(SettingId::ShowTerminalKeyboard, false); }

void OpenEditor() { RunKeyMapEditor(); }

// A command key's name, and the PC key that sends the same, in the status line.
void KeyHovered(kmp::KeyCodeValue code) {
  OnScreenKeyboard& keyboard = State();
  if (!(code & kmp::kCommand)) {
    if (keyboard.beforeHint) Shell().SetStatusLineMode(*std::exchange(keyboard.beforeHint, std::nullopt), {});
    return;
  }
  const auto command = static_cast<CommandId>(code & ~kmp::kCommand);
  std::string hint = GetCommandDisplayName(command);
  if (const auto key = CurrentKeyMap().FindKeyForAction(KeyAction{command}))
    hint += LoadLangString(IDS_KEYBOARD_KEY_HINT, {KeyNameVirtKey(*key)});
  const StatusMode earlier = Shell().SetStatusLineMode(StatusMode::Message, hint);
  if (!keyboard.beforeHint) keyboard.beforeHint = earlier;
}

constexpr kmp::KeyboardCallbacks kCallbacks = {
    .KeyClicked = KeyClicked, .Placed = Placed, .Closed = Closed, .OpenEditor = OpenEditor, .KeyHovered = KeyHovered};

HWND CreateKeyboardWindow() {
  OnScreenKeyboard& keyboard = State();
  if (keyboard.window && IsWindow(keyboard.window)) return keyboard.window;
  keyboard.window =
      kmp::CreateKeyboardWindow(GetLangInstance(), kCallbacks, MainWindow(), SessionTerminalKeyboardName(),
                                LoadLangString(IDS_KEYBOARD_WINDOW_TITLE), LoadLangString(IDS_KEYBOARD_EDITOR_ITEM));
  if (!keyboard.window) return nullptr;
  if (keyboard.hold) kmp::HoldKeyboardWindow(keyboard.window, true);
  PlaceFromSettings();
  return keyboard.window;
}

void KeyboardSettingChanged(SettingId id) {
  switch (id) {
    case SettingId::ShowTerminalKeyboard:
      if (!State().hold) ShowKeyboardWindow(IsSettingOn(id));
      return;
    case SettingId::TerminalKeyboardName:
      if (GetKeyboardWindow()) SetKeyboardWindowLayout(SessionTerminalKeyboardName());
      return;
    case SettingId::KeyboardWindowPosition:
    case SettingId::KeyboardWindowSize:
      if (GetKeyboardWindow()) PlaceFromSettings();
      return;
    default:
      return;
  }
}

// Where a keyboard of that size goes: centred under the main window when x or y is unset.
RECT KeyboardPlaceUnder(const RECT& main, int x, int y, SIZE size) {
  if (x == kUnset || y == kUnset) {
    x = main.left + (main.right - main.left - size.cx) / 2 + 1;
    y = main.bottom;
  }
  return {x, y, x + size.cx, y + size.cy};
}

void StoreKeyboardNameDefaults() {
  SettingsRecord& defaults = GetDefaultRecord(DefaultSet::BuiltIn);
  PutSettingText(SettingId::TerminalKeyboardName, GetTerminalKeyboardName(KeyboardPictureType::Terminal), defaults);
  PutSettingText(SettingId::PcKeyboardName, GetPcKeyboardName(), defaults);
}

}  // namespace

HWND GetKeyboardWindow() {
  const HWND window = State().window;
  return window && IsWindow(window) ? window : nullptr;
}

void ShowKeyboardWindow(bool show) {
  HWND window = show ? CreateKeyboardWindow() : GetKeyboardWindow();
  if (!window) return;
  if (show) kmp::SetKeyboardWindowLayout(window, SessionTerminalKeyboardName());
  kmp::ShowKeyboardWindow(window, show);
}

void SetKeyboardWindowLayout(const std::string& name) {
  if (State().hold) return;
  if (HWND window = CreateKeyboardWindow()) kmp::SetKeyboardWindowLayout(window, name);
}

void PlaceKeyboardWindow(int x, int y, int width, int height) {
  HWND window = GetKeyboardWindow();
  if (!window || State().hold) return;
  const SIZE natural = kmp::NaturalKeyboardWindowSize(window);
  const SIZE size{width == kUnset || width <= 0 ? natural.cx : width,
                  height == kUnset || height <= 0 ? natural.cy : height};
  RECT main{};
  GetWindowRect(MainWindow(), &main);
  RECT frame = KeyboardPlaceUnder(main, x, y, size);
  // Kept on the screen of the work area.
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int dx = frame.right > work.right ? work.right - frame.right
                 : frame.left < work.left ? work.left - frame.left
                                          : 0;
  const int dy = frame.bottom > work.bottom ? work.bottom - frame.bottom
                 : frame.top < work.top     ? work.top - frame.top
                                            : 0;
  OffsetRect(&frame, dx, dy);
  kmp::PlaceKeyboardWindow(window, frame);
}

void UpdateKeyboardWindow(bool hold) {
  OnScreenKeyboard& keyboard = State();
  keyboard.hold = hold;
  if (!hold) {
    if (GetKeyboardWindow() || IsSettingOn(SettingId::ShowTerminalKeyboard)) {
      ShowKeyboardWindow(IsSettingOn(SettingId::ShowTerminalKeyboard));
      PlaceFromSettings();
    }
  }
  if (HWND window = GetKeyboardWindow()) kmp::HoldKeyboardWindow(window, hold);
}

void InstallKeyboardWindow() {
  PeripheryHooks& hooks = Periphery();
  hooks.KeyboardWindowSettingChanged = KeyboardSettingChanged;
  hooks.UpdateKeyboardWindow = UpdateKeyboardWindow;
  hooks.StoreKeyboardNameDefaults = StoreKeyboardNameDefaults;
}

}  // namespace terminal
