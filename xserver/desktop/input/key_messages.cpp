/*
 * Decides whether a key message goes to Windows alone or to X as well. HandleKeyMessage builds a
 * KeyStroke for the one message, and its handler either passes it to DefWindowProcA or goes
 * through ToX, which translates the key for X first. What must outlast a message lives in the Alt
 * and menu flags here and in the translator's latches and keypadShift.
 */
#include "xserver/desktop/input/key_messages.h"

#include "base/text.h"
#include "xserver/desktop/clipboard/ime_paste.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/input/ime.h"
#include "xserver/desktop/input/input_events.h"
#include "xserver/desktop/input/keyboard.h"
#include "xserver/desktop/input/lock_keys.h"

namespace xserver {
namespace {

bool leftAltInX = false;
bool rightAltInX = false;
// Set by the release of an F10 that went to X; it holds back system characters until
// TakeMenuSuppression clears it.
bool suppressMenu = false;

class KeyStroke {
 public:
  KeyStroke(HWND hwnd, UINT message, WPARAM key, LPARAM lParam)
      : hwnd_(hwnd),
        message_(message),
        lParam_(lParam),
        stroke_(KeyMessage::FromParameter(message == WM_KEYDOWN || message == WM_SYSKEYDOWN, static_cast<uint8_t>(key),
                                          static_cast<uint32_t>(lParam))),
        key_(key) {}

  LRESULT OnKeyDown() {
    if (IsSyntheticLockKey(key_, lParam_)) return OnWindows95() ? 0 : 1;
    if (key_ == VK_MENU && !FilterAltKey()) return ToWindows(WM_SYSKEYDOWN);
    // This is the press with which Windows restores Shift after a shifted keypad key. OnKeyUp kept
    // the release from X, so X must not see this press either.
    if (IsRightShift() && std::exchange(Translator().keypadShift, false)) return ToWindows(message_);
    FollowKeyboardLanguage();
    if (!ImePastePending()) ResetImePaste();
    if (!(imeComposing && key_ == VK_PROCESSKEY)) ToX(WM_KEYDOWN);
    return 0;
  }

  LRESULT OnSystemKeyDown() {
    if (IsSyntheticLockKey(key_, lParam_)) return ToWindows(message_);
    const bool alwaysToX = key_ == VK_MENU ? FilterAltKey() : AlwaysGoesToX();
    // An Alt key that FilterAltKey refused goes to Windows even while the other Alt is held in X.
    if (!alwaysToX && (key_ == VK_MENU || !AltHeldInX())) return ToWindows(message_);
    ResetImePaste();
    // Windows gets the system key as a plain WM_KEYDOWN, so DefWindowProcA does not close the
    // window on an Alt+F4 that belongs to X.
    return ToX(WM_KEYDOWN);
  }

  LRESULT OnSystemKeyUp() {
    if (!AltHeldInX() && !AlwaysGoesToX()) {
      if (key_ == VK_MENU) Translator().SetLatched(AltKey(), false);
      // A key that went down before Alt did must not stay down in X.
      if (Translator().IsDown(stroke_)) TranslateKey(stroke_);
      return ToWindows(message_);
    }
    if (key_ == VK_F10) suppressMenu = true;
    return OnKeyUp();
  }

  LRESULT OnKeyUp() {
    if (IsSyntheticLockKey(key_, lParam_)) return 1;
    if (IsRightShift() && KeypadKeyFollows()) {
      Translator().keypadShift = true;
      return ToWindows(WM_KEYUP);
    }
    FollowKeyboardVariant(false);
    if (key_ == VK_MENU) AltInX() = false;
    FollowKeyboardLanguage();
    return ToX(WM_KEYUP);
  }

  LRESULT OnSystemCharacter() const {
    // The virtual keys of letters have the codes of the capitals, so 'a', 0x61, is looked up as
    // 0x41.
    const auto upper = static_cast<KeyNumber>(base::ToUpper(static_cast<char>(key_)));
    return AltHeldInX() || suppressMenu || Translator().LookupModifierCombination(upper) ? 0 : ToWindows(message_);
  }

 private:
  KeyNumber AltKey() const { return stroke_.extended ? key::kRightAlt : key::kLeftAlt; }
  bool& AltInX() const { return stroke_.extended ? rightAltInX : leftAltInX; }
  bool IsRightShift() const { return key_ == VK_SHIFT && stroke_.scanCode == scan_code::kRightShift; }

  bool AlwaysGoesToX() const {
    return key_ == VK_SHIFT || key_ == VK_F10 || Translator().LookupModifierCombination(stroke_.virtualKey) != 0;
  }

  // Whether this Alt key goes to X.
  bool FilterAltKey() {
    if (AltStaysWithWindows(AltKey())) {
      Translator().SetLatched(AltKey(), true);
      return false;
    }
    // If X does not hold this Alt yet, the message counts as a first press, even when Windows
    // marks it as a repeat.
    if (!std::exchange(AltInX(), true)) stroke_.wasDown = false;
    return true;
  }

  // Windows lets go of Shift just before a shifted keypad key.
  bool KeypadKeyFollows() const {
    // Peeks without removing, so the keypad key is still handled in its turn. With Num Lock on,
    // Shift and keypad 7 arrive as VK_HOME, which lies between VK_PRIOR and VK_DOWN.
    MSG next;
    if (!PeekMessageA(&next, hwnd_, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE | PM_NOYIELD) || next.message != WM_KEYDOWN)
      return false;
    const WPARAM key = next.wParam;
    return (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_ADD || key == VK_SUBTRACT || key == VK_CLEAR ||
           key == VK_DELETE || key == VK_INSERT;
  }

  static void FollowKeyboardLanguage() {
    if (const int mode = frontendLink.KeyboardLanguageMode(); mode >= 0) SetLanguageToggle(mode);
  }

  LRESULT ToWindows(UINT as) const { return DefWindowProcA(hwnd_, as, key_, lParam_); }

  LRESULT ToX(UINT as) const {
    TranslateKey(stroke_);
    ToWindows(as);
    return 0;
  }

  HWND hwnd_;
  UINT message_;
  LPARAM lParam_;
  // Declared before key_ and so initialized first; the constructor must build it from its
  // parameter, not from key_.
  KeyMessage stroke_;
  WPARAM key_;
};

}  // namespace

LRESULT HandleKeyMessage(HWND hwnd, UINT message, WPARAM key, LPARAM lParam) {
  if (!InputRunning()) return DefWindowProcA(hwnd, message, key, lParam);
  KeyStroke stroke{hwnd, message, key, lParam};
  switch (message) {
    case WM_KEYDOWN:
      return stroke.OnKeyDown();
    case WM_KEYUP:
      return stroke.OnKeyUp();
    case WM_SYSKEYDOWN:
      return stroke.OnSystemKeyDown();
    case WM_SYSKEYUP:
      return stroke.OnSystemKeyUp();
    default:
      return stroke.OnSystemCharacter();
  }
}

bool AltHeldInX() { return leftAltInX || rightAltInX; }

void ForgetHeldAlt() { leftAltInX = rightAltInX = false; }

bool TakeMenuSuppression() { return std::exchange(suppressMenu, false); }

}  // namespace xserver
