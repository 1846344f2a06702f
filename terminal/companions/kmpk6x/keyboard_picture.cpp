/*
 * Implements a window class that draws a keyboard layout scaled to its client area and reports
 * pointer and key events to its parent. The state is a Picture allocated for each window; setter
 * messages change it and invalidate the window, and Paint draws from it. Input handlers store what
 * happened before they send a WM_COMMAND notice, because the parent reads it back with a get
 * message while handling the notice. Paint and KeyUnder both use FitPicture, so drawing and hit
 * testing agree. RegisterKeyboardPicture must run before such a window is created.
 */
#include "terminal/companions/kmpk6x/keyboard_picture.h"

#include <algorithm>
#include <string>

#include "base/win/guards.h"
#include "base/win/handles.h"

namespace kmp {
namespace {

constexpr int kKeyInset = 1;  // the gap between neighbouring keys

struct KeyColors {
  COLORREF keyCase, typingKey, functionKey, keyEdge, keyShade, label;
};

// Called anew for each painting, so system colours follow a change of theme at the next repaint. A
// value outside the enumeration, possible since it is cast from a message parameter, gets the
// standard colours.
KeyColors ColorsOf(KeyboardColors scheme) {
  switch (scheme) {
    case KeyboardColors::System:
      return {GetSysColor(COLOR_3DDKSHADOW),  GetSysColor(COLOR_WINDOW),    GetSysColor(COLOR_BTNFACE),
              GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNTEXT)};
    case KeyboardColors::Contrast:
      return {RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 96), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255)};
    case KeyboardColors::Standard:
      break;
  }
  return {RGB(120, 116, 108), RGB(244, 242, 236), RGB(196, 194, 188),
          RGB(64, 64, 64),    RGB(150, 148, 142), RGB(0, 0, 0)};
}

// One window's state. A code of 0 in selected, clicked or hovered means no key or a key without a
// code.
struct Picture {
  const KeyboardLayout* layout = &FindKeyboardLayout("");
  KeyboardColors colors = KeyboardColors::Standard;
  KeyLabels labels = KeyLabels::Plain;
  KeyCodeValue selected = 0;
  unsigned held = 0;
  KeyCodeValue clicked = 0;
  KeyCodeValue hovered = 0;
  LRESULT pressed = 0;
  bool tracking = false;  // the picture is told when the pointer leaves
  bool inside = false;    // the pointer is over the picture
  bool overKey = false;   // ... and over a key, which may have no code
  bool (*flatQuery)() = nullptr;
};

