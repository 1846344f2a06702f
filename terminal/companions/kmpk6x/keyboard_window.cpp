/*
 * Runs a popup tool window whose client area one keyboard picture fills, and turns what happens
 * there into callbacks. The picture notifies by WM_COMMAND; the window then asks it for the key,
 * applies the held modifiers to a clicked one and passes the result on. A KeyboardWindow, kept in
 * the window's user data from WM_NCCREATE to WM_NCDESTROY, holds the state that the procedure, the
 * menu and the setters share. The setters change this state and the picture without calling back,
 * so a menu choice first calls the setter and then reports itself.
 */
#include "terminal/companions/kmpk6x/keyboard_window.h"

#include <cctype>

#include "base/win/handles.h"
#include "terminal/companions/kmpk6x/keyboard_picture.h"

namespace kmp {
namespace {

constexpr int kPictureId = 1;
constexpr int kNaturalUnit = 8;  // pixels a quarter key

// Items of the context menu: the editor, then one item for each colour scheme and label face, then the latch.
constexpr UINT kOpenEditorItem = 1;
// The ranges of ids must not meet: there is room for ten colour schemes before the labels and ten
// label faces before the latch. No item may be 0, which TrackPopupMenu returns when nothing is
// chosen.
constexpr UINT kFirstColorsItem = 10;
constexpr UINT kFirstLabelsItem = 20;
constexpr UINT kLatchItem = 30;

struct KeyboardWindow {
  KeyboardCallbacks callbacks;
  const KeyboardLayout* layout;
  KeyboardTexts texts;
  unsigned held = 0;
  KeyboardColors colors = KeyboardColors::Standard;
  KeyLabels labels = KeyLabels::Plain;
  bool latch = false;
  bool placing = false;  // while the program places it, moves are not the user's
  PointerPlace pointer = PointerPlace::None;
  KeyCodeValue pointerKey = 0;
  bool trackingFrame = false;  // the window is told when the pointer leaves its frame
};

// Null before WM_NCCREATE, after WM_NCDESTROY and for a null window, so code that can run then
// must test it.
KeyboardWindow* Of(HWND window) { return reinterpret_cast<KeyboardWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

HWND PictureOf(HWND window) { return GetDlgItem(window, kPictureId); }

// What a typing key sends with the held Shift and Ctrl.
KeyCodeValue Typed(const LayoutKey& key, unsigned held) {
  // Shift is applied before Ctrl, so Ctrl works on the shifted character: on a key of 2 and @,
  // Shift gives 0x40 and Ctrl then makes it 0.
  KeyCodeValue code = key.code;
  if (held & kHeldShift) {
    // A key with its own upper character sends that; other codes below 0x80 go through toupper,
    // which turns q into Q and leaves Esc as it is.
    if (key.shifted.size() == 1)
      code = static_cast<unsigned char>(key.shifted.front());
    else if (code < 0x80)
      code = static_cast<KeyCodeValue>(std::toupper(code));
  }
  // Keeping the low five bits makes a control character: c is 0x63 and becomes 0x03. The digit 1
  // is 0x31, below @, and stays as it is.
  if ((held & kHeldCtrl) && code >= '@' && code < 0x80) code &= 0x1F;
  return code;
}

void Clicked(HWND window) {
  KeyboardWindow& keyboard = *Of(window);
  const auto code = static_cast<KeyCodeValue>(SendMessageA(PictureOf(window), kPictureGetClicked, 0, 0));
  const auto modifier = static_cast<ModifierKey>(code);
  if (!code) {
    keyboard.callbacks.KeyWithoutFunction();
    return;
  }
  if (modifier == ModifierKey::Shift || modifier == ModifierKey::Ctrl || modifier == ModifierKey::Alt) {
    // The exclusive or makes a second click on the same modifier release it: two clicks on Shift
    // take held from 0 to 1 and back.
    keyboard.held ^= modifier == ModifierKey::Shift ? kHeldShift : modifier == ModifierKey::Ctrl ? kHeldCtrl : kHeldAlt;
  } else {
    const KeyPlace place = FindKeyPlace(*keyboard.layout, 1, code);
    const KeyCodeValue sent = (code & kCommand) || !place.key ? code : Typed(*place.key, keyboard.held);
    // Typed has used the modifiers by now. Without the latch a command key uses them up too,
    // though it is sent unchanged.
    if (!keyboard.latch) keyboard.held = 0;
    keyboard.callbacks.KeyClicked(sent);
  }
  SendMessageA(PictureOf(window), kPictureSetModifiers, keyboard.held, 0);
}

// The code 0 means between the keys here, because PictureHovered has already turned a key without
// a function into None.
PointerPlace KeyPlaceOf(const KeyboardLayout& layout, KeyCodeValue code) {
  const auto modifier = static_cast<ModifierKey>(code);
  if (modifier == ModifierKey::Shift || modifier == ModifierKey::Ctrl || modifier == ModifierKey::Alt)
    return PointerPlace::ModifierKey;
  if (code & kCommand) return PointerPlace::CommandKey;
  if (!code) return PointerPlace::Background;
  const KeyPlace place = FindKeyPlace(layout, 1, code);
  return place.key && !place.key->shifted.empty() ? PointerPlace::ShiftedKey : PointerPlace::TypingKey;
}

PointerPlace FramePlaceOf(WPARAM hit) {
  switch (hit) {
    case HTCAPTION:
      return PointerPlace::Caption;
    case HTBOTTOMRIGHT:
      return PointerPlace::SizeGrip;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTBOTTOM:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return PointerPlace::Border;
    default:
      return PointerPlace::None;
  }
}

void PointerAt(HWND window, PointerPlace place, KeyCodeValue code) {
  KeyboardWindow& keyboard = *Of(window);
  // Hit tests come at every small move, so only a change is passed on. The code is compared as
  // well, since going from one command key to the next keeps the place.
  if (place == keyboard.pointer && code == keyboard.pointerKey) return;
  keyboard.pointer = place;
  keyboard.pointerKey = code;
  keyboard.callbacks.PointerMoved(place, code);
}

// Serves both the picture's own notification and the moment the pointer leaves the frame, when it
// may have gone into the picture or away.
void PictureHovered(HWND window) {
  const HWND picture = PictureOf(window);
  const LRESULT inside = SendMessageA(picture, kPictureIsPointerInside, 0, 0);
  const auto code = static_cast<KeyCodeValue>(SendMessageA(picture, kPictureGetHovered, 0, 0));
  // A key without a function has nothing to say until it is clicked.
  if (!inside || (inside == kPointerOverKey && !code)) return PointerAt(window, PointerPlace::None, 0);
  PointerAt(window, KeyPlaceOf(*Of(window)->layout, code), code);
}

HMENU BuildContextMenu(const KeyboardWindow& keyboard) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, kOpenEditorItem, keyboard.texts.editorItem.c_str());
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  for (int i = 0; i < kKeyboardColorsCount; ++i) {
    const UINT checked = static_cast<int>(keyboard.colors) == i ? MF_CHECKED : MF_UNCHECKED;
    AppendMenuA(menu, MF_STRING | checked, kFirstColorsItem + i, keyboard.texts.colorItems[i].c_str());
  }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  for (int i = 0; i < kKeyLabelsCount; ++i) {
    const UINT checked = static_cast<int>(keyboard.labels) == i ? MF_CHECKED : MF_UNCHECKED;
    AppendMenuA(menu, MF_STRING | checked, kFirstLabelsItem + i, keyboard.texts.labelItems[i].c_str());
  }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING | (keyboard.latch ? MF_CHECKED : MF_UNCHECKED), kLatchItem,
              keyboard.texts.latchItem.c_str());
  return menu;
}

