/*
 * Runs list boxes and combo boxes whose rows are drawn from a ListItemRecord kept in each entry's
 * system item data. Intercept answers the list messages from these records, so callers see a
 * record's userData and not its address; the class reaches the system's own data through
 * baseProcedure_. count_ follows the system's entry count and bounds Record, so Insert, DeleteItem
 * and Reset must keep the two in step. The parent passes its draw and measure messages to
 * ParentMessage. With hot tracking, an overlay window repeats the row under the pointer through
 * the same DrawItem.
 */
#include "hostsession/dialog/controls/owner_draw_list.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/control_classes.h"
#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/dialog_client.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/base/text_utils.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

// These values index both message arrays, so the three lists must keep one order: kGetText is 3
// and picks LB_GETTEXT or CB_GETLBTEXT.
enum Table : int { kCount, kGetData, kSetData, kGetText, kInsert, kSetHeight, kReset };
constexpr UINT kListMessages[] = {LB_GETCOUNT,     LB_GETITEMDATA,   LB_SETITEMDATA, LB_GETTEXT,
                                  LB_INSERTSTRING, LB_SETITEMHEIGHT, LB_RESETCONTENT};
constexpr UINT kComboMessages[] = {CB_GETCOUNT,     CB_GETITEMDATA,   CB_SETITEMDATA, CB_GETLBTEXT,
                                   CB_INSERTSTRING, CB_SETITEMHEIGHT, CB_RESETCONTENT};
enum SortMode : int { kUnsorted = 0, kPlain = 1, kNatural = 2 };
enum ControlWideElement : int { kKeyLetterPosition = 12, kSortMode = 13, kExtraSize = 15 };
constexpr DWORD kNoFrame = kStyle10;
constexpr DWORD kCopyStyle = kStyle40;
constexpr DWORD kNumericEdit = kStyle2;
constexpr int kSecondColumnGap = 8;
constexpr int kCombo596 = 596;
constexpr size_t kCopyRoom = 260;
constexpr int kWindowTextRoom = 512;
constexpr LONG kJapanese = 5;
// As the answer to WM_VKEYTOITEM or WM_CHARTOITEM, -2 tells a list box that the key is dealt with
// and it should do nothing more.
constexpr LRESULT kHandled = -2;
constexpr char kEditProcedureProperty[] = "Q7ComboEdit";
constexpr DWORD kHotTrack = kStyle20000;
constexpr int kHotItemNotify = kListNotifyA;
constexpr int kRightReleaseNotify = kListNotifyB;
constexpr UINT kReticleHiding = kSetEraseFlag;

// Both 0, which marks an entry without a record, and LB_ERR, which has the same value as CB_ERR,
// become null.
ListItemRecord* FromData(LRESULT data) {
  return data == 0 || data == LB_ERR ? nullptr : reinterpret_cast<ListItemRecord*>(data);
}

// An ampersand at the position gives way to the character after it: "&Open" yields 'O' for
// position 0 and for position 1. A position outside the text yields 0, and an ampersand at the
// very end stands for itself.
char KeyLetterOf(const std::string& text, int position) {
  if (position < 0 || size_t(position) >= text.size()) return 0;
  char c = text[size_t(position)];
  if (c == '&' && size_t(position) + 1 < text.size()) c = text[size_t(position) + 1];
  return base::ToUpper(c);
}

// Without a tab find returns npos, and substr then gives the whole text.
std::string BeforeTab(const std::string& text) { return text.substr(0, text.find('\t')); }

// Stands in front of the edit field's own procedure to filter typed characters. The earlier
// procedure is kept as a window property, so it can be found from the edit window alone.
LRESULT CALLBACK EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  const auto previous = reinterpret_cast<WNDPROC>(GetPropA(edit, kEditProcedureProperty));
  if (!previous) return DefWindowProcA(edit, message, wParam, lParam);
  if (message == WM_DESTROY) {
    // The earlier procedure goes back and the property is removed before the window is gone.
    // WM_DESTROY itself still reaches that procedure through the call at the end.
    SetWindowLongPtrA(edit, GWLP_WNDPROC, LONG_PTR(previous));
    RemovePropA(edit, kEditProcedureProperty);
  } else if (message == WM_CHAR) {
    auto* list = GetControl<OwnerDrawList>(GetParent(edit));
    // With the numeric style, a character that IsNumberChar refuses is dropped here, before the
    // edit field sees it.
    if (list && (vcGetStyle(list->Window()) & kNumericEdit) && !IsNumberChar(char(wParam), true)) return 0;
  }
  return CallWindowProcA(previous, edit, message, wParam, lParam);
}

}  // namespace

OwnerDrawList::OwnerDrawList(HWND window, ControlType kind) : ControlObject(window, kind) {
  const bool wide = GetSystemMetrics(SM_CXSCREEN) > 800;
  swatchWidth_ = wide ? 18 : 14;
  swatchHeight_ = wide ? 12 : 10;
  shadowX_ = wide ? 6 : 5;
  shadowY_ = wide ? 4 : 3;
  swatchMargin_ = wide ? 3 : 2;
  // The owner-draw styles must be there before the system procedure sees the creation.
  LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  if (IsCombo()) {
    // The two lowest style bits hold the combo type: 1 is simple, 2 drop-down and 3 drop-down
    // list. A style of 0 counts as having an edit field and becomes a drop-down below.
    const LONG_PTR kind3 = style & 3;
    simpleCombo_ = kind3 == CBS_SIMPLE;
    hasEditField_ = kind3 != CBS_DROPDOWNLIST;
    style |= WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS | CBS_OWNERDRAWFIXED;
    if (!hasEditField_)
      style |= CBS_DROPDOWNLIST;
    else if (simpleCombo_)
      style |= CBS_SIMPLE;
    else
      style |= CBS_AUTOHSCROLL | CBS_DROPDOWN;
    // A sort style asks for natural order at first; SetElement can choose another mode later.
    if (style & CBS_SORT) sortMode_ = kNatural;
  } else {
    style |= WS_VSCROLL | WS_TABSTOP | LBS_WANTKEYBOARDINPUT | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS |
             LBS_OWNERDRAWFIXED | LBS_NOTIFY;
    if (style & LBS_SORT) sortMode_ = kNatural;
  }
  SetWindowLongPtrA(window, GWL_STYLE, style);
  itemHeight_ = StandardItemHeight();
}

OwnerDrawList::~OwnerDrawList() {
  // The overlay goes first, because painting it reads the records freed in the next step.
  DestroyChildWindow(reticle_);
  FreeAll();
  if (memoryDc_) DeleteDC(memoryDc_);
}

UINT OwnerDrawList::Message(int which) const { return IsCombo() ? kComboMessages[which] : kListMessages[which]; }

// The question goes straight to the system's procedure. Sent to the window, it would be answered
// by Intercept with userData in place of the record. An index outside 0 to count_ - 1 gives null.
ListItemRecord* OwnerDrawList::Record(int index) const {
  if (index < 0 || index >= count_) return nullptr;
  return FromData(CallWindowProcA(baseProcedure_, window_, Message(kGetData), WPARAM(index), 0));
}

// Clearing the item data after each delete makes a later lookup find null and not a freed record.
// The entries themselves and count_ stay, so the caller has to see to those.
void OwnerDrawList::FreeAll() {
  for (int index = count_ - 1; index >= 0; --index) {
    delete Record(index);
    CallWindowProcA(baseProcedure_, window_, Message(kSetData), WPARAM(index), 0);
  }
}

