/*
 * Ties the session's settings to the on-screen keyboard window that the kmp library draws. One
 * static OnScreenKeyboard holds the window handle, the hold flag and the status line's earlier
 * mode. Settings flow in through KeyboardSettingChanged and the setters; the user's clicks, moves
 * and menu choices flow back through kCallbacks into commands, typed text and settings. During a
 * hold, changed settings are not queued but ignored, and UpdateKeyboardWindow reads them all again
 * on release. InstallKeyboardWindow has to run first, since it fills in the hooks by which the
 * rest of the program reaches this code.
 */
#include "terminal/input/keymap/keyboard_window.h"

#include <optional>
#include <utility>

#include "terminal/common/periphery_hooks.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/kmpk6x/keyboard_window.h"
#include "terminal/input/command_texts.h"
#include "terminal/input/executor.h"
#include "terminal/input/keymap/keymap_editor.h"
#include "terminal/input/keymap/system_keyboard.h"
#include "terminal/input/model/key_map.h"
#include "terminal/resources/keymap_editor_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr int kUnset = -1;

struct OnScreenKeyboard {
  // May still name a window that is gone; GetKeyboardWindow tests it with IsWindow before use.
  HWND window = nullptr;
  // While set, changed settings are not passed on to the window; UpdateKeyboardWindow sets and
  // clears it.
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
  // The cast through int16_t restores each half's sign: 0x0064FFF6 gives -10 and 100. A half of
  // 0xFFFF gives -1, which is kUnset.
  return {static_cast<std::int16_t>(value & 0xFFFF), static_cast<std::int16_t>(value >> 16)};
}

// The inverse of Halves. The masks keep a negative low half from filling the high one, so -10 and
// 100 pack to 0x0064FFF6; a value that needs more than 16 bits loses its upper ones.
int Packed(int low, int high) {
  return static_cast<int>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) | static_cast<std::uint32_t>(low & 0xFFFF));
}

// Has no effect without a window or during a hold, because PlaceKeyboardWindow returns early then.
void PlaceFromSettings() {
  const auto [x, y] = Halves(SettingId::KeyboardWindowPosition);
  const auto [width, height] = Halves(SettingId::KeyboardWindowSize);
  PlaceKeyboardWindow(x, y, width, height);
}

// A key clicked on the keyboard runs as a key typed by the user.
void KeyClicked(kmp::KeyCodeValue code) {
  // Tested before the code is told apart, so that the lock stops command keys as well as
  // characters.
  if (IsSettingOn(SettingId::KeyboardLocked)) {
    MessageBeep(MB_OK);
    return;
  }
  // The kCommand bit says that the other bits are a command's id. Without it the code is a single
  // character, so the key 'q' types "q".
  if (code & kmp::kCommand) {
    ExecuteCommandId(static_cast<CommandId>(code & ~kmp::kCommand));
  } else {
    TypeText(std::string(1, static_cast<char>(code)));
  }
}

void Placed(const RECT& frame) {
  if (GetSetting(SettingId::KeyboardWindowMode) != 0 || State().hold) return;
  SetSettingInternal(SettingId::KeyboardWindowPosition, Packed(frame.left, frame.top));
  // Stored as width and height, not as right and bottom edges, because PlaceFromSettings reads the
  // halves back as a size.
  SetSettingInternal(SettingId::KeyboardWindowSize, Packed(frame.right - frame.left, frame.bottom - frame.top));
}

void Closed() { SetSetting(SettingId::ShowTerminalKeyboard, false); }

// The look and the latch that the user chose from the keyboard's menu are the session's.
void ColorsChosen(kmp::KeyboardColors colors) { SetSetting(SettingId::KeyboardWindowMode, static_cast<int>(colors)); }
void LabelsChosen(kmp::KeyLabels labels) { SetSetting(SettingId::KeyboardWindowShape, static_cast<int>(labels)); }
void LatchChosen(bool latch) { SetSetting(SettingId::KeyboardWindowAnchor, latch); }

// Settings' values as the keyboard takes them; a value out of range shows the first choice.
kmp::KeyboardColors ColorsOf(int value) {
  // The range is tested before the cast, so that a stored number never becomes a choice that does
  // not exist.
  return value >= 0 && value < kmp::kKeyboardColorsCount ? static_cast<kmp::KeyboardColors>(value)
                                                         : kmp::KeyboardColors::Standard;
}