void RunContextMenu(HWND window, POINT at) {
  KeyboardWindow& keyboard = *Of(window);
  const win::Menu menu{BuildContextMenu(keyboard)};
  // The menu takes the keys only while its window is in front.
  SetForegroundWindow(window);
  // TPM_RETURNCMD makes the call return the item instead of sending WM_COMMAND; 0, for a menu
  // closed without a choice, matches no branch below.
  const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr);
  PostMessageA(window, WM_NULL, 0, 0);
  if (chosen == kOpenEditorItem) {
    keyboard.callbacks.OpenEditor();
  } else if (chosen >= kFirstColorsItem && chosen < kFirstColorsItem + kKeyboardColorsCount) {
    const auto colors = static_cast<KeyboardColors>(chosen - kFirstColorsItem);
    SetKeyboardWindowColors(window, colors);
    keyboard.callbacks.ColorsChosen(colors);
  } else if (chosen >= kFirstLabelsItem && chosen < kFirstLabelsItem + kKeyLabelsCount) {
    const auto labels = static_cast<KeyLabels>(chosen - kFirstLabelsItem);
    SetKeyboardWindowLabels(window, labels);
    keyboard.callbacks.LabelsChosen(labels);
  } else if (chosen == kLatchItem) {
    SetKeyboardWindowLatch(window, !keyboard.latch);
    keyboard.callbacks.LatchChosen(keyboard.latch);
  }
}

