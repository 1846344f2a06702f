/*
 * Joins the Windows keyboard to the core's keyboard device. KeyboardProc's Init loads a key map,
 * builds the device from it and makes the translator; after that TranslateKey stamps a time on the
 * host and runs the translator, whose key events come back through WindowsKeyboard::Deliver into
 * EnqueueInputEvent. A change of map goes through the same device procedure, so the device, the
 * tables and the host are set up in one place. The translator exists from the first Init until
 * FreeKeyboardTables.
 */
#include "xserver/desktop/input/keyboard.h"

#include "base/win/files.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/input/focus.h"
#include "xserver/core/input/mappings.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/input/input_events.h"
#include "xserver/desktop/input/lock_keys.h"
#include "xserver/desktop/keymap/key_layers.h"
#include "xserver/desktop/manager/hints.h"

namespace xserver {
namespace {

constexpr size_t kMaxKeyMapSize = 4 << 20;
constexpr UINT kVariantProbeKey = 0x8A;
constexpr BYTE kKeyDownBit = 0x80;

// The translator's view of Windows and of the device. The device pointer must be set, and its key
// and feedback records made, before Keys or Control is called.
class WindowsKeyboard final : public KeyboardHost {
 public:
  bool CapsLockActive() override { return GetKeyState(VK_CAPITAL) != 0; }

  // Looks ahead, in the queue of the whole thread, for a right Alt, which is VK_MENU with the
  // extended flag. Windows sends Alt as WM_KEYDOWN while Ctrl is held and as WM_SYSKEYDOWN
  // otherwise, hence the choice of messages. A press stays queued and will arrive as a message of
  // its own; a release is removed, so no window procedure will see it and the caller has to
  // account for it.
  QueuedRightAlt FindQueuedRightAlt(bool controlPressed) override {
    const UINT down = controlPressed ? WM_KEYDOWN : WM_SYSKEYDOWN;
    const UINT up = controlPressed ? WM_KEYUP : WM_SYSKEYUP;
    MSG next;
    if (!PeekMessageA(&next, nullptr, down, up, PM_NOREMOVE | PM_NOYIELD)) return QueuedRightAlt::Absent;
    if (next.wParam != VK_MENU || !(HIWORD(next.lParam) & KF_EXTENDED)) return QueuedRightAlt::Absent;
    if (next.message == down) return QueuedRightAlt::Press;
    PeekMessageA(&next, nullptr, up, up, PM_REMOVE | PM_NOYIELD);
    return QueuedRightAlt::ReleaseTaken;
  }

  // The namespace must be named here, or the method would call itself without end.
  void ToggleLockKey(uint8_t virtualKey) override { xserver::ToggleLockKey(virtualKey); }
  void EchoPrintKey() override { SendSyntheticKey(VK_PRINT); }
  KeyClassRec& Keys() override { return *device->key; }
  const KeybdCtrl& Control() override { return device->kbdFeedbacks.front().control; }

  void Deliver(uint8_t keyCode, bool press) override {
    using enum InputEventRecord::Kind;
    EnqueueInputEvent({.kind = press ? Keyboard | Press : Keyboard,
                       .code = static_cast<uint32_t>(keyCode - keyboardState.tables.keyCodeOffset),
                       .time = time});
  }