// Usable from WM_NCCREATE, which stores the pointer, until WM_NCDESTROY, which deletes the state.
Picture* Of(HWND window) { return reinterpret_cast<Picture*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

SIZE ClientSize(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

std::wstring Wide(std::string_view text) {
  // One wide character per byte is enough room, as UTF-8 never needs fewer bytes than UTF-16 needs
  // units: a two-byte letter becomes one. The string is then cut to the length written, and to
  // nothing when the conversion fails.
  std::wstring wide(text.size(), L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                         static_cast<int>(wide.size()));
  wide.resize(static_cast<size_t>(std::max(length, 0)));
  return wide;
}

bool IsModifier(KeyCodeValue code) {
  const auto key = static_cast<ModifierKey>(code);
  return key == ModifierKey::Shift || key == ModifierKey::Ctrl || key == ModifierKey::Alt;
}

bool IsHeld(const Picture& picture, KeyCodeValue code) {
  switch (static_cast<ModifierKey>(code)) {
    case ModifierKey::Shift:
      return picture.held & kHeldShift;
    case ModifierKey::Ctrl:
      return picture.held & kHeldCtrl;
    case ModifierKey::Alt:
      return picture.held & kHeldAlt;
  }
  return false;
}

// Keys that type a character are light; keys with a function of their own are darker.
bool IsTypingKey(const KeyboardLayout& layout, const LayoutKey& key) {
  // Outside the PC family a code without kCommand is compared as a character, so 'a' types and a
  // code below the space does not.
  if (layout.family != KeyboardFamily::Pc) return !(key.code & kCommand) && key.code >= ' ';
  return (key.code >= '0' && key.code <= 'Z') || key.code >= 0xBA || key.code == ' ';
}

win::Font LabelFont(int height, KeyLabels labels) {
  const int weight = labels == KeyLabels::Bold ? FW_BOLD : FW_NORMAL;
  const DWORD italic = labels == KeyLabels::Italic;
  // The negative height asks for the height of the characters without the internal leading that a
  // positive one would include.
  return win::Font{CreateFontA(-height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY,
                               VARIABLE_PITCH, "Arial")};
}

// The widest word and the whole text's height when broken into lines of that width.
bool LabelFits(HDC dc, const std::wstring& label, const RECT& area) {
  // Words are measured one by one because DT_WORDBREAK does not split a word that is wider than
  // the line. For "Page Up" the passes cover 0 to 4 and 5 to 7; start is then 8 and the loop ends.
  for (size_t start = 0; start < label.size();) {
    const size_t end = std::min(label.find(L' ', start), label.size());
    SIZE word{};
    GetTextExtentPoint32W(dc, label.c_str() + start, static_cast<int>(end - start), &word);
    if (word.cx > area.right - area.left) return false;
    start = end + 1;
  }
  RECT measure = area;
  DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &measure, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  return measure.bottom - measure.top <= area.bottom - area.top;
}

void DrawLabel(HDC dc, const std::wstring& label, const RECT& area, int largest, KeyLabels labels) {
  constexpr int kSmallest = 6;
  int height = largest;
  win::Font font = LabelFont(height, labels);
  for (; height > kSmallest; --height) {
    font = LabelFont(height, labels);
    // The selection ends with each pass, before font is assigned again, because GDI does not
    // delete a font that is still selected.
    const win::Selected trial{dc, font};
    if (LabelFits(dc, label, area)) break;
  }
  const win::Selected useFont{dc, font};
  RECT measure = area;
  DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &measure, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  RECT text = area;
  // DrawText centres vertically for single lines only, so the offset is worked out here: a text 24
  // high in an area 40 high starts 8 down. A text that is too tall starts at the top edge.
  text.top += std::max(0, static_cast<int>((area.bottom - area.top - (measure.bottom - measure.top)) / 2));
  DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_CENTER | DT_WORDBREAK | DT_NOCLIP);
}

void DrawKeyLabels(HDC dc, const LayoutKey& key, const RECT& top, bool lit, const KeyColors& colors,
                   const Picture& picture, int unit);

void DrawKey(HDC dc, const KeyboardLayout& layout, const KeyPlace& place, const Picture& picture, int unit) {
  const LayoutKey& key = *place.key;
  const KeyColors colors = ColorsOf(picture.colors);
  // Code 0 is excluded because selected is 0 when nothing is chosen; otherwise keys without a code
  // would light up. Keys that share a code light up together.
  const bool lit = (key.code && key.code == picture.selected) || IsHeld(picture, key.code);
  const COLORREF face = lit                        ? GetSysColor(COLOR_HIGHLIGHT)
                        : IsTypingKey(layout, key) ? colors.typingKey
                                                   : colors.functionKey;
  RECT outer{place.left + kKeyInset, place.top + kKeyInset, place.right - kKeyInset, place.bottom - kKeyInset};
  const int round = std::max(2, static_cast<int>((place.bottom - place.top) / 6));
  // Asked for each key at each painting, so a new answer shows after the next repaint. Without a
  // query the keys are drawn raised.
  if (picture.flatQuery && picture.flatQuery()) {
    // Flat, as flat toolbar buttons: the key's face alone, without its edge and shaded base.
    win::Brush faceBrush{CreateSolidBrush(face)};
    FillRect(dc, &outer, faceBrush);
    InflateRect(&outer, -2, -1);
    return DrawKeyLabels(dc, key, outer, lit, colors, picture, unit);
  }
  {
    win::Brush shade{CreateSolidBrush(colors.keyShade)};
    win::Pen edge{CreatePen(PS_SOLID, 1, colors.keyEdge)};
    // Declared after the pen and brush and so destroyed before them, which takes both out of the
    // DC before they are deleted.
    win::Selected usePen{dc, edge};
    win::Selected useBrush{dc, shade};
    RoundRect(dc, outer.left, outer.top, outer.right, outer.bottom, round, round);
  }
  // The key's top, lighter and a little smaller than its base.
  const int lip = std::max(1, static_cast<int>((place.bottom - place.top) / 10));
  // The sides lose one lip, the bottom two and the top one pixel. A place from 0 to 36 has its
  // base from 1 to 35 and a lip of 3, so the top runs from 2 to 29.
  RECT top{outer.left + lip, outer.top + 1, outer.right - lip, outer.bottom - 2 * lip};
  {
    win::Brush faceBrush{CreateSolidBrush(face)};
    win::Pen none{CreatePen(PS_NULL, 0, 0)};
    win::Selected usePen{dc, none};
    win::Selected useBrush{dc, faceBrush};
    // With a null pen RoundRect comes out one pixel smaller at the right and bottom, which the
    // added 1 makes good.
    RoundRect(dc, top.left, top.top, top.right + 1, top.bottom + 1, round, round);
  }
  InflateRect(&top, -1, 0);
  DrawKeyLabels(dc, key, top, lit, colors, picture, unit);
}

void DrawKeyLabels(HDC dc, const LayoutKey& key, const RECT& top, bool lit, const KeyColors& colors,
                   const Picture& picture, int unit) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, lit ? GetSysColor(COLOR_HIGHLIGHTTEXT) : colors.label);
  const std::wstring label = Wide(key.label);
  // The largest height to try grows with the scale: unit 10 gives 17, and small units give at
  // least 8. DrawLabel goes down from there until the label fits.
  if (key.shifted.empty()) return DrawLabel(dc, label, top, std::max(8, unit * 3 / 2 + 2), picture.labels);
  // A key that types two characters shows the shifted one above the other.
  RECT upper = top;
  upper.bottom = (top.top + top.bottom) / 2;
  RECT lower = top;
  lower.top = upper.bottom;
  // Each half starts from its own height plus one: a top 30 high has halves of 15 and starts at
  // 16.
  const int height = std::max(7, static_cast<int>(upper.bottom - upper.top) + 1);
  DrawLabel(dc, Wide(key.shifted), upper, height, picture.labels);
  DrawLabel(dc, label, lower, height, picture.labels);
}