void OwnerDrawList::Reset() {
  // The overlay must be hidden and the hot row forgotten while the records still exist, since both
  // refer to them.
  CancelMode();
  FreeAll();
  count_ = 0;
}

int OwnerDrawList::CompareItems(const std::string& a, const std::string& b) const {
  return MenuTextCompare(a, b, sortMode_ == kNatural);
}

// Finds the place for a new text, which needs the present entries to be in order already. Texts
// that arrive in ascending order take one comparison with the last entry; otherwise a binary
// search finds the first entry not below the text. In A, C, C, E a new C gets position 1, ahead of
// its equals.
int OwnerDrawList::SortedPosition(const std::string& text) const {
  if (count_ == 0) return 0;
  const ListItemRecord* last = Record(count_ - 1);
  if (!last || CompareItems(text, last->text) > 0) return count_;
  int low = 0, high = count_ - 1;
  while (low < high) {
    const int middle = (low + high) / 2;
    const ListItemRecord* record = Record(middle);
    if (record && CompareItems(record->text, text) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// The count changes only once the system has taken the entry.
int OwnerDrawList::Insert(int position, const char* text) {
  // The unique_ptr owns the record until the system's entry holds it, so an early return frees it.
  auto record = std::make_unique<ListItemRecord>();
  record->text = std::string{text ? text : ""}.substr(0, kTextRoom - 1);
  if (extraSize_) {
    // The extra room belongs to the record and userData points at it, so LB_GETITEMDATA hands the
    // caller this block. It lives as long as the record does.
    record->extra.resize(extraSize_);
    record->userData = LPARAM(record->extra.data());
  }
  record->keyLetter = KeyLetterOf(record->text, keyLetterPosition_);
  const LRESULT index =
      CallWindowProcA(baseProcedure_, window_, Message(kInsert), WPARAM(position), LPARAM(record->text.c_str()));
  // A negative result is the system's error code. It goes back to the caller, with count_
  // unchanged.
  if (index < 0) return int(index);
  ++count_;
  // The index the system returned is used, because the position asked for may have been -1 or the
  // end. The count is raised first, so that Record accepts the new entry.
  CallWindowProcA(baseProcedure_, window_, Message(kSetData), WPARAM(index), LPARAM(record.get()));
  if (const size_t tab = record->text.find('\t'); tab != std::string::npos) {
    const HDC dc = GetDC(window_);
    const HGDIOBJ before = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, record->text.c_str(), int(tab), &size);
    SelectObject(dc, before);
    ReleaseDC(window_, dc);
    // The second column starts at one place for all rows, so the widest first part decides it. The
    // value grows with new entries, and neither DeleteItem nor Reset makes it smaller.
    widestTab_ = std::max<int>(widestTab_, size.cx);
  }
  // From here the item data holds the only pointer to the record, and DeleteItem or FreeAll must
  // delete it.
  record.release();
  return int(index);
}

bool OwnerDrawList::DeleteItem(int index) {
  ListItemRecord* record = Record(index);
  if (!record) return false;
  const UINT message = IsCombo() ? CB_DELETESTRING : LB_DELETESTRING;
  // The data is cleared before the deletion, so that a message arriving during it finds no record
  // about to be freed. If the system refuses, the pointer is put back and the entry is as before.
  CallWindowProcA(baseProcedure_, window_, Message(kSetData), WPARAM(index), 0);
  if (CallWindowProcA(baseProcedure_, window_, message, WPARAM(index), 0) < 0) {
    CallWindowProcA(baseProcedure_, window_, Message(kSetData), WPARAM(index), LPARAM(record));
    return false;
  }
  delete record;
  // The system's list may have emptied itself through a reset of its own as its last row went.
  count_ = int(CallWindowProcA(baseProcedure_, window_, Message(kCount), 0, 0));
  return true;
}

// Begins after start, wraps round and looks at start last: with 5 entries and start 3 the order is
// 4, 0, 1, 2, 3. A negative start begins at entry 0, and -1 is the answer when nothing fits.
int OwnerDrawList::FindString(int start, const char* text, bool exact) const {
  if (!text || count_ == 0) return -1;
  // Both sides are put in upper case, so the comparison ignores case.
  const std::string wanted = base::ToUpper(text);
  for (int step = 1; step <= count_; ++step) {
    const int index = ((start < 0 ? -1 : start) + step) % count_;
    const ListItemRecord* record = Record(index);
    if (!record) return -1;
    const std::string item = base::ToUpper(record->text);
    // As the framework always did: the item's text is sought inside the search text.
    if (exact ? item == wanted : wanted.find(item) != std::string::npos) return index;
  }
  return -1;
}

int OwnerDrawList::CurrentItem() const {
  // With extended selection several rows can be selected, so the row with the caret counts as the
  // current one.
  if (!IsCombo() && (windowStyle_ & LBS_EXTENDEDSEL)) return int(CallBase(LB_GETCARETINDEX, 0, 0));
  return int(CallBase(IsCombo() ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
}

// Looks for the next entry with this key letter, starting after the current one and wrapping to
// the top, so pressing a key again steps through its entries. With no current entry, -1, the
// search begins at 0. kHandled comes back whether or not an entry was found.
LRESULT OwnerDrawList::KeyLetterSearch(char letter) {
  letter = base::ToUpper(letter);
  const int current = CurrentItem();
  // An index without a record gives 0, so looking past the last entry needs no check of its own.
  const auto letterAt = [&](int index) {
    const ListItemRecord* record = Record(index);
    return record ? record->keyLetter : 0;
  };
  int found = -1;
  if (letterAt(current + 1) == letter) {
    found = current + 1;
  } else if (sortMode_ == kUnsorted) {
    for (int index = current + 2; index < count_ && found < 0; ++index) {
      if (letterAt(index) == letter) found = index;
    }
  } else {
    for (int index = current + 2; index < count_ && found < 0; ++index) {
      if (letterAt(index) == letter) found = index;
      // In a sorted list a higher letter means that the wanted one cannot follow, so the search
      // stops early.
      if (letterAt(index) > letter) break;
    }
  }
  // The wrapped part runs up to and including the current entry, so a letter with a single entry
  // selects that entry again.
  for (int index = 0; found < 0 && index <= current && index < count_; ++index) {
    if (letterAt(index) == letter) found = index;
    if (sortMode_ != kUnsorted && letterAt(index) > letter) break;
  }
  if (found >= 0) SelectSingleItem(found);
  return kHandled;
}

// Selects one entry and tells the parent, because the system sends no selection notice for a
// selection made by message.
void OwnerDrawList::SelectSingleItem(int index) {
  if (IsCombo()) {
    CallBase(CB_SETCURSEL, WPARAM(index), 0);
  } else if (windowStyle_ & LBS_EXTENDEDSEL) {
    // LB_SETCURSEL is for single-selection lists. Here -1 first deselects all rows, then the one
    // row is selected and the caret moved to it, which CurrentItem reads back.
    CallBase(LB_SETSEL, FALSE, -1);
    CallBase(LB_SETSEL, TRUE, index);
    CallBase(LB_SETCARETINDEX, WPARAM(index), FALSE);
  } else {
    CallBase(LB_SETCURSEL, WPARAM(index), 0);
  }
  NotifyParent(1);
}

// Writes the current entry's text into the parent's edit field. With a tab, the first column is
// taken without its trailing spaces: "Total", spaces, tab, "12" with the suffix ":" gives
// "Total:".
void OwnerDrawList::CopyToEditField() {
  if (!editFieldId_ || !parent_) return;
  const int current = CurrentItem();
  const ListItemRecord* record = Record(current);
  if (!record) return;
  std::string text = record->text.substr(0, kCopyRoom - 1);
  if (text.find('\t') != std::string::npos) {
    text = BeforeTab(text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  // The suffix is left off when the text already contains it anywhere.
  if (!copySuffix_.empty() && text.find(copySuffix_) == std::string::npos) text += copySuffix_;
  // EM_REPLACESEL replaces the field's selection, or inserts at its caret, and TRUE lets the user
  // undo it.
  SendDlgItemMessageA(parent_, editFieldId_, EM_REPLACESEL, TRUE, LPARAM(text.c_str()));
}

// Takes a bitmap's size into the list's common measures and, if there is a record, into that too.
// The widest bitmap sets the picture column for all rows. One 16 high counts as 18, and with a
// text height of 13 the rows become 18 high.
void OwnerDrawList::MeasureBitmap(HBITMAP bitmap, ListItemRecord* record) {
  BITMAP info{};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return;
  if (record) {
    record->bitmapWidth = info.bmWidth;
    record->bitmapHeight = info.bmHeight;
  }
  widestBitmap_ = std::max<int>(widestBitmap_, info.bmWidth);
  if (info.bmHeight + 2 > tallestBitmap_) {
    tallestBitmap_ = info.bmHeight + 2;
    itemHeight_ = std::max(textHeight_, tallestBitmap_);
    ApplyItemHeight();
  }
}

LRESULT OwnerDrawList::SetItemElement(int index, int element, LPARAM value) {
  // The edit field and the copy suffix belong to the whole control, so they are dealt with before
  // the record is looked up, and the index does not matter.
  if (element == kEditField) {
    editFieldId_ = int(value);
    return 1;
  }
  if (element == kCopySuffix) {
    copySuffix_ =
        std::string{reinterpret_cast<const char*>(value) ? reinterpret_cast<const char*>(value) : ""}.substr(0, 2);
    return 1;
  }
  if (element == kSwatch || element == kShadow) {
    // The first swatch colour in the control's life makes room for the swatches, whatever came before it.
    if (!swatchSet_ && element == kSwatch) {
      swatchSet_ = true;
      // The height holds the swatch and its shadow: 12 + 6 + 2 = 20 on a wide screen, 10 + 5 + 2 =
      // 17 on a narrow one.
      itemHeight_ = swatchHeight_ + shadowX_ + 2;
      ApplyItemHeight();
    }
    // One swatch or shadow colour turns the swatch column on for all rows. This comes before the
    // index check, so it takes effect even when the index has no record.
    swatchesOn_ = true;
  }
  ListItemRecord* record = Record(index);
  if (!record) return -1;
  switch (element) {
    case kUserData:
      record->userData = value;
      break;
    case kBitmap:
      record->bitmap = HBITMAP(value);
      MeasureBitmap(record->bitmap, record);
      break;
    case kMask:
      record->mask = HBITMAP(value);
      MeasureBitmap(record->mask, record);
      break;
    case kSwatch:
      // The mask keeps the number within the palette, provided that kPaletteSize is a power of
      // two. DrawSwatches uses it as an array index without a further check.
      record->swatch = int(value) & (kPaletteSize - 1);
      break;
    case kShadow:
      record->shadow = int(value) & (kPaletteSize - 1);
      break;
    case kIndent:
      record->indent = int(value);
      break;
    case kGapAfter:
      record->gapAfter = int(value);
      break;
    case kGapBefore:
      record->gapBefore = int(value);
      break;
    case kLevel:
      record->level = int(value);
      break;
    case kValue1:
    case kValue2:
    case kValue3:
      // The three value elements must be consecutive numbers, since the difference from kValue1 is
      // the array index.
      record->values[element - kValue1] = value;
      break;
    default:
      return -1;
  }
  return 1;
}

// The counterpart of SetItemElement: the two control-wide elements ignore the index, and the rest
// need a record.
LRESULT OwnerDrawList::GetItemElement(int index, int element) const {
  if (element == kEditField) return editFieldId_;
  // The pointer leads into the control's own string, so it holds until the suffix is next set or
  // the control goes.
  if (element == kCopySuffix) return LRESULT(copySuffix_.c_str());
  const ListItemRecord* record = Record(index);
  if (!record) return -1;
  switch (element) {
    case kUserData:
      return record->userData;
    case kBitmap:
      return LRESULT(record->bitmap);
    case kMask:
      return LRESULT(record->mask);
    case kSwatch:
      return record->swatch;
    case kShadow:
      return record->shadow;
    case kIndent:
      return record->indent;
    case kGapAfter:
      return record->gapAfter;
    case kGapBefore:
      return record->gapBefore;
    case kLevel:
      return record->level;
    case kValue1:
    case kValue2:
    case kValue3:
      return record->values[element - kValue1];
    default:
      return -1;
  }
}

void OwnerDrawList::ApplyItemHeight() {
  if (itemHeight_ <= 0) return;
  // The rows have one fixed height, so setting it for entry 0 sets it for all.
  CallBase(Message(kSetHeight), 0, itemHeight_);
  // Drop-down combos keep their window size; the rounding below is for controls whose list is part
  // of the window.
  if (IsCombo() && !simpleCombo_) return;
  RECT rect;
  GetWindowRect(window_, &rect);
  const int height = rect.bottom - rect.top;
  // The window shrinks to whole rows but keeps at least one: with rows of 18, a height of 100
  // becomes 90 and a height of 10 becomes 18.
  const int whole = std::max(itemHeight_, height / itemHeight_ * itemHeight_);
  if (whole != height) {
    SetWindowPos(window_, nullptr, 0, 0, rect.right - rect.left, whole, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The room before the text. Without bitmaps it is 2 pixels; otherwise each gap counts at least 1,
// so a widest bitmap of 16 with indent 8 and no gaps set gives 1 + 8 + 16 + 1 = 26.
int OwnerDrawList::BitmapColumn(const ListItemRecord* record) const {
  if (widestBitmap_ == 0) return 2;
  const int before = record ? std::max(record->gapBefore, 1) : 1;
  const int after = record ? std::max(record->gapAfter, 1) : 1;
  return before + (record ? record->indent : 0) + widestBitmap_ + after;
}

void OwnerDrawList::DrawItem(const DRAWITEMSTRUCT& draw) {
  const HDC dc = draw.hDC;
  const ListItemRecord* record = int(draw.itemID) < 0 ? nullptr : Record(int(draw.itemID));
  // An item number of -1 is how the system asks for the focus mark of an empty list, so there is
  // no row to draw.
  if (int(draw.itemID) < 0) {
    RECT item = draw.rcItem;
    // The rectangle is drawn by inversion: a change of focus draws it again, which takes it away.
    if (draw.itemAction == ODA_FOCUS || (draw.itemState & ODS_FOCUS)) DrawFocusRect(dc, &item);
    return;
  }
  // When just the focus changes, the rectangle alone is inverted and the row's picture stays.
  if (draw.itemAction == ODA_FOCUS) {
    const RECT focus = FocusRect(draw, record);
    DrawFocusRect(dc, &focus);
    return;
  }
  // The steps below change colours, font and background mode; SaveDC and RestoreDC undo all of it
  // together.
  const int saved = SaveDC(dc);
  DrawBackground(draw, record);
  if (record) {
    DrawBitmap(draw, *record);
    int column = draw.rcItem.left + BitmapColumn(record);
    if (swatchesOn_) column = DrawSwatches(draw, *record, column);
    if (!record->bitmap && !record->mask) column += record->indent;
    DrawItemText(draw, *record, column);
  }
  RestoreDC(dc, saved);
  // The focus rectangle comes after RestoreDC and on top of the finished row. It is drawn by
  // inversion, so it must cover just the same pixels as the one a later focus change draws.
  if (draw.itemState & ODS_FOCUS) {
    const RECT focus = FocusRect(draw, record);
    DrawFocusRect(dc, &focus);
  }
}

void OwnerDrawList::DrawBackground(const DRAWITEMSTRUCT& draw, const ListItemRecord*) {
  const GdiObjects& o = SharedObjects();
  HBRUSH background = o.windowBrush ? o.windowBrush : GetSysColorBrush(COLOR_WINDOW);
  // The selection colour comes before the disabled one, so a selected row in a disabled combo
  // still shows as selected.
  if (draw.itemState & ODS_SELECTED) {
    background = o.highlightBrush ? o.highlightBrush : GetSysColorBrush(COLOR_HIGHLIGHT);
  } else if ((draw.itemState & ODS_DISABLED) && IsCombo() && q7::MiscIsNewLook()) {
    background = o.faceBrush ? o.faceBrush : GetSysColorBrush(COLOR_BTNFACE);
  }
  RECT fill = draw.rcItem;
  InflateRect(&fill, 1, 1);
  FillRect(draw.hDC, &fill, background);
}

// DrawItem uses this rectangle both to draw the focus mark and to take it away, so it must not
// change between the two calls.
RECT OwnerDrawList::FocusRect(const DRAWITEMSTRUCT& draw, const ListItemRecord*) const { return draw.rcItem; }

// The mask is laid down with AND and the picture over it with OR; a picture without mask is copied outright.
void OwnerDrawList::DrawBitmap(const DRAWITEMSTRUCT& draw, const ListItemRecord& record) {
  // The record holds one size for both handles, taken from whichever was set last, so a picture
  // and its mask need the same size.
  if (!widestBitmap_ || (!record.bitmap && !record.mask)) return;
  // The memory DC is made at the first picture and kept for later rows; the destructor deletes it.
  if (!memoryDc_) memoryDc_ = CreateCompatibleDC(draw.hDC);
  const RECT& item = draw.rcItem;
  const int cellLeft = item.left + std::max(record.gapBefore, 1) + record.indent;
  // A smaller bitmap is centred in the common column: 16 wide in a column of 32 starts 8 pixels
  // further right.
  const int x = cellLeft + (widestBitmap_ - record.bitmapWidth) / 2;
  const int y = item.top + (item.bottom - item.top - record.bitmapHeight) / 2;
  const HGDIOBJ before = SelectObject(memoryDc_, record.mask ? record.mask : record.bitmap);
  if (record.mask) {
    // White parts of the mask keep the background and black parts clear it. The picture must be
    // black outside its shape, so that the OR adds nothing there.
    BitBlt(draw.hDC, x, y, record.bitmapWidth, record.bitmapHeight, memoryDc_, 0, 0, SRCAND);
    if (record.bitmap) {
      SelectObject(memoryDc_, record.bitmap);
      BitBlt(draw.hDC, x, y, record.bitmapWidth, record.bitmapHeight, memoryDc_, 0, 0, SRCPAINT);
    }
  } else {
    BitBlt(draw.hDC, x, y, record.bitmapWidth, record.bitmapHeight, memoryDc_, 0, 0, SRCCOPY);
  }
  // Without this the record's bitmap would stay selected in the kept DC, and a selected bitmap
  // cannot be deleted.
  SelectObject(memoryDc_, before);
}

int OwnerDrawList::DrawSwatches(const DRAWITEMSTRUCT& draw, const ListItemRecord& record, int column) {
  const GdiObjects& o = SharedObjects();
  RECT swatch{column + swatchMargin_, draw.rcItem.top + 1, column + swatchMargin_ + swatchWidth_,
              draw.rcItem.top + 1 + swatchHeight_};
  RECT shade = swatch;
  OffsetRect(&shade, shadowX_, shadowY_);
  // The shadow is filled first because the swatch overlaps it.
  if (o.paletteBrushes[record.shadow]) FillRect(draw.hDC, &shade, o.paletteBrushes[record.shadow]);
  if (o.paletteBrushes[record.swatch]) FillRect(draw.hDC, &swatch, o.paletteBrushes[record.swatch]);
  // The text starts after the swatch, both margins and the shadow: 18 + 6 + 6 = 30 on a wide
  // screen. ItemWidth adds up the same sum, so the two must change together.
  return column + swatchWidth_ + 2 * swatchMargin_ + shadowX_;
}

void OwnerDrawList::DrawItemText(const DRAWITEMSTRUCT& draw, const ListItemRecord& record, int column) {
  const HDC dc = draw.hDC;
  const RECT& item = draw.rcItem;
  const bool selected = draw.itemState & ODS_SELECTED;
  const bool disabled = draw.itemState & ODS_DISABLED;
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT), back = GetSysColor(COLOR_WINDOW);
  if (selected) {
    text = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_HIGHLIGHTTEXT);
    back = GetSysColor(COLOR_HIGHLIGHT);
  } else if (disabled && IsCombo() && q7::MiscIsNewLook()) {
    text = GetSysColor(COLOR_GRAYTEXT);
    back = GetSysColor(COLOR_BTNFACE);
  } else if (disabled && !(IsCombo() && q7::MiscPlatformKind() == 0)) {
    text = GetSysColor(COLOR_GRAYTEXT);
  }
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  SetBkMode(dc, TRANSPARENT);
  const HGDIOBJ font = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  std::string line = record.text;
  // Only the part up to the first line feed is drawn, since a row shows a single line.
  if (const char* feed = FindChar(line.c_str(), '\n')) line.resize(size_t(feed - line.c_str()));
  const size_t tab = line.find('\t');
  RECT first{column, item.top, item.right, item.bottom};
  // Without a tab, npos is larger than the length, so min picks the whole line.
  DrawTextA(dc, line.c_str(), int(std::min(tab, line.size())), &first, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (tab != std::string::npos) {
    // All second columns line up, since the offset comes from the widest first part: with column 2
    // and a widest part of 60 the text begins at 70.
    RECT second{column + widestTab_ + kSecondColumnGap, item.top, item.right, item.bottom};
    DrawTextA(dc, line.c_str() + tab + 1, -1, &second, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  const GdiObjects& o = SharedObjects();
  // The row that DragNotify marked as drop target gets a frame round its text; textOffset_ keeps
  // the frame to the height of the text.
  if (int(draw.itemID) == dropTarget_ && o.frameBrush) {
    RECT frame{column, item.top + textOffset_, column + ItemWidth(int(draw.itemID)), item.bottom - textOffset_};
    FrameRect(dc, &frame, o.frameBrush);
  }
  SelectObject(dc, font);
}

int OwnerDrawList::ItemWidth(int index) const {
  const ListItemRecord* record = Record(index);
  if (!record) return 1;
  int width = swatchesOn_ ? swatchWidth_ + 2 * swatchMargin_ + shadowX_ : BitmapColumn(record);
  const HDC dc = GetDC(window_);
  // PaintReticle picks its font by the same rule, so the overlay is as wide as the text it will
  // show.
  const HFONT font = normalFont_ && SharedObjects().normalFont ? SharedObjects().normalFont : font_;
  const HGDIOBJ before = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
  const size_t tab = record->text.find('\t');
  // For a text with a tab the part after it is measured, and the first column counts with its
  // common width. Without bitmaps, a second part of 40 and a widest first part of 60 give 2 + 40 +
  // 2 + 60 + 8 = 112.
  const std::string part = tab == std::string::npos ? record->text : record->text.substr(tab + 1);
  RECT measure{0, 0, 0, 0};
  DrawTextA(dc, part.c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, before);
  ReleaseDC(window_, dc);
  width += measure.right + 2;
  if (tab != std::string::npos) width += widestTab_ + kSecondColumnGap;
  return width;
}

void OwnerDrawList::MeasureItem(MEASUREITEMSTRUCT& measure) {
  if (id_ == kCombo596) {
    measure.itemHeight = GetSystemMetrics(SM_CXSCREEN) > 800 ? 20 : 17;
    return;
  }
  // The standard height wins when there is one; the control's own measures are used when it is 0,
  // and the result is at least 1.
  const int height = StandardItemHeight() ? StandardItemHeight() : std::max(itemHeight_, textHeight_ + 2);
  measure.itemHeight = UINT(std::max(height, 1));
}

// Takes a point in the parent's client coordinates and returns the row there, or -1 outside the
// list or below the last row. With top row 10, height 18 and y at 40 it is row 12.
int OwnerDrawList::ItemAt(POINT point) const {
  if (parent_) MapWindowPoints(parent_, window_, &point, 1);
  RECT client;
  GetClientRect(window_, &client);
  if (!PtInRect(&client, point) || itemHeight_ <= 0) return -1;
  const int top = int(CallBase(IsCombo() ? CB_GETTOPINDEX : LB_GETTOPINDEX, 0, 0));
  const int index = top + point.y / itemHeight_;
  return index < count_ ? index : -1;
}

LRESULT OwnerDrawList::DragNotify(LPARAM x, LPARAM y, LPARAM flag) {
  if (IsCombo()) return 0;
  // A flag of 0 ends the marking, because item -1 stands for no target.
  const int item = flag ? ItemAt(POINT{LONG(x), LONG(y)}) : -1;
  if (item == dropTarget_) return 0;
  RECT rect;
  // The old and the new target are both invalidated, one to lose its frame and the other to gain
  // it.
  for (int index : {dropTarget_, item}) {
    if (index >= 0 && CallBase(LB_GETITEMRECT, WPARAM(index), LPARAM(&rect)) != LB_ERR) {
      InvalidateRect(window_, &rect, TRUE);
    }
  }
  // The new target must be stored before UpdateWindow, since the paint it causes reads
  // dropTarget_.
  dropTarget_ = item;
  UpdateWindow(window_);
  return 1;
}

// Sees messages ahead of the system's procedure. True means that result is the answer; false lets
// the system handle the message, even if something was done here first.
bool OwnerDrawList::Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const bool combo = IsCombo();
  switch (message) {
    case LB_ADDSTRING:
    case CB_ADDSTRING: {
      HideReticle();
      const char* text = reinterpret_cast<const char*>(lParam);
      // In a sorted mode the entry's place comes from SortedPosition, because the system's insert
      // message does not sort.
      result = Insert(sortMode_ != kUnsorted ? SortedPosition(text ? text : "") : count_, text);
      return true;
    }
    case LB_INSERTSTRING:
    case CB_INSERTSTRING:
      HideReticle();
      // An explicit insertion keeps the position the caller gave, even in a sorted list, and a
      // negative one appends.
      result = Insert(int(wParam) < 0 ? count_ : int(wParam), reinterpret_cast<const char*>(lParam));
      return true;
    case LB_DELETESTRING:
    case CB_DELETESTRING:
      HideReticle();
      // As with the system's own message, success returns how many entries are left.
      result = DeleteItem(int(wParam)) ? count_ : LB_ERR;
      return true;
    case LB_RESETCONTENT:
    case CB_RESETCONTENT:
      // The records are freed while the system still has its entries, which hold the only pointers
      // to them.
      Reset();
      result = CallBase(message, wParam, lParam);
      return true;
    case LB_GETTEXT:
    case CB_GETLBTEXT: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      const ListItemRecord* record = Record(int(wParam));
      // The buffer is emptied first, so that the caller has a valid empty string when the entry
      // does not exist.
      if (buffer) buffer[0] = 0;
      if (!record) {
        result = LB_ERR;
        return true;
      }
      // The caller's buffer is as long as the text length query said.
      if (buffer) std::memcpy(buffer, record->text.c_str(), record->text.size() + 1);
      result = LRESULT(record->text.size());
      return true;
    }
    case LB_GETTEXTLEN:
    case CB_GETLBTEXTLEN: {
      const ListItemRecord* record = Record(int(wParam));
      result = record ? LRESULT(record->text.size()) : LB_ERR;
      return true;
    }
    case LB_GETITEMDATA:
    case CB_GETITEMDATA: {
      const ListItemRecord* record = Record(int(wParam));
      result = record ? record->userData : LB_ERR;
      return true;
    }
    case LB_SETITEMDATA:
    case CB_SETITEMDATA: {
      ListItemRecord* record = Record(int(wParam));
      // The value goes into the record. Passed on to the system it would overwrite the pointer to
      // the record.
      if (record) record->userData = lParam;
      result = record ? 1 : LB_ERR;
      return true;
    }
    case LB_FINDSTRING:
    case CB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case CB_FINDSTRINGEXACT:
      result = FindString(int(wParam), reinterpret_cast<const char*>(lParam),
                          message == LB_FINDSTRINGEXACT || message == CB_FINDSTRINGEXACT);
      return true;
    case CB_GETTOPINDEX:
      if (count_ == 0) {
        result = 0;
        return true;
      }
      return false;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      if (!combo) return false;
      result = KeyLetterSearch(char(LOWORD(wParam)));
      return true;
    case WM_MEASUREITEM:
      if (!combo) return false;
      result = CallBase(message, wParam, lParam);
      return true;
    case WM_COMPAREITEM: {
      const auto* compare = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
      const ListItemRecord* second = FromData(LRESULT(compare->itemData2));
      std::string firstText;
      if (int(compare->itemID1) != -1) {
        const ListItemRecord* first = FromData(LRESULT(compare->itemData1));
        // An entry with no record yet compares as an empty text.
        firstText = first ? first->text : "";
      } else if (combo && (GetWindowLongPtrA(window_, GWL_STYLE) & CBS_DROPDOWN)) {
        // A text not yet in the list: in a drop-down combo what the user typed, else the caller's.
        char typed[kWindowTextRoom + 1] = {};
        GetWindowTextA(window_, typed, sizeof typed);
        firstText = typed;
      } else {
        // Its item data is the text itself, not a record.
        const auto* given = reinterpret_cast<const char*>(compare->itemData1);
        firstText = given ? given : "";
      }
      result = CompareItems(firstText, second ? second->text : "");
      return true;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      result = OnRightButton(message, wParam, lParam);
      return true;
    case WM_CAPTURECHANGED:
      // Another window took the pointer, so the list no longer learns where it goes: the overlay would be stale.
      if (HWND(lParam) != window_ && reticle_ && IsWindowVisible(reticle_) && !buttonHeld_) {
        HideReticle();
        hotItem_ = -1;
        // This matches no point inside the list, so the next mouse move is tracked in full even if
        // the pointer stands where it was.
        lastPointer_ = POINT{-1, -1};
      }
      return false;
  }
  return false;
}

// Handles what the system sends to the parent on this control's behalf, as far as the parent
// passes it on.
LRESULT OwnerDrawList::ParentMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM:
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return 1;
    case WM_MEASUREITEM:
      MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      return 1;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // The default procedure answers -1, which tells the list box to treat the key in its usual
      // way.
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_COMPAREITEM: {
      LRESULT result = 0;
      // The returned flag can be ignored, as Intercept answers this message on every path.
      Intercept(message, wParam, lParam, result);
      return result;
    }
    case WM_COMMAND:
      // A selection made with the keyboard moves the overlay with it.
      if (HIWORD(wParam) == LBN_SELCHANGE && HotTracking()) {
        hotItem_ = CurrentItem();
        ShowReticle();
      }
      return ControlObject::ParentMessage(window, message, wParam, lParam);
    default:
      return ControlObject::ParentMessage(window, message, wParam, lParam);
  }
}

void OwnerDrawList::SetElement(int kind, LPARAM value) {
  switch (kind) {
    case kKeyLetterPosition:
      // Insert works out the key letter, so a new position affects entries added afterwards and
      // leaves the present ones alone.
      keyLetterPosition_ = int(value);
      return;
    case kSortMode:
      // The entries already in the list are not put in a new order. Since SortedPosition relies on
      // that order, the mode should be chosen while the list is empty.
      sortMode_ = int(value);
      return;
    case kExtraSize:
      // A negative size counts as 0. Entries already inserted keep the extra room they have.
      extraSize_ = size_t(std::max<LPARAM>(value, 0));
      return;
    default:
      ControlObject::SetElement(kind, value);
  }
}

void OwnerDrawList::OnCreate(const CREATESTRUCTA& creation) {
  if (!itemHeight_) itemHeight_ = StandardItemHeight();
  ControlObject::OnCreate(creation);
  normalFont_ = q7::GetNumber(q7::GetSettings(Session()), UINT(q7::Setting::UserLanguage)) == kJapanese;
}

// The edit field is a child that the combo makes during its own creation, so it can be looked for
// only now. The check of edit_ keeps it from being hooked twice, which would make EditProcedure
// its own predecessor and call itself without end.
void OwnerDrawList::AfterCreate() {
  if (!IsCombo() || !hasEditField_ || edit_) return;
  edit_ = ChildWindowFromPoint(window_, POINT{3, 3});
  // ChildWindowFromPoint returns the combo itself when there is no child at the point.
  if (!edit_ || edit_ == window_) {
    edit_ = nullptr;
    return;
  }
  editProcedure_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit_, GWLP_WNDPROC));
  // The property must be there before the procedure changes: EditProcedure looks the earlier one
  // up in it and would otherwise fall back to DefWindowProcA.
  SetPropA(edit_, kEditProcedureProperty, reinterpret_cast<HANDLE>(editProcedure_));
  SetWindowLongPtrA(edit_, GWLP_WNDPROC, LONG_PTR(EditProcedure));
}

void OwnerDrawList::DrawFrame3d() {
  if (!parent_) return;
  RECT frame;
  GetWindowRect(edit_ && !q7::MiscIsNewLook() ? edit_ : window_, &frame);
  // A null source window means screen coordinates, and the rectangle is converted as its two
  // corner points.
  MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&frame), 2);
  InflateRect(&frame, 1, 1);
  // The frame lies outside the control, so it is drawn on the parent's DC.
  const HDC dc = GetDC(parent_);
  DrawListFrame(dc, frame);
  ReleaseDC(parent_, dc);
}

// The sunken frame, two pixels wide, outside the rectangle: the outer top and left lines in the dark-shadow pen, the
// inner ones in the shadow pen, the bottom and right lines in the highlight pen, and for a combo box an inner
// bottom-right line in the light pen.
void OwnerDrawList::DrawListFrame(HDC dc, const RECT& r) const {
  const GdiObjects& o = SharedObjects();
  // LineTo leaves out its end point, which is why the end coordinates go one pixel beyond the last
  // one drawn.
  const auto line = [dc](int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
  };
  const HGDIOBJ before = SelectObject(dc, o.framePen);
  line(r.left - 2, r.bottom, r.left - 2, r.top - 2);
  line(r.left - 2, r.top - 2, r.right + 1, r.top - 2);
  SelectObject(dc, o.shadowPen);
  line(r.left - 1, r.bottom - 1, r.left - 1, r.top - 1);
  line(r.left - 1, r.top - 1, r.right, r.top - 1);
  SelectObject(dc, o.lightPen);
  line(r.left - 2, r.bottom + 1, r.right + 1, r.bottom + 1);
  line(r.right + 1, r.bottom + 1, r.right + 1, r.top - 3);
  if (IsCombo()) {
    SelectObject(dc, o.facePen);
    line(r.left - 1, r.bottom, r.right, r.bottom);
    line(r.right, r.bottom, r.right, r.top - 2);
  }
  SelectObject(dc, before);
}

// The rows paint themselves and the background is never erased, so the room below the last row is filled here.
void OwnerDrawList::FillBelowItems() {
  RECT client;
  GetClientRect(window_, &client);
  const int top = std::max(0, int(CallBase(LB_GETTOPINDEX, 0, 0)));
  const int shown = std::max(0, count_ - top);
  // Rows from the top one down are left out: 5 entries with top row 2 and height 18 leave 3 rows,
  // so the filling starts at 54.
  if (itemHeight_ > 0) client.top = std::min<LONG>(client.bottom, LONG(shown) * itemHeight_);
  // The rows reach the bottom, so there is nothing to fill.
  if (client.top >= client.bottom) return;
  const GdiObjects& o = SharedObjects();
  const HDC dc = GetDC(window_);
  FillRect(dc, &client, o.windowBrush ? o.windowBrush : GetSysColorBrush(COLOR_WINDOW));
  ReleaseDC(window_, dc);
}

LRESULT OwnerDrawList::OnPaint(UINT message, WPARAM wParam, LPARAM lParam) {
  if (StyleFlag(kNoFrame)) {
    if (!IsCombo()) FillBelowItems();
    return CallBase(message, wParam, lParam);
  }
  if (!IsCombo()) {
    DrawFrame3d();
    FillBelowItems();
    return CallBase(message, wParam, lParam);
  }
  // A combo paints itself first and gets its frame afterwards, so the system's own border does not
  // cover it.
  const LRESULT result = CallBase(message, wParam, lParam);
  if (!q7::MiscIsNewLook() && !(simpleCombo_ && hasEditField_)) DrawFrame3d();
  return result;
}

LRESULT OwnerDrawList::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = ControlObject::OnLButtonDown(message, wParam, lParam);
  if (reticle_) {
    ResetHotTracking();
    SetFocus(window_);
  }
  return result;
}

LRESULT OwnerDrawList::OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam) {
  // The copy is made before the base class handles the release, while the current entry is still
  // the one the press selected.
  if (StyleFlag(kCopyStyle) && editFieldId_) CopyToEditField();
  const LRESULT result = ControlObject::OnLButtonUp(message, wParam, lParam);
  ResetHotTracking();
  // The tracking state has just been reset, so this call looks at the pointer afresh and shows the
  // overlay again without waiting for a real move.
  OnMouseMove(lParam);
  return result;
}

void OwnerDrawList::CancelMode() {
  ControlObject::CancelMode();
  HideReticle();
  hotItem_ = -1;
}

bool OwnerDrawList::OnMouseMove(LPARAM position) {
  // While a button is held the overlay does not follow the pointer.
  if (HotTracking() && !buttonHeld_) TrackHotItem(position);
  return ControlObject::OnMouseMove(position);
}

bool OwnerDrawList::HotTracking() const { return StyleFlag(kHotTrack); }

// The rows as the system lays them out, which is the item height once the parent has passed the measuring on.
int OwnerDrawList::RowHeight() const {
  // The system's height is asked for list boxes; a combo, or a failed answer, gives itemHeight_.
  const LRESULT system = IsCombo() ? LB_ERR : CallBase(LB_GETITEMHEIGHT, 0, 0);
  return system > 0 ? int(system) : itemHeight_;
}

// Takes y in the list's own client coordinates, unlike ItemAt. With top row 3, height 18 and y at
// 40 it gives row 5; above the list or below the last row it gives -1.
int OwnerDrawList::RowAt(int y) const {
  const int height = RowHeight();
  if (height <= 0 || y < 0) return -1;
  const int top = int(CallBase(IsCombo() ? CB_GETTOPINDEX : LB_GETTOPINDEX, 0, 0));
  const int row = top + y / height;
  return row < count_ ? row : -1;
}

void OwnerDrawList::NotifyHot(int code, LPARAM value) {
  // The parent gets WM_COMMAND, but lParam carries the row, or -1 for none; with
  // kRightReleaseNotify it is the list's window.
  if (parent_) SendMessageA(parent_, WM_COMMAND, MAKEWPARAM(id_, code), value);
}

bool OwnerDrawList::PointerOverReticle(POINT point) const {
  if (!reticle_ || !IsWindowVisible(reticle_)) return false;
  RECT area;
  GetWindowRect(reticle_, &area);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&area), 2);
  return PtInRect(&area, point) != FALSE;
}