LRESULT CALLBACK KeyboardProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      // Stored this early because later messages of the creation already look for it.
      // DefWindowProcA must still answer this message, or the creation stops.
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
      // Moves made by the program, or while the window is hidden, are not reported, so
      // PlaceKeyboardWindow does not come back as a Placed call.
      if (KeyboardWindow* keyboard = Of(window); keyboard && !keyboard->placing && IsWindowVisible(window)) {
        RECT frame;
        GetWindowRect(window, &frame);
        keyboard->callbacks.Placed(frame);
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kPictureId && HIWORD(wParam) == kPictureKeyClicked) Clicked(window);
      if (LOWORD(wParam) == kPictureId && HIWORD(wParam) == kPictureKeyHovered) PictureHovered(window);
      return 0;
    case WM_NCHITTEST: {
      // Asked at every move of the pointer over the window, for the part of the window under it.
      const LRESULT hit = DefWindowProcA(window, message, wParam, lParam);
      if (KeyboardWindow* keyboard = Of(window); keyboard && hit != HTCLIENT) {
        // Leave tracking ends with one WM_NCMOUSELEAVE, so it is asked for again at the next
        // entry. When the request fails the flag stays false and the next hit test repeats it.
        if (!keyboard->trackingFrame) {
          TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE | TME_NONCLIENT, window, 0};
          keyboard->trackingFrame = TrackMouseEvent(&leave);
        }
        PointerAt(window, FramePlaceOf(static_cast<WPARAM>(hit)), 0);
      }
      return hit;
    }
    case WM_NCMOUSELEAVE:
      if (KeyboardWindow* keyboard = Of(window)) {
        keyboard->trackingFrame = false;
        if (keyboard->pointer != PointerPlace::None) PictureHovered(window);
      }
      return 0;
    case WM_CONTEXTMENU: {
      // The coordinates are signed: on a screen left of the main one x may be -10, which arrives
      // as 0xFFF6. A menu asked for from the keyboard has -1 for both.
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (at.x == -1 && at.y == -1) GetCursorPos(&at);
      RunContextMenu(window, at);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the terminal keeps the keyboard focus
    case WM_CLOSE:
      // DefWindowProcA would destroy the window; hiding it keeps its state for the next
      // ShowKeyboardWindow.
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
                          const std::string& layoutName, const KeyboardTexts& texts) {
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
  auto* keyboard = new KeyboardWindow{callbacks, &FindKeyboardLayout(layoutName), texts};
  HWND window = CreateWindowExA(kExtendedStyle, kKeyboardWindowClass, texts.title.c_str(), kStyle, CW_USEDEFAULT, 0,
                                100, 100, owner, nullptr, instance, keyboard);
  if (!window) {
    delete keyboard;
    return nullptr;
  }
  const HWND picture = CreateWindowExA(0, kKeyboardPictureClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPictureId)), instance, nullptr);
  SendMessageA(picture, kPictureSetFlatQuery, 0, reinterpret_cast<LPARAM>(callbacks.FlatLook));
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

// A null window is ignored here and in the setters below. ColorsChosen is not called, so the
// program can set a colour scheme without hearing it back.
void SetKeyboardWindowColors(HWND window, KeyboardColors colors) {
  KeyboardWindow* keyboard = Of(window);
  if (!keyboard) return;
  keyboard->colors = colors;
  SendMessageA(PictureOf(window), kPictureSetColors, static_cast<WPARAM>(colors), 0);
}

void SetKeyboardWindowLabels(HWND window, KeyLabels labels) {
  KeyboardWindow* keyboard = Of(window);
  if (!keyboard) return;
  keyboard->labels = labels;
  SendMessageA(PictureOf(window), kPictureSetLabels, static_cast<WPARAM>(labels), 0);
}

void SetKeyboardWindowLatch(HWND window, bool latch) {
  KeyboardWindow* keyboard = Of(window);
  if (!keyboard) return;
  keyboard->latch = latch;
  // Modifiers clicked while latched are let go with the latch, in the picture too.
  if (!latch && keyboard->held) {
    keyboard->held = 0;
    SendMessageA(PictureOf(window), kPictureSetModifiers, 0, 0);
  }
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
  // At 8 pixels a quarter key, the PC layout of 92 by 26 quarters takes 736 by 208 pixels, to
  // which the margin and then the frame are added.
  const SIZE client = KeyboardPictureSize(*keyboard->layout, kNaturalUnit);
  RECT frame{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExtendedStyle);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void PlaceKeyboardWindow(HWND window, const RECT& frame) {
  KeyboardWindow* keyboard = Of(window);
  if (!keyboard) return;
  // MoveWindow sends WM_SIZE and WM_MOVE before it returns, so the flag covers them and nothing is
  // reported.
  keyboard->placing = true;
  MoveWindow(window, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  keyboard->placing = false;
}

void HoldKeyboardWindow(HWND window, bool hold) {
  if (!window) return;
  SendMessageA(window, WM_SETREDRAW, !hold, 0);
  // Turning drawing back on repaints nothing by itself, so the window, its frame and the picture
  // are invalidated here.
  if (!hold) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
}

}  // namespace kmp