void Paint(HWND window, HDC dc) {
  const Picture& picture = *Of(window);
  const KeyboardLayout& layout = *picture.layout;
  const SIZE client = ClientSize(window);
  RECT all{0, 0, client.cx, client.cy};
  win::Brush background{CreateSolidBrush(ColorsOf(picture.colors).keyCase)};
  FillRect(dc, &all, background);
  const PictureFit fit = FitPicture(layout, client.cx, client.cy);
  const int unit = fit.unit;
  // Restores the origin when Paint returns. WM_PAINT then copies from 0, 0 of this DC, which would
  // be shifted if the origin stayed moved.
  const win::SavedDc saved{dc};
  SetViewportOrgEx(dc, fit.left, fit.top, nullptr);
  ForEachKeyPlace(layout, unit, [&](const KeyPlace& place) {
    // A place with neither label nor code is a gap in the keyboard and shows the case.
    if (!place.key->label.empty() || place.key->code) DrawKey(dc, layout, place, picture, unit);
  });
}

const LayoutKey* KeyUnder(HWND window, LPARAM point) {
  const Picture& picture = *Of(window);
  const SIZE client = ClientSize(window);
  const PictureFit fit = FitPicture(*picture.layout, client.cx, client.cy);
  // The coordinates are signed and may be negative, hence the casts to short. Subtracting the
  // fit's offset matches the origin that Paint sets.
  return KeyAt(*picture.layout, fit.unit, static_cast<short>(LOWORD(point)) - fit.left,
               static_cast<short>(HIWORD(point)) - fit.top);
}

void Notify(HWND window, WORD code) {
  const auto id = static_cast<WORD>(GetDlgCtrlID(window));
  // Sent and not posted: the parent has finished with the notice when this returns, and it may
  // send get messages to the picture meanwhile.
  SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(window));
}

