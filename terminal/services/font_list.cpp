/*
 * Paints entries of owner-drawn face lists, in list boxes and combo boxes alike. PaintFontSample
 * decides from the item's action and state what needs drawing, and DrawFontListItem draws
 * background, name and mark. The mark bitmaps are loaded once by the constructor and shared by the
 * entries.
 */
#include "terminal/services/font_list.h"

#include "base/win/guards.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/resources/printing_ids.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr LRESULT kLongestFaceText = 64;

}  // namespace

FontListPainter::FontListPainter() {
  const auto load = [](UINT id) { return win::Bitmap{LoadBitmapA(GetLangInstance(), MAKEINTRESOURCEA(id))}; };
  trueType_ = {load(IDB_FONT_TRUETYPE), load(IDB_FONT_TRUETYPE_MASK)};
  device_ = {load(IDB_FONT_DEVICE), load(IDB_FONT_DEVICE_MASK)};
  BITMAP shape{};
  // The TrueType picture sets the size for both kinds of mark. If it fails to load, the size stays
  // zero and names start one pixel from the edge.
  if (trueType_.picture) GetObjectA(trueType_.picture.Get(), sizeof shape, &shape);
  markSize_ = {shape.bmWidth, shape.bmHeight};
}

void FontListPainter::PaintFontSample(const DRAWITEMSTRUCT& item) const {
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  // The system sends item -1 for an empty list, or a combo box without a selection; there is no
  // text to fetch.
  if (item.itemID == static_cast<UINT>(-1)) {
    if (focused) DrawFocusRect(item.hDC, &item.rcItem);
    return;
  }
  const bool drawn = (item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0;
  if (drawn) DrawFontListItem(item);
  // DrawFocusRect inverts, so a second call at the same place removes the rectangle: a focus
  // change toggles it. A redraw has painted over it, so a focused entry needs it again.
  if ((item.itemAction & ODA_FOCUS) || (drawn && focused)) DrawFocusRect(item.hDC, &item.rcItem);
}

void FontListPainter::DrawFontListItem(const DRAWITEMSTRUCT& item) const {
  const bool combo = item.CtlType == ODT_COMBOBOX;
  char name[kLongestFaceText + 2] = {};
  const LRESULT length = SendMessageA(item.hwndItem, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, item.itemID, 0);
  // The length is checked before the text is fetched, since the message for the text takes no
  // buffer size. A negative length is the control's error value.
  if (length < 0 || length > kLongestFaceText) return;
  SendMessageA(item.hwndItem, combo ? CB_GETLBTEXT : LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(name));
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const win::SavedDc saved{item.hDC};
  SetBkColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // A selected entry of a disabled list keeps the highlight, with the window's text colour.
  SetTextColor(item.hDC, GetSysColor(selected   ? (disabled ? COLOR_WINDOWTEXT : COLOR_HIGHLIGHTTEXT)
                                     : disabled ? COLOR_GRAYTEXT
                                                : COLOR_WINDOWTEXT));
  if (const HFONT font = usek::DialogFont()) SelectObject(item.hDC, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(item.hDC, &metrics);
  const RECT& box = item.rcItem;
  // Entries without a mark are indented too, so that the names line up.
  const int textLeft = box.left + markSize_.cx + 1;
  // ETO_OPAQUE fills the whole box, including the mark's place, which erases the previous state.
  // The text is centred: in a box from 20 to 36 with a text height of 13 it starts at 21.
  ExtTextOutA(item.hDC, textLeft, box.top + (box.bottom - box.top - metrics.tmHeight) / 2, ETO_OPAQUE | ETO_CLIPPED,
              &box, name, static_cast<UINT>(length), nullptr);
  const auto kind = static_cast<FaceKind>(item.itemData);
  const KindMark* mark = kind == FaceKind::TrueType ? &trueType_ : kind == FaceKind::Device ? &device_ : nullptr;
  if (!mark || !mark->picture || !mark->mask) return;
  // The mask clears the mark's place and the picture is laid into it.
  const win::Dc memory{CreateCompatibleDC(item.hDC)};
  const int top = box.top + (box.bottom - box.top - markSize_.cy) / 2;
  {
    const win::Selected mask{memory, mark->mask};
    BitBlt(item.hDC, box.left, top, markSize_.cx, markSize_.cy, memory, 0, 0, SRCAND);
  }
  const win::Selected picture{memory, mark->picture};
  // Black parts of the picture add nothing, so the background around the mark stays.
  BitBlt(item.hDC, box.left, top, markSize_.cx, markSize_.cy, memory, 0, 0, SRCPAINT);
}

}  // namespace terminal