void OwnerDrawList::TrackHotItem(LPARAM position) {
  const POINT point{short(LOWORD(position)), short(HIWORD(position))};
  // The system also sends mouse moves when a window appears or vanishes under a resting pointer.
  // Without this check, showing the overlay could set off the tracking again by itself.
  if (point.x == lastPointer_.x && point.y == lastPointer_.y) return;
  lastPointer_ = point;
  RECT client;
  GetClientRect(window_, &client);
  // Positions outside the list arrive here because the capture is held while the overlay shows.
  // They end the tracking, as does another window becoming active.
  if (!PtInRect(&client, point) || !parent_ || GetActiveWindow() != parent_) {
    HideReticle();
    if (hotItem_ != -1) {
      hotItem_ = -1;
      NotifyHot(kHotItemNotify, -1);
    }
    return;
  }
  // An overlay shown for a keyboard selection holds the pointer once it comes over the list.
  if (reticle_ && IsWindowVisible(reticle_) && GetCapture() != window_) SetCapture(window_);
  const int item = RowAt(point.y);
  // On the same row the overlay stays as it is. What can still change is whether the pointer is
  // over it, as the overlay may be narrower than the row.
  if (item == hotItem_) {
    if (!reticle_) return;
    if (PointerOverReticle(point)) {
      NotifyHot(kHotItemNotify, item);
    } else {
      HideTip();
      NotifyHot(kHotItemNotify, -1);
    }
    return;
  }
  // ShowReticle takes the row from hotItem_, so this has to come first.
  hotItem_ = item;
  ShowReticle();
  NotifyHot(kHotItemNotify, PointerOverReticle(point) ? item : -1);
}

