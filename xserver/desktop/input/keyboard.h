// The core keyboard: its device procedure, its keyboard map, and the entry for key messages.
#pragma once

#include <optional>
#include <string>

#include "xserver/core/input/device.h"
#include "xserver/desktop/keymap/key_translator.h"

namespace xserver {

// As the override name, selects the built-in map.
inline constexpr char kInternalKeyMapName[] = "use internal";

// Two keyboard layouts that Windows switches between, each with a map of its own.
enum class KeyboardVariant { None = 0, First = 136, Second = 137 };

struct KeyboardState {
  KeyMapFile file;  // the map in use
  KeyboardTables tables;
  KeyBits layeredKeys;   // by key number: the keys that show the active layer
  KeyBits remappedKeys;  // by key code: the keys that clients have changed
  bool clientRemapped = false;
  std::optional<std::string> overrideName;  // in place of the setting, while the settings page tries a map
  KeyboardVariant variant = KeyboardVariant::None;
};

inline KeyboardState keyboardState;

Status KeyboardProc(DeviceIntRec& device, DeviceRequest request);
// At the end of a generation.
void FreeKeyboardTables();

// Loads the map again and tells the clients.
void ReloadKeyboardMap();
// Takes layer `previous` out of the keyboard, and puts in the one that the settings' working copy names.
void SwitchKeyLayer(int previous);
// Loads the map of the keyboard variant, if that has changed or another map is in use.
void FollowKeyboardVariant(bool compareNames);

// Whether that Alt key, being a plain Alt in the map, is left to Windows.
bool AltStaysWithWindows(KeyNumber altKey);
bool IsPlainAltKey(KeyNumber altKey);

KeyTranslator& Translator();
void TranslateKey(const KeyMessage& message);
// A press and a release.
void TypeKey(uint8_t virtualKey);
// Releases the keys that X holds down and Windows does not.
void ReleaseStaleKeys();

// Tells the focus window's client of the keyboard language, if it has toggle keys.
void SetLanguageToggle(int mode);

}  // namespace xserver