  DeviceIntRec* device = nullptr;
  // One message may yield several key events; they all carry this time.
  Time time = 0;  // of the message being translated
};

WindowsKeyboard host;
std::optional<KeyTranslator> translator;

// A name with a colon or a backslash is taken as a path. Any other is appended to the user
// directory as it is, so that setting has to end with its own separator.
std::string KeyMapPath(const std::string& name) {
  return name.find_first_of(":\\") == std::string::npos ? ActiveSetting(StringSetting::UserDirectory) + name : name;
}

std::optional<KeyMap> Install(KeyMapFile file) {
  auto map = LoadKeyboardTables(file, {static_cast<KeyboardKind>(ActiveSetting(Setting::KeyboardKind)), OnWindows95(),
                                       SettingOn(Setting::BackspaceSendsDelete)});
  // A file whose tables cannot be built leaves the former file recorded.
  if (map) keyboardState.file = std::move(file);
  return map;
}

// Only the first load of the program interrupts the user.
std::optional<KeyMap> LoadKeyMapFile(const std::string& path, bool firstLoad) {
  // No bytes means a missing map; bytes that do not parse, or whose tables cannot be built, mean a
  // damaged one. The old-map warning comes on every load, the other two only on the first, after
  // which failures are just logged.
  const auto bytes = win::ReadWholeFile(path, kMaxKeyMapSize);
  auto file = bytes ? ReadKeyMapFile(*bytes) : std::nullopt;
  // An old map that does not convert is told as such, not as a damaged one.
  if (bytes && IsOldKeyMap(*bytes) && (!file || !FitsCurrentFormat(*file))) {
    ReportServerWarning(Message::KeyMapNotConverted, path);
    return std::nullopt;
  }
  if (auto map = file ? Install(std::move(*file)) : std::nullopt) return map;
  if (firstLoad) {
    ReportServerWarning(bytes ? Message::KeyMapDamaged : Message::KeyMapMissing, path);
  } else {
    LogInformationMessage(Message::KeyMapUnusable, path);
  }
  return std::nullopt;
}

KeyMap LoadKeyMap() {
  static bool loadedBefore = false;
  const bool firstLoad = !std::exchange(loadedBefore, true);
  // The name comes from the stored settings, not the working copy, so whoever selects another map
  // has to store it before a reload.
  const std::string name = keyboardState.overrideName.value_or(StoredSetting(StringSetting::KeyMapFile));
  auto map = name == kInternalKeyMapName ? std::nullopt : LoadKeyMapFile(KeyMapPath(name), firstLoad);
  // Any failure above ends with the built-in map. That one has to install, for the result is
  // dereferenced at once.
  return std::move(map ? *map : *(map = Install(BuiltInKeyMap())));
}

void KeyboardBellProc(int, DeviceIntRec&, const KeybdCtrl& control) {
  if (control.bell != 0) MessageBeep(MB_OK);
}

// The bell and the translator read the control record when they need it.
void KeyboardControlProc(DeviceIntRec&, const KeybdCtrl&) {}

void InitKeyboard(DeviceIntRec& device) {
  KeyMap map = LoadKeyMap();
  keyboardState.tables = std::move(map.tables);
  defaultKeyboardControl.autoRepeats = map.autoRepeats;
  defaultKeyboardControl.lockKeys = map.lockKeys;
  InitKeyboardDeviceStruct(device, std::move(map.keySyms), map.modifierMap, KeyboardBellProc, KeyboardControlProc);
  // The order matters from here: SwitchKeyLayer reaches the key symbols through host.device, and
  // they exist only once InitKeyboardDeviceStruct has run. A reload keeps the translator that is
  // already there, but has it look for the mode switch modifier again.
  host.device = &device;
  SwitchKeyLayer(kKeyMapJustLoaded);
  if (!translator) translator.emplace(host, keyboardState.tables);
  translator->FindModeSwitchModifier();
}

KeyboardVariant ReadKeyboardVariant() {
  const BYTE noKeysDown[256]{};
  WORD characters[2];
  // The return value of ToAscii is itself taken as the enumerator: 136 gives First, 137 gives
  // Second, and anything else, such as 0, gives None.
  const KeyboardVariant variant{ToAscii(kVariantProbeKey, 0, noKeysDown, characters, 0)};
  return variant == KeyboardVariant::First || variant == KeyboardVariant::Second ? variant : KeyboardVariant::None;
}

// The child of the root that holds the window; the root stands for itself.
WindowRec& TopLevelOf(WindowRec& window) {
  WindowRec* top = &window;
  while (top->parent && top->parent->parent) top = top->parent;
  return *top;
}

void TypeKeyString(std::string_view keys) {
  for (const uint8_t key : keys) {
    TranslateKey({.press = true, .virtualKey = key});
    // A modifier stays pressed so that it applies to the keys after it: Shift and then Space gives
    // Shift down, Space down, Space up.
    if (translator->ModifierBits(key) == 0) TranslateKey({.press = false, .virtualKey = key});
  }
  FlushAllOutput();
}

}  // namespace

Status KeyboardProc(DeviceIntRec& device, DeviceRequest request) {
  if (request == DeviceRequest::Init) {
    keyboardState.variant = ReadKeyboardVariant();
    InitKeyboard(device);
  }
  SwitchDevice(device, request);
  return Success;
}

void FreeKeyboardTables() {
  // Translator must not be called from here until the next Init has made a new one.
  translator.reset();
  host.device = nullptr;
  keyboardState.tables = {};
  keyboardState.file = {};
}

// The device is made again as at start, from its procedure; it keeps its focus.
void ReloadKeyboardMap() {
  if (!InputRunning()) return;
  DeviceIntRec& keyboard = *inputInfo.keyboard;
  KeyboardProc(keyboard, DeviceRequest::Close);
  // InputRunning is false from here until Init has made the keys again, so key messages that
  // arrive meanwhile go to Windows alone. KeyboardProc does nothing on Close, which is why the old
  // records are dropped here.
  keyboard.key.reset();
  keyboard.kbdFeedbacks.clear();
  KeyboardProc(keyboard, DeviceRequest::Init);
  KeyboardProc(keyboard, DeviceRequest::On);
  ReleaseStaleKeys();
  const KeySymsRec& symbols = host.Keys().curKeySyms;
  SendMappingNotify(MappingKind::Keyboard, symbols.minKeyCode, symbols.KeyCount());
}

void SwitchKeyLayer(int previous) {
  SwitchKeyLayer(host.Keys().curKeySyms, keyboardState.tables, previous, ActiveSetting(Setting::KeyboardLayer),
                 keyboardState.layeredKeys);
}

void FollowKeyboardVariant(bool compareNames) {
  // None is settled at Init, so a keyboard without the two layouts is not probed again on each key
  // release.
  if (keyboardState.variant == KeyboardVariant::None) return;
  const KeyboardVariant variant = ReadKeyboardVariant();
  const bool changed = std::exchange(keyboardState.variant, variant) != variant;
  if (!changed && !compareNames) return;
  const std::string name = StoredSetting(variant == KeyboardVariant::First ? StringSetting::FirstLanguageKeyMap
                                                                           : StringSetting::SecondLanguageKeyMap);
  if (compareNames && name == StoredSetting(StringSetting::KeyMapFile)) return;
  // Must come before the reload, because LoadKeyMap reads the stored name. When the variant goes
  // from 136 to 137, the second language's map is stored here and then loaded.
  StoreSetting(StringSetting::KeyMapFile, name);
  if (compareNames) ActiveSetting(StringSetting::KeyMapFile) = name;
  ReloadKeyboardMap();
}

// Both the first and the second symbol of the key must be its own Alt or nothing. A right Alt
// mapped to a mode switch is therefore not plain, and AltStaysWithWindows gives it to X whatever
// the setting says.
bool IsPlainAltKey(KeyNumber altKey) {
  const KeySym alt = altKey == key::kRightAlt ? keysym::kAltRight : keysym::kAltLeft;
  const auto plain = [&](size_t column) {
    const KeySym symbol = host.Keys().curKeySyms.At(keyboardState.tables.KeyCode(altKey), column);
    return symbol == alt || symbol == kNoSymbol;
  };
  return plain(0) && plain(1);
}

bool AltStaysWithWindows(KeyNumber altKey) {
  return SettingOn(altKey == key::kRightAlt ? Setting::RightAltToWindows : Setting::LeftAltToWindows) &&
         IsPlainAltKey(altKey);
}

KeyTranslator& Translator() { return *translator; }

void TranslateKey(const KeyMessage& message) {
  if (!InputRunning()) return;
  host.time = NextEventTime();
  translator->TranslateKey(message);
}

void TypeKey(uint8_t virtualKey) {
  TranslateKey({.press = true, .virtualKey = virtualKey});
  TranslateKey({.press = false, .virtualKey = virtualKey});
}

void ReleaseStaleKeys() {
  BYTE keys[kKeyCodeCount];
  if (!InputRunning() || !GetKeyboardState(keys)) return;
  KeyBits down;
  // Only the high bit tells that a key is held; the low bit is the toggle. Caps Lock switched on
  // but not held reads 0x01 and counts as up, while 0x81 counts as down.
  for (int key = 0; key < kKeyCodeCount; ++key) down.Set(static_cast<uint8_t>(key), keys[key] & kKeyDownBit);
  host.time = NextEventTime();
  translator->ReleaseStaleKeys(down);
}

// Runs on ordinary key strokes, so it must do nothing when the client already has the mode. The
// property on the focus window, or else on its top-level window, remembers the last mode, and a
// missing or empty one counts as 1. With no property, mode 2 differs from 1, so 2 is stored and
// the toggle keys are typed; the next call with mode 2 finds it and returns.
void SetLanguageToggle(int mode) {
  constexpr int kModeBits = 3;
  constexpr int kInitialMode = 1;
  WindowRec* focus = KeyboardFocus().window;
  const std::string keys = focus ? frontendLink.LanguageToggleKeys(*focus) : "";
  if (keys.empty()) return;
  const PropertyRec* property = FindToplevelProperty(XA_LANGUAGE_TOGGLE, *focus);
  if (!property) property = FindToplevelProperty(XA_LANGUAGE_TOGGLE, TopLevelOf(*focus));
  if ((property && !property->data.empty() ? property->data.front() : kInitialMode) == (mode & kModeBits)) return;

  const auto value = static_cast<uint16_t>(mode);
  ChangeWindowProperty(
      *focus,
      {.name = XA_LANGUAGE_TOGGLE, .type = XA_INTEGER, .format = 16, .data = BytesOf(value), .sendEvent = false});
  TypeKeyString(keys);
}

}  // namespace xserver