// Forgets the row and the last position as well as the overlay, so that the next mouse move starts
// from nothing.
void OwnerDrawList::ResetHotTracking() {
  HideReticle();
  hotItem_ = -1;
  lastPointer_ = POINT{-1, -1};
  lastMouse_ = -1;
}

void OwnerDrawList::ShowReticle() {
  // Hiding the old overlay first lets the parent repaint what it covered and gives back the
  // capture before the new place is worked out.
  HideReticle();
  const int height = RowHeight();
  if (count_ == 0 || hotItem_ < 0 || height <= 0) return;
  RECT client;
  GetClientRect(window_, &client);
  const int top = int(CallBase(IsCombo() ? CB_GETTOPINDEX : LB_GETTOPINDEX, 0, 0));
  // The width is that of the text and not of the list, so the overlay can reach beyond the list's
  // edge and show a text that is cut off there.
  RECT area{client.left, (hotItem_ - top) * height, ItemWidth(hotItem_), 0};
  area.bottom = area.top + height;
  area = ReticleArea(hotItem_, area);
  if (const int scrolled = GetScrollPos(window_, SB_HORZ)) {
    const int extent = int(CallBase(LB_GETHORIZONTALEXTENT, 0, 0));
    // In the old look the scroll position is taken as a percentage of the hidden width: with an
    // extent of 400, a client width of 200 and position 30, the shift is 30 * 200 / 100 = 60. In
    // the new look it is the shift itself.
    area.left -= q7::MiscIsNewLook() ? scrolled : scrolled * (extent + client.left - client.right) / 100;
  }
  // A row scrolled out above the list gets no overlay; one cut off at the bottom is limited to the
  // client area.
  if (area.top < 0) return;
  if (area.bottom > client.bottom) {
    area.bottom = client.bottom;
    area.right = std::min(area.right, client.right);
  }
  if (area.bottom <= area.top || area.right <= area.left) return;
  // The overlay is a popup window and so is placed in screen coordinates.
  MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&area), 2);
  // A list that begins left of the screen: an overlay at the screen's edge starts where the list does.
  RECT list;
  GetWindowRect(window_, &list);
  if (area.left == 0 && list.left < 0) area.left = list.left;
  if (!reticle_) {
    // The window is made once and then hidden and moved; the destructor destroys it. It gets this
    // object as creation data.
    reticle_ =
        CreateWindowExA(WS_EX_NOPARENTNOTIFY, "Q7reticle32", "", WS_POPUP, area.left, area.top, area.right - area.left,
                        area.bottom - area.top, window_, nullptr, LibraryInstance(), this);
    if (!reticle_) return;
  }
  // SWP_NOACTIVATE leaves the parent active, which TrackHotItem requires for the overlay to stay.
  SetWindowPos(reticle_, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(reticle_, nullptr, FALSE);
  UpdateWindow(reticle_);
  // Only a pointer over the list is held, so that a click elsewhere after a keyboard selection is not taken.
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(window_, &cursor);
  if (PtInRect(&client, cursor)) SetCapture(window_);
}