kmp::KeyLabels LabelsOf(int value) {
  return value >= 0 && value < kmp::kKeyLabelsCount ? static_cast<kmp::KeyLabels>(value) : kmp::KeyLabels::Plain;
}

// Also while the keyboard is held: a window made meanwhile starts with the session's look.
void ApplyLookFromSettings(HWND window) {
  // Calls the library directly, since SetKeyboardWindowColors and the two setters like it do
  // nothing during a hold.
  kmp::SetKeyboardWindowColors(window, ColorsOf(GetSetting(SettingId::KeyboardWindowMode)));
  kmp::SetKeyboardWindowLabels(window, LabelsOf(GetSetting(SettingId::KeyboardWindowShape)));
  kmp::SetKeyboardWindowLatch(window, GetSetting(SettingId::KeyboardWindowAnchor) != 0);
}

void OpenEditor() { RunKeyMapEditor(); }

// A command key's name and the PC key that sends the same.
std::string CommandKeyHint(kmp::KeyCodeValue code) {
  const auto command = static_cast<CommandId>(code & ~kmp::kCommand);
  std::string hint = GetCommandDisplayName(command);
  // A command that no PC key sends shows its name alone; with a key the hint reads like "VT Find
  // (on the PC keyboard: Home)".
  if (const auto key = CurrentKeyMap().FindKeyForAction(KeyAction{command}))
    hint += LoadLangString(IDS_KEYBOARD_KEY_HINT, {KeyNameScanCode(*key)});
  return hint;
}

// What the status line says of the place under the pointer: of Shift, Ctrl and Alt how long a click holds them.
std::string PointerHint(kmp::PointerPlace place, kmp::KeyCodeValue code) {
  switch (place) {
    case kmp::PointerPlace::ModifierKey:
      return LoadLangString(GetSetting(SettingId::KeyboardWindowAnchor) ? IDS_KEYBOARD_HINT_LATCHED_MODIFIER
                                                                        : IDS_KEYBOARD_HINT_MODIFIER);
    case kmp::PointerPlace::CommandKey:
      return CommandKeyHint(code);
    case kmp::PointerPlace::TypingKey:
    case kmp::PointerPlace::ShiftedKey:
      return LoadLangString(IDS_KEYBOARD_HINT_TYPING);
    case kmp::PointerPlace::Border:
    case kmp::PointerPlace::SizeGrip:
      return LoadLangString(IDS_KEYBOARD_HINT_FRAME);
    case kmp::PointerPlace::Caption:
      return LoadLangString(IDS_KEYBOARD_HINT_CAPTION);
    case kmp::PointerPlace::Background:
      return LoadLangString(IDS_KEYBOARD_HINT_BACKGROUND);
    // The empty text returned for None is what makes PointerMoved give the status line back.
    case kmp::PointerPlace::None:
      break;
  }
  return {};
}

void PointerMoved(kmp::PointerPlace place, kmp::KeyCodeValue code) {
  OnScreenKeyboard& keyboard = State();
  const std::string hint = PointerHint(place, code);
  if (hint.empty()) {
    // The exchange empties beforeHint while handing the mode back, so a second empty hint changes
    // nothing and the next real hint records the mode afresh.
    if (keyboard.beforeHint) Shell().SetStatusLineMode(*std::exchange(keyboard.beforeHint, std::nullopt), {});
    return;
  }
  const StatusMode earlier = Shell().SetStatusLineMode(StatusMode::Message, hint);
  // Only the first hint of a row records the mode. When the pointer goes from key to key, the
  // earlier mode is Message, and storing that would lose the one to return to.
  if (!keyboard.beforeHint) keyboard.beforeHint = earlier;
}

void KeyWithoutFunction() { ShowMessage(IDS_KEYMAP_KEY_RESERVED, kWarning); }

bool FlatLook() { return IsSettingOn(SettingId::ToolbarFlatLook); }

constexpr kmp::KeyboardCallbacks kCallbacks = {.KeyClicked = KeyClicked,
                                               .Placed = Placed,
                                               .Closed = Closed,
                                               .OpenEditor = OpenEditor,
                                               .PointerMoved = PointerMoved,
                                               .KeyWithoutFunction = KeyWithoutFunction,
                                               .FlatLook = FlatLook,
                                               .ColorsChosen = ColorsChosen,
                                               .LabelsChosen = LabelsChosen,
                                               .LatchChosen = LatchChosen};