LRESULT CALLBACK PictureProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Picture));
      // Goes on to DefWindowProcA, whose result lets the creation continue.
      break;
    case WM_NCDESTROY:
      delete Of(window);
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      break;
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so erasing first would only add flicker.
      return 1;
    case WM_PAINT: {
      const win::PaintDc dc{window};
      // Drawn off the screen first, so that a repaint does not flicker.
      const SIZE client = ClientSize(window);
      const win::Dc memory{CreateCompatibleDC(dc)};
      // Made from the window's DC, since a new memory DC holds a monochrome bitmap and would give
      // one without colours. The minimum of 1 covers a window that has no area.
      const win::Bitmap bitmap{CreateCompatibleBitmap(dc, std::max(1L, client.cx), std::max(1L, client.cy))};
      {
        const win::Selected drawInto{memory, bitmap};
        Paint(window, memory);
        BitBlt(dc, 0, 0, client.cx, client.cy, memory, 0, 0, SRCCOPY);
      }
      return 0;
    }
    case WM_SIZE:
      // The scale depends on the client size, so every key moves and the whole picture is redrawn.
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_MOUSEMOVE: {
      Picture& picture = *Of(window);
      const LayoutKey* key = KeyUnder(window, lParam);
      const KeyCodeValue code = key ? key->code : 0;
      if (!picture.tracking) {
        TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, window, 0};
        // A request lasts for one WM_MOUSELEAVE, which resets tracking so that the next move asks
        // again. If the request fails, the next move retries.
        picture.tracking = TrackMouseEvent(&leave);
      }
      // Tells the parent only about changes. overKey is compared as well because a gap and a key
      // without a code both give 0: moving from one to the other changes nothing else.
      if (code != picture.hovered || !picture.inside || picture.overKey != (key != nullptr)) {
        picture.hovered = code;
        picture.inside = true;
        picture.overKey = key != nullptr;
        Notify(window, kPictureKeyHovered);
      }
      return 0;
    }
    case WM_MOUSELEAVE: {
      Picture& picture = *Of(window);
      // The state is cleared before the notice, so a parent that asks during it learns that the
      // pointer is gone.
      picture.tracking = false;
      picture.inside = false;
      picture.overKey = false;
      picture.hovered = 0;
      Notify(window, kPictureKeyHovered);
      return 0;
    }
    case kPictureIsPointerInside:
      return Of(window)->inside ? (Of(window)->overKey ? kPointerOverKey : kPointerBetweenKeys) : 0;
    case kPictureGetHovered:
      return Of(window)->hovered;
    case WM_GETDLGCODE:
      // Without this the dialog would keep Tab, Enter, Escape and the arrows for itself, and they
      // could not be chosen by pressing them.
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // The editing keys and the keypad's Enter and divide come as extended keys.
      constexpr LPARAM kExtendedKeyBit = 1 << 24;
      // The main Enter gives 0x0D and the keypad's gives 0x0D with kExtended, so the two can be
      // told apart.
      const auto code = static_cast<KeyCodeValue>((wParam & 0xFF) | (lParam & kExtendedKeyBit ? kExtended : 0));
      Picture& picture = *Of(window);
      // A key that the layout does not have is ignored. A modifier alone is no choice either; it
      // is reported as held when another key goes down.
      if (!FindKeyPlace(*picture.layout, 1, code).key || IsModifier(code)) return 0;
      unsigned held = 0;
      if (GetKeyState(VK_SHIFT) < 0) held |= kHeldShift;
      if (GetKeyState(VK_CONTROL) < 0) held |= kHeldCtrl;
      if (GetKeyState(VK_MENU) < 0) held |= kHeldAlt;
      // Code in the low word, modifiers in the high word, kept until the next press for
      // kPictureGetPressed.
      picture.pressed = MAKELRESULT(code, held);
      Notify(window, kPictureKeyPressed);
      return 0;
    }
    case kPictureGetPressed:
      return Of(window)->pressed;
    case WM_LBUTTONDOWN: {
      // Takes the focus, and with it the keyboard, only where the window's style makes it a tab
      // stop.
      if (GetWindowLongA(window, GWL_STYLE) & WS_TABSTOP) SetFocus(window);
      const LayoutKey* key = KeyUnder(window, lParam);
      if (!key) return 0;
      // May be 0 for a key without a code, which is still reported; a click between keys is not.
      Of(window)->clicked = key->code;
      Notify(window, kPictureKeyClicked);
      return 0;
    }
    case kPictureSetLayout:
      // The name is read during this call, but the layout's address is kept, so the layout must
      // outlive the picture.
      Of(window)->layout = &FindKeyboardLayout(reinterpret_cast<const char*>(lParam));
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case kPictureSetSelected:
      Of(window)->selected = static_cast<KeyCodeValue>(wParam);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case kPictureSetModifiers:
      Of(window)->held = static_cast<unsigned>(wParam);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case kPictureGetClicked:
      return Of(window)->clicked;
    case kPictureSetColors:
      Of(window)->colors = static_cast<KeyboardColors>(wParam);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case kPictureSetLabels:
      Of(window)->labels = static_cast<KeyLabels>(wParam);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case kPictureSetFlatQuery:
      // The function is called while painting, so it must stay callable until it is replaced or
      // the window is gone.
      Of(window)->flatQuery = reinterpret_cast<bool (*)()>(lParam);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void RegisterKeyboardPicture(HINSTANCE instance) {
  WNDCLASSA type{};
  // A repeated call finds the class and leaves it as it is.
  if (GetClassInfoA(instance, kKeyboardPictureClass, &type)) return;
  type.lpfnWndProc = PictureProcedure;
  type.hInstance = instance;
  type.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND));
  type.lpszClassName = kKeyboardPictureClass;
  type.style = CS_HREDRAW | CS_VREDRAW;
  RegisterClassA(&type);
}

// The margin counts on both sides: 60 by 20 units at unit 4 need 240 by 80 pixels plus twice
// kPictureMargin each way.
SIZE KeyboardPictureSize(const KeyboardLayout& layout, int unit) {
  return {LayoutWidth(layout) * unit + 2 * kPictureMargin, LayoutHeight(layout) * unit + 2 * kPictureMargin};
}

}  // namespace kmp