void OwnerDrawList::HideReticle() {
  // A hidden or missing overlay ends the call at once, so callers need not check before hiding.
  if (!reticle_ || !IsWindowVisible(reticle_)) return;
  RECT area;
  GetWindowRect(reticle_, &area);
  // The parent is told with 0 before the overlay vanishes and with 1 after it, so the two messages
  // must stay on either side of ShowWindow.
  if (parent_) SendMessageA(parent_, kReticleHiding, 0, 0);
  ShowWindow(reticle_, SW_HIDE);
  if (parent_) {
    SendMessageA(parent_, kReticleHiding, 1, 0);
    // The overlay may stand out of the list on either side; what it covered there is the parent's to paint.
    RECT list;
    GetClientRect(window_, &list);
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&list), 2);
    // With a list from 100 to 200 and an overlay from 100 to 260, the right strip is 200 to 260,
    // while the left one is empty and skipped.
    const RECT sides[] = {{list.right, area.top, area.right, area.bottom},
                          {std::max<LONG>(area.left, 0), area.top, list.left, area.bottom}};
    for (RECT side : sides) {
      if (side.right <= side.left) continue;
      MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&side), 2);
      InvalidateRect(parent_, &side, TRUE);
    }
    UpdateWindow(parent_);
  }
  // The capture is given back unless a drag or another press needs it, and only if this list holds
  // it.
  if (!dragging_ && !captured_ && GetCapture() == window_) ReleaseCapture();
  HideTip();
}