kmp::KeyboardTexts KeyboardTexts() {
  return {.title = LoadLangString(IDS_KEYBOARD_WINDOW_TITLE),
          .editorItem = LoadLangString(IDS_KEYBOARD_EDITOR_ITEM),
          .colorItems = {LoadLangString(IDS_KEYBOARD_STANDARD_COLORS), LoadLangString(IDS_KEYBOARD_SYSTEM_COLORS),
                         LoadLangString(IDS_KEYBOARD_CONTRAST_COLORS)},
          .labelItems = {LoadLangString(IDS_KEYBOARD_PLAIN_LABELS), LoadLangString(IDS_KEYBOARD_BOLD_LABELS),
                         LoadLangString(IDS_KEYBOARD_ITALIC_LABELS)},
          .latchItem = LoadLangString(IDS_KEYBOARD_LATCH_ITEM)};
}

HWND CreateKeyboardWindow() {
  OnScreenKeyboard& keyboard = State();
  // A window destroyed elsewhere leaves a dead handle here; a new window is made then.
  if (keyboard.window && IsWindow(keyboard.window)) return keyboard.window;
  // Stored before the steps below, because PlaceFromSettings finds the window through State().
  keyboard.window = kmp::CreateKeyboardWindow(GetLangInstance(), kCallbacks, MainWindow(),
                                              SessionTerminalKeyboardName(), KeyboardTexts());
  if (!keyboard.window) return nullptr;
  // A window made during a hold has to start held. PlaceFromSettings then does nothing, and
  // UpdateKeyboardWindow places the window on release, while the look is applied at once.
  if (keyboard.hold) kmp::HoldKeyboardWindow(keyboard.window, true);
  PlaceFromSettings();
  ApplyLookFromSettings(keyboard.window);
  return keyboard.window;
}

void KeyboardSettingChanged(SettingId id) {
  switch (id) {
    case SettingId::ShowTerminalKeyboard:
      // Skipped during a hold; UpdateKeyboardWindow reads this setting itself on release.
      if (!State().hold) ShowKeyboardWindow(IsSettingOn(id));
      return;
    case SettingId::TerminalKeyboardName:
      // SetKeyboardWindowLayout makes a missing window, so without this test a new keyboard name
      // would create one that the session does not show.
      if (GetKeyboardWindow()) SetKeyboardWindowLayout(SessionTerminalKeyboardName());
      return;
    case SettingId::KeyboardWindowPosition:
    case SettingId::KeyboardWindowSize:
      if (GetKeyboardWindow()) PlaceFromSettings();
      return;
    case SettingId::KeyboardWindowMode:
      // This setter and the two below test for the window and the hold themselves.
      return SetKeyboardWindowColors(GetSetting(id));
    case SettingId::KeyboardWindowShape:
      return SetKeyboardWindowFont(GetSetting(id));
    case SettingId::KeyboardWindowAnchor:
      return SetKeyboardWindowOption(GetSetting(id));
    default:
      return;
  }
}

// Where a keyboard of that size goes: centred under the main window when x or y is unset.
RECT KeyboardPlaceUnder(const RECT& main, int x, int y, SIZE size) {
  // One unset coordinate replaces both. A main window from 100 to 900 and a keyboard 600 wide give
  // x = 100 + (800 - 600) / 2 + 1 = 201.
  if (x == kUnset || y == kUnset) {
    x = main.left + (main.right - main.left - size.cx) / 2 + 1;
    y = main.bottom;
  }
  return {x, y, x + size.cx, y + size.cy};
}

void StoreKeyboardNameDefaults() {
  SettingsRecord& defaults = GetDefaultRecord(DefaultSet::BuiltIn);
  // The Terminal type is right here whatever the session's terminal is, because
  // SessionTerminalKeyboardName ignores this setting for a Wyse terminal.
  PutSettingText(SettingId::TerminalKeyboardName, GetTerminalKeyboardName(KeyboardPictureType::Terminal), defaults);
  PutSettingText(SettingId::PcKeyboardName, GetPcKeyboardName(), defaults);
}

}  // namespace

HWND GetKeyboardWindow() {
  const HWND window = State().window;
  return window && IsWindow(window) ? window : nullptr;
}

