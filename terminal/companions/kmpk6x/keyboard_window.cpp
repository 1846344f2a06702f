#include "terminal/companions/kmpk6x/keyboard_window.h"

#include <cctype>

#include "base/win/handles.h"
#include "terminal/companions/kmpk6x/keyboard_picture.h"

namespace kmp {
namespace {

constexpr int kPictureId = 1;
constexpr int kNaturalUnit = 8;  // pixels a quarter key

constexpr UINT kOpenEditorItem = 1;

struct KeyboardWindow {
  KeyboardCallbacks callbacks;
  const KeyboardLayout* layout;
  std::string editorItem;
  unsigned held = 0;
  bool placing = false;  // while the program places it, moves are not the user's
};

KeyboardWindow* Of(HWND window) { return reinterpret_cast<KeyboardWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

HWND PictureOf(HWND window) { return GetDlgItem(window, kPictureId); }

// What a typing key sends with the held Shift and Ctrl.
KeyCodeValue Typed(const LayoutKey& key, unsigned held) {
  KeyCodeValue code = key.code;
  if (held & kHeldShift) {
    if (key.shifted.size() == 1)
      code = static_cast<unsigned char>(key.shifted.front());
    else if (code < 0x80)
      code = static_cast<KeyCodeValue>(std::toupper(code));
  }
  if ((held & kHeldCtrl) && code >= '@' && code < 0x80) code &= 0x1F;
  return code;
}

void Clicked(HWND window) {
  KeyboardWindow& keyboard = *Of(window);
  const auto code = static_cast<KeyCodeValue>(SendMessageA(PictureOf(window), kPictureGetClicked, 0, 0));
  const auto modifier = static_cast<ModifierKey>(code);
  if (modifier == ModifierKey::Shift || modifier == ModifierKey::Ctrl || modifier == ModifierKey::Alt) {
    keyboard.held ^= modifier == ModifierKey::Shift ? kHeldShift : modifier == ModifierKey::Ctrl ? kHeldCtrl : kHeldAlt;
  } else {
    const KeyPlace place = FindKeyPlace(*keyboard.layout, 1, code);
    const KeyCodeValue sent = (code & kCommand) || !place.key ? code : Typed(*place.key, keyboard.held);
    keyboard.held = 0;
    keyboard.callbacks.KeyClicked(sent);
  }
  SendMessageA(PictureOf(window), kPictureSetModifiers, keyboard.held, 0);
}

LRESULT CALLBACK KeyboardProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_NCDESTROY:
      delete Of(window);
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      break;
    case WM_SIZE:
      MoveWindow(PictureOf(window), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      [[fallthrough]];
    case WM_MOVE:
      if (KeyboardWindow* keyboard = Of(window); keyboard && !keyboard->placing && IsWindowVisible(window)) {
        RECT frame;
        GetWindowRect(window, &frame);
        keyboard->callbacks.Placed(frame);
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kPictureId && HIWORD(wParam) == kPictureKeyClicked) Clicked(window);
      if (LOWORD(wParam) == kPictureId && HIWORD(wParam) == kPictureKeyHovered) {
        const auto code = static_cast<KeyCodeValue>(SendMessageA(PictureOf(window), kPictureGetHovered, 0, 0));
        Of(window)->callbacks.KeyHovered(code);
      }
      return 0;
    case WM_CONTEXTMENU: {
      const win::Menu menu{CreatePopupMenu()};
      AppendMenuA(menu, MF_STRING, kOpenEditorItem, Of(window)->editorItem.c_str());
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (at.x == -1 && at.y == -1) GetCursorPos(&at);
      // The menu takes the keys only while its window is in front.
      SetForegroundWindow(window);
      const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr);
      PostMessageA(window, WM_NULL, 0, 0);
      if (chosen == kOpenEditorItem) Of(window)->callbacks.OpenEditor();
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the terminal keeps the keyboard focus
    case WM_CLOSE:
      ShowWindow(window, SW_HIDE);
      if (KeyboardWindow* keyboard = Of(window)) keyboard->callbacks.Closed();
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
constexpr DWORD kExtendedStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;

}  // namespace

HWND CreateKeyboardWindow(HINSTANCE instance, const KeyboardCallbacks& callbacks, HWND owner,
                          const std::string& layoutName, const std::string& title, const std::string& editorItem) {
  RegisterKeyboardPicture(instance);
  WNDCLASSA type{};
  if (!GetClassInfoA(instance, kKeyboardWindowClass, &type)) {
    type.lpfnWndProc = KeyboardProcedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    type.lpszClassName = kKeyboardWindowClass;
    if (!RegisterClassA(&type)) return nullptr;
  }
  auto* keyboard = new KeyboardWindow{callbacks, &FindKeyboardLayout(layoutName), editorItem};
  HWND window = CreateWindowExA(kExtendedStyle, kKeyboardWindowClass, title.c_str(), kStyle, CW_USEDEFAULT, 0, 100, 100,
                                owner, nullptr, instance, keyboard);
  if (!window) {
    delete keyboard;
    return nullptr;
  }
  CreateWindowExA(0, kKeyboardPictureClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPictureId)), instance, nullptr);
  SetKeyboardWindowLayout(window, layoutName);
  const SIZE size = NaturalKeyboardWindowSize(window);
  keyboard->placing = true;
  SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  keyboard->placing = false;
  return window;
}

void ShowKeyboardWindow(HWND window, bool show) {
  if (window) ShowWindow(window, show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void SetKeyboardWindowLayout(HWND window, const std::string& layoutName) {
  KeyboardWindow* keyboard = Of(window);
  if (!keyboard) return;
  keyboard->layout = &FindKeyboardLayout(layoutName);
  SendMessageA(PictureOf(window), kPictureSetLayout, 0, reinterpret_cast<LPARAM>(layoutName.c_str()));
}

SIZE NaturalKeyboardWindowSize(HWND window) {
  const KeyboardWindow* keyboard = Of(window);
  if (!keyboard) return {};
  const SIZE client = KeyboardPictureSize(*keyboard->layout, kNaturalUnit);
  RECT frame{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExtendedStyle);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void PlaceKeyboardWindow(HWND window, const RECT& frame) {
  KeyboardWindow* keyboard = Of(window);
  if (!keyboard) return;
  keyboard->placing = true;
  MoveWindow(window, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  keyboard->placing = false;
}

void HoldKeyboardWindow(HWND window, bool hold) {
  if (!window) return;
  SendMessageA(window, WM_SETREDRAW, !hold, 0);
  if (!hold) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
}

}  // namespace kmp