// Paints the overlay by describing the hot row as the system would and handing it to DrawItem, so
// it looks like the row beneath it.
void OwnerDrawList::PaintReticle(HWND reticle) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(reticle, &paint);
  RECT area;
  GetClientRect(reticle, &area);
  const ListItemRecord* record = Record(hotItem_);
  if (record) {
    // LB_GETSEL returns a positive number for a selected row and -1 on error, so an error counts
    // as not selected.
    const bool selected = IsCombo() ? CallBase(CB_GETCURSEL, 0, 0) == hotItem_ : CallBase(LB_GETSEL, hotItem_, 0) > 0;
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_LISTBOX;
    draw.CtlID = UINT(id_);
    draw.itemID = UINT(hotItem_);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = selected ? ODS_SELECTED : 0;
    draw.hwndItem = window_;
    draw.hDC = dc;
    draw.rcItem = area;
    draw.itemData = ULONG_PTR(record);
    const HFONT normal = SharedObjects().normalFont;
    const HFONT font = normalFont_ && normal ? normal : font_;
    const HGDIOBJ before = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
    // The flag is set just for this call, so that drawing code can tell the overlay from a row of
    // the list.
    overlayPainting_ = true;
    DrawItem(draw);
    overlayPainting_ = false;
    SelectObject(dc, before);
  }
  const HBRUSH frame = SharedObjects().frameBrush;
  // The frame goes on last, over the edge of the row, and is drawn even when the hot row has no
  // record.
  FrameRect(dc, &area, frame ? frame : HBRUSH(GetStockObject(BLACK_BRUSH)));
  EndPaint(reticle, &paint);
}

