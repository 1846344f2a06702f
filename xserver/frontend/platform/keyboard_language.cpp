#include "xserver/frontend/platform/keyboard_language.h"

#include <windows.h>

#include "base/win/module.h"

namespace xserver {
namespace {

constexpr int kModeBits = 3;
constexpr int kRefused = -1;
constexpr int kTrialMode = 2;

using GetLanguageFunction = int WINAPI();
using SetLanguageFunction = int WINAPI(int);

// The functions count the layouts from another origin on some editions; the base brings them to ours.
struct KeyboardLanguage {
  GetLanguageFunction* get = nullptr;
  SetLanguageFunction* set = nullptr;
  int base = 0;
};

int Set(const KeyboardLanguage& language, int mode) {
  if (!language.set) return kRefused;
  const int answer = language.set(mode);
  return answer == kRefused ? kModeBits : (language.base + answer) & kModeBits;
}

KeyboardLanguage Bind() {
  KeyboardLanguage language;
  const HMODULE user = GetModuleHandleA("user32.dll");
  if (!user) return language;
  language.get = win::FindExport<GetLanguageFunction>(user, "GetKeyboardLanguage");
  language.set = win::FindExport<SetLanguageFunction>(user, "SetKeyboardLanguage");
  if (!language.get) return language;
  const int original = language.get() & kModeBits;
  if (original == 0) {
    language.base = 1;
  } else if (original != 2) {
    language.base = Set(language, kTrialMode) == 0 ? 1 : 0;
    if (language.set) language.set(original);
  }
  return language;
}

const KeyboardLanguage& Language() {
  static const KeyboardLanguage language = Bind();
  return language;
}

}  // namespace

int GetKeyboardLanguageMode() {
  const KeyboardLanguage& language = Language();
  return (language.base + (language.get ? language.get() : 1)) & kModeBits;
}

int SetKeyboardLanguageMode(int mode) { return Set(Language(), mode); }

}  // namespace xserver
