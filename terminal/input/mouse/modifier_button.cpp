/*
 * Implements a button that stays down when pressed and comes up at the next press, as a window
 * class of its own. The checked state lives in a word of the window's extra bytes; the window
 * procedure reads it to paint, and user input changes it through Toggle, which also tells the
 * parent. A mouse press runs its own message loop until the button is let go.
 * RegisterModifierButton has to run before a window of the class is created.
 */
#include "terminal/input/mouse/modifier_button.h"

#include <string>

#include "terminal/companions/usek6x/appearance.h"
#include "terminal/resources/mouse_map_ids.h"

namespace terminal {
namespace {

constexpr int kStateWord = 0;  // offset of the state word in the window data
constexpr WORD kChecked = 0x0001;
constexpr WORD kPressed = 0x0004;  // as BM_GETSTATE reports a pushed button
constexpr int kCaptionHeight = 12;
constexpr int kCaptionUp = 6;     // caption top when up, in pixels
constexpr int kCaptionDown = 11;  // and when down, so that the face sinks
constexpr int kFocusInset = 4;

// Extra window bytes start as zero, so a new button is unchecked.
WORD StateOf(HWND window) { return static_cast<WORD>(GetWindowWord(window, kStateWord)); }
void SetState(HWND window, WORD state) { SetWindowWord(window, kStateWord, state); }

// Made on first use and then kept for all buttons and paints. The negative height asks for 12
// units of character height, not of the whole cell.
HFONT CaptionFont() {
  static HFONT font =
      CreateFontA(-kCaptionHeight, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
  return font;
}

// The two faces, in the system's button colours; they live as long as the program.
HBITMAP Face(bool down) {
  static const HBITMAP up = usek::LoadButtonBitmap(IDB_MODIFIER_UP).Release();
  static const HBITMAP pressed = usek::LoadButtonBitmap(IDB_MODIFIER_DOWN).Release();
  return down ? pressed : up;
}

// Down while it is checked or held; the face is copied into a memory bitmap with the caption on it, so that it does
// not flicker.
void DrawModifierButton(HWND window, HDC dc, bool down) {
  RECT area;
  GetClientRect(window, &area);
  HDC memory = CreateCompatibleDC(dc);
  // Made for dc and not for memory: a new memory context holds a monochrome bitmap, and a bitmap
  // compatible with that would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, area.right, area.bottom);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  // This stays as the background when there is no face to copy.
  FillRect(memory, &area, GetSysColorBrush(COLOR_BTNFACE));
  if (const HBITMAP face = Face(down)) {
    BITMAP shape{};
    GetObjectA(face, sizeof shape, &shape);
    HDC faces = CreateCompatibleDC(dc);
    HGDIOBJ oldFace = SelectObject(faces, face);
    StretchBlt(memory, 0, 0, area.right, area.bottom, faces, 0, 0, shape.bmWidth, shape.bmHeight, SRCCOPY);
    // A bitmap can be selected into one context at a time, so the shared face is taken out before
    // the next paint needs it.
    SelectObject(faces, oldFace);
    DeleteDC(faces);
  }
  char caption[32] = {};
  GetWindowTextA(window, caption, sizeof caption);
  HGDIOBJ oldFont = SelectObject(memory, CaptionFont());
  SetBkMode(memory, TRANSPARENT);
  SetTextColor(memory, RGB(0, 0, 0));
  RECT text = area;
  text.top = down ? kCaptionDown : kCaptionUp;
  DrawTextA(memory, caption, -1, &text, DT_CENTER | DT_TOP | DT_SINGLELINE);
  // DrawFocusRect inverts what is under it. The picture is built afresh each time, so the frame
  // can't cancel an earlier one.
  if (GetFocus() == window) {
    RECT focus = area;
    InflateRect(&focus, -kFocusInset, -kFocusInset);
    DrawFocusRect(memory, &focus);
  }
  BitBlt(dc, 0, 0, area.right, area.bottom, memory, 0, 0, SRCCOPY);
  // The old objects go back first, since a bitmap that is still selected can't be deleted.
  SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// Draws at once, with the look it is told, which may differ from the stored state while the button
// is held.
void Redraw(HWND window, bool down) {
  HDC dc = GetDC(window);
  DrawModifierButton(window, dc, down);
  ReleaseDC(window, dc);
}

bool Inside(HWND window, LPARAM screenPoint) {
  // The halves are taken as signed, since a screen left of or above the main one has negative
  // coordinates: 0xFFF6 is -10.
  POINT point{static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint))};
  RECT area;
  GetWindowRect(window, &area);
  return PtInRect(&area, point) != FALSE;
}

void Toggle(HWND window) {
  SetState(window, StateOf(window) ^ kChecked);
  // Posted after the state has changed, so the parent handles it later and finds the new state.
  // Repainting is left to the caller.
  PostMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
               reinterpret_cast<LPARAM>(window));
}

// Follows the held button until it is let go: the face sinks while the pointer is over it, and a release over it
// toggles the state. Keys and other buttons are swallowed meanwhile.
void TrackPress(HWND window) {
  // With the capture, moves and the release arrive here even when the pointer has left the button.
  SetCapture(window);
  Redraw(window, true);
  bool over = true;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // Screen coordinates for client and non-client messages alike, as Inside needs them.
    const DWORD where = GetMessagePos();
    if (message.message == WM_LBUTTONUP || message.message == WM_NCLBUTTONUP) {
      ReleaseCapture();
      if (Inside(window, where)) Toggle(window);
      break;
    }
    if (message.message == WM_MOUSEMOVE || message.message == WM_NCMOUSEMOVE) {
      if (Inside(window, where) != over) {
        over = !over;
        // With the pointer outside, the face goes back to the stored state, so a checked button
        // stays down.
        Redraw(window, over || (StateOf(window) & kChecked));
      }
      continue;
    }
    if ((message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) || message.message == WM_RBUTTONDOWN ||
        message.message == WM_MBUTTONDOWN || message.message == WM_LBUTTONDBLCLK)
      continue;
    if (GetCapture() != window) break;  // taken away by someone else
    DispatchMessageA(&message);
  }
  // The capture is still held here if the loop ended without a button release.
  if (GetCapture() == window) ReleaseCapture();
  InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK ModifierButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      // Painting goes by the checked state alone; the sunken look of a held button is drawn by
      // TrackPress.
      DrawModifierButton(window, dc, (StateOf(window) & kChecked) != 0);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Comes before the tracking, so that its first drawing already has the focus frame.
      SetFocus(window);
      TrackPress(window);
      return 0;
    case WM_KEYUP:
      if (wParam != VK_SPACE) break;
      Toggle(window);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case BM_CLICK:
      Toggle(window);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_BUTTON;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case BM_GETCHECK:
      return (StateOf(window) & kChecked) ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      // The parent gets no message, unlike with Toggle. A value other than BST_CHECKED unchecks
      // the button.
      SetState(window, wParam == BST_CHECKED ? StateOf(window) | kChecked : StateOf(window) & ~kChecked);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case BM_GETSTATE:
      return StateOf(window) & (kChecked | kPressed);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void RegisterModifierButton(HINSTANCE instance) {
  WNDCLASSA windowClass{};
  // A repeated call finds the class registered and does nothing.
  if (GetClassInfoA(instance, kModifierButtonClass, &windowClass)) return;
  windowClass.style = CS_PARENTDC;
  windowClass.lpfnWndProc = ModifierButtonWndProc;
  // Room for the state word that StateOf and SetState use.
  windowClass.cbWndExtra = sizeof(WORD);
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
  windowClass.lpszClassName = kModifierButtonClass;
  RegisterClassA(&windowClass);
}

}  // namespace terminal