LRESULT OwnerDrawList::OnRightButton(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!HotTracking()) {
    // The held mark keeps tips away while the button is down.
    buttonHeld_ = message == WM_RBUTTONDOWN;
    return CallBase(message, wParam, lParam);
  }
  if (message == WM_RBUTTONUP) {
    // The parent hears of the release while the hot row is still set; the reset follows.
    NotifyHot(kRightReleaseNotify, LPARAM(window_));
    ResetHotTracking();
    return 0;
  }
  if (!IsCombo() && (windowStyle_ & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL))) {
    // The right press is replayed as a left click, so the system applies its own rules for several
    // rows. Shift and Control stay in the flags, and the button flag changes from right to left.
    const WPARAM keys = (wParam | MK_LBUTTON) & ~WPARAM(MK_RBUTTON);
    SendMessageA(window_, WM_LBUTTONDOWN, keys, lParam);
    SendMessageA(window_, WM_LBUTTONUP, keys, lParam);
  } else {
    const int row = RowAt(short(HIWORD(lParam)));
    // RowAt gives -1 below the last row, and setting that as the selection clears it.
    CallBase(IsCombo() ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(row), 0);
    ResetHotTracking();
  }
  // The system does not report a selection set by message, so the parent is told here.
  NotifyParent(LBN_SELCHANGE);
  return 0;
}