void ShowKeyboardWindow(bool show) {
  // Only showing makes a window; hiding uses one that exists or does nothing.
  HWND window = show ? CreateKeyboardWindow() : GetKeyboardWindow();
  if (!window) return;
  // The layout also depends on the terminal type, which KeyboardSettingChanged does not watch, so
  // the name is worked out again at each show.
  if (show) kmp::SetKeyboardWindowLayout(window, SessionTerminalKeyboardName());
  kmp::ShowKeyboardWindow(window, show);
}

void SetKeyboardWindowOption(int value) {
  HWND window = GetKeyboardWindow();
  if (window && !State().hold) kmp::SetKeyboardWindowLatch(window, value != 0);
}

void SetKeyboardWindowColors(int value) {
  HWND window = GetKeyboardWindow();
  if (window && !State().hold) kmp::SetKeyboardWindowColors(window, ColorsOf(value));
}

void SetKeyboardWindowFont(int value) {
  HWND window = GetKeyboardWindow();
  if (window && !State().hold) kmp::SetKeyboardWindowLabels(window, LabelsOf(value));
}

void SetKeyboardWindowLayout(const std::string& name) {
  if (State().hold) return;
  // Unlike the setters for colours, font and latch, this makes the window when there is none.
  if (HWND window = CreateKeyboardWindow()) kmp::SetKeyboardWindowLayout(window, name);
}

void PlaceKeyboardWindow(int x, int y, int width, int height) {
  HWND window = GetKeyboardWindow();
  if (!window || State().hold) return;
  const SIZE natural = kmp::NaturalKeyboardWindowSize(window);
  // Zero and negative sizes count as unset too, and width and height fall back to the natural size
  // separately.
  const SIZE size{width == kUnset || width <= 0 ? natural.cx : width,
                  height == kUnset || height <= 0 ? natural.cy : height};
  RECT main{};
  GetWindowRect(MainWindow(), &main);
  RECT frame = KeyboardPlaceUnder(main, x, y, size);
  // Kept on the screen of the work area.
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The frame is moved, not shrunk: with a work area that ends at 1920, a frame from 1500 to 2100
  // gets dx = -180 and lands on 1320 to 1920. The right edge is tested first, so a frame too wide
  // for the work area is aligned to the right.
  const int dx = frame.right > work.right ? work.right - frame.right
                 : frame.left < work.left ? work.left - frame.left
                                          : 0;
  // A keyboard set under a main window that reaches down to the end of the work area is pushed up
  // over that window.
  const int dy = frame.bottom > work.bottom ? work.bottom - frame.bottom
                 : frame.top < work.top     ? work.top - frame.top
                                            : 0;
  OffsetRect(&frame, dx, dy);
  kmp::PlaceKeyboardWindow(window, frame);
}

void UpdateKeyboardWindow(bool hold) {
  OnScreenKeyboard& keyboard = State();
  // Changed before anything else, because on release PlaceFromSettings would return early if the
  // flag were still set.
  keyboard.hold = hold;
  if (!hold) {
    if (GetKeyboardWindow() || IsSettingOn(SettingId::ShowTerminalKeyboard)) {
      ShowKeyboardWindow(IsSettingOn(SettingId::ShowTerminalKeyboard));
      PlaceFromSettings();
      if (HWND window = GetKeyboardWindow()) {
        ApplyLookFromSettings(window);
        // Needed besides ShowKeyboardWindow, which sets the layout only when it shows the window;
        // a hidden one has to follow as well.
        kmp::SetKeyboardWindowLayout(window, SessionTerminalKeyboardName());
      }
    }
  }
  // Last on release, so that the window itself is still held while its new place, look and layout
  // arrive.
  if (HWND window = GetKeyboardWindow()) kmp::HoldKeyboardWindow(window, hold);
}

bool DestroyKeyboardWindow() {
  const HWND window = GetKeyboardWindow();
  // Forgotten before DestroyWindow, which sends messages while it runs, so that a callback made
  // meanwhile finds no window.
  State().window = nullptr;
  if (!window) return false;
  DestroyWindow(window);
  return true;
}

// Makes no window; that waits until the keyboard is first shown or given a layout.
void InstallKeyboardWindow() {
  PeripheryHooks& hooks = Periphery();
  hooks.KeyboardWindowSettingChanged = KeyboardSettingChanged;
  hooks.UpdateKeyboardWindow = UpdateKeyboardWindow;
  hooks.StoreKeyboardNameDefaults = StoreKeyboardNameDefaults;
}

}  // namespace terminal