LRESULT OwnerDrawList::OnChar(UINT message, WPARAM wParam, LPARAM lParam) {
  const char c = char(wParam);
  // With the copy style, space and Enter copy the entry, so this test must come before the one
  // that treats a space as a double click.
  if (StyleFlag(kCopyStyle) && editFieldId_ && (c == ' ' || c == '\r')) {
    CopyToEditField();
    return 0;
  }
  if (c == ' ' && !IsCombo() && count_ > 0) {
    NotifyParent(LBN_DBLCLK);
    return 0;
  }
  if (IsCharAlphaNumericA(c) && count_ > 0) return KeyLetterSearch(c);
  // A combo drops the remaining characters, while a list box leaves them to the system.
  return IsCombo() ? 0 : CallBase(message, wParam, lParam);
}

LRESULT OwnerDrawList::OnSetFont(UINT message, WPARAM font, LPARAM redraw) {
  CallBase(message, font, redraw);
  // A null font is passed on to the system, but the measures and font_ stay as they were.
  if (!font) return 0;
  font_ = HFONT(font);
  const HDC dc = GetDC(window_);
  const HGDIOBJ before = SelectObject(dc, font_);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, before);
  ReleaseDC(window_, dc);
  textHeight_ = metrics.tmHeight;
  itemHeight_ = std::max(textHeight_, tallestBitmap_);
  // The spare height is split above and below the text: rows of 18 with a text height of 13 give
  // an offset of 2.
  textOffset_ = itemHeight_ > textHeight_ ? (itemHeight_ - textHeight_) / 2 : 0;
  ApplyItemHeight();
  return 0;
}

LRESULT OwnerDrawList::DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The records must go now, while the system's list still exists to hand back their pointers. The
  // destructor's FreeAll then finds count_ at 0 and has nothing to do.
  if (message == WM_DESTROY) Reset();
  return CallBase(message, wParam, lParam);
}

ControlObject* MakeListBox(HWND window) { return new OwnerDrawList(window, ControlType::ListBox); }
ControlObject* MakeComboBox(HWND window) { return new OwnerDrawList(window, ControlType::ComboBox); }

extern "C" {

LRESULT WINAPI itemSetElement(HWND window, int index, int element, LPARAM value) {
  auto* list = GetControl<OwnerDrawList>(window);
  return list ? list->SetItemElement(index, element, value) : -1;
}

LRESULT WINAPI itemGetElement(HWND window, int index, int element) {
  auto* list = GetControl<OwnerDrawList>(window);
  return list ? list->GetItemElement(index, element) : -1;
}

HBITMAP WINAPI itemLoadBitmap(HWND window, HMODULE module, const char* name) {
  auto* list = GetControl<OwnerDrawList>(window);
  if (!list || !name) return nullptr;
  const HBITMAP bitmap = LoadBitmapA(module, name);
  // Measured without a record, the bitmap widens the picture column and may raise the row height.
  // It is not attached to an entry until the handle is given to itemSetElement.
  list->MeasureBitmap(bitmap, nullptr);
  return bitmap;
}

int WINAPI itemGetTopIndex(HWND window) {
  auto* list = GetControl<OwnerDrawList>(window);
  return list ? int(SendMessageA(window, LB_GETTOPINDEX, 0, 0)) : -1;
}

void WINAPI itemSetTopIndex(HWND window, int index) {
  if (GetControl<OwnerDrawList>(window)) SendMessageA(window, LB_SETTOPINDEX, WPARAM(index), 0);
}

int WINAPI itemGetSelCount(HWND window) {
  // The system's answer for a single-selection list is LB_ERR, which is also -1.
  return GetControl<OwnerDrawList>(window) ? int(SendMessageA(window, LB_GETSELCOUNT, 0, 0)) : -1;
}

int WINAPI itemGetSelItems(HWND window, int maximum, int* buffer) {
  if (!GetControl<OwnerDrawList>(window) || !buffer || maximum <= 0) return -1;
  return int(SendMessageA(window, LB_GETSELITEMS, WPARAM(maximum), LPARAM(buffer)));
}

// The point is in the client coordinates of the list's parent, as ItemAt expects.
int WINAPI itemPtToItem(HWND window, POINT point) {
  auto* list = GetControl<OwnerDrawList>(window);
  return list ? list->ItemAt(point) : -1;
}

}  // extern "C"

}  // namespace q7dlg
