// "Q7ListView32": a report list whose rows the control draws itself, with columns sized in characters, text search,
// select-all and copying the selected rows as tab-separated text.
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <new>
#include <string>

#include "base/text.h"
#include "base/win/clipboard.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/control_object.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

constexpr int kCellRoom = 261 + 1;  // a cell's 261 characters and the terminator
constexpr int kCellGap = 3;
enum Alignment : int { kLeft = 0, kCentre = 1, kRight = 2 };

}  // namespace

// The system list view keeps the rows, texts and selection; this class reaches them through
// CallBase and holds little beyond the highest column index. The parent hands its measure, draw
// and notify messages to ParentMessage, and the rows are painted from there.
class ListView : public ControlObject {
 public:
  explicit ListView(HWND window) : ControlObject(window, ControlType::ListView) {
    // Before the system procedure sees the creation, so that it makes an owner-drawn report list.
    const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    SetWindowLongPtrA(window, GWL_STYLE, style | LVS_REPORT | LVS_OWNERDRAWFIXED | WS_BORDER);
  }

  // Some list views take their view from the creation record before the object could change it; a style change
  // tells them again.
  void AfterCreate() override {
    const LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
    if (CallBase(LVM_GETVIEW, 0, 0) == LV_VIEW_DETAILS) return;
    // Two writes are needed: writing the same style again would show the list view no change, so
    // the view bits are cleared first and then put back.
    SetWindowLongPtrA(window_, GWL_STYLE, style & ~LONG_PTR(LVS_TYPEMASK));
    SetWindowLongPtrA(window_, GWL_STYLE, style);
  }

  LRESULT OnEraseBackground(UINT message, WPARAM wParam, LPARAM lParam) override {
    return CallBase(message, wParam, lParam);
  }
  // The list view keeps its own texts.
  LRESULT OnSetText(UINT message, WPARAM wParam, const char* text) override {
    return CallBase(message, wParam, LPARAM(text));
  }
  LRESULT OnGetText(UINT message, WPARAM size, char* buffer) override {
    return CallBase(message, size, LPARAM(buffer));
  }

  bool InitColumn(int index, int alignment, int characters, const char* heading) {
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    // An alignment other than kCentre or kRight gives a left-aligned column.
    column.fmt = alignment == kCentre ? LVCFMT_CENTER : alignment == kRight ? LVCFMT_RIGHT : LVCFMT_LEFT;
    // The width is worked out once from the font in use now: 10 characters with an "A" 8 pixels
    // wide give 80 pixels. The font should therefore be set before the columns are made.
    column.cx = characters * CharacterWidth();
    column.pszText = const_cast<char*>(heading ? heading : "");
    column.iSubItem = index;
    if (CallBase(LVM_INSERTCOLUMNA, WPARAM(index), LPARAM(&column)) < 0) return false;
    // Draw and CopySelection walk the columns from 0 to this index, so it moves up after the
    // insertion has succeeded.
    if (index > highestColumn_) highestColumn_ = index;
    totalCharacters_ += characters;
    return true;
  }

  int AddRecord() {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    // The present row count is the index after the last row, so the record is appended. The result
    // is the new row's index, or -1 when the list view refuses it.
    item.iItem = int(CallBase(LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<char*>("");
    return int(CallBase(LVM_INSERTITEMA, 0, LPARAM(&item)));
  }

  void SetCell(const char* text, int row, int column) {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text ? text : "");
    CallBase(LVM_SETITEMTEXTA, WPARAM(row), LPARAM(&item));
  }

  // Reads into a fixed buffer, so a longer text is cut at 261 characters. That is enough for
  // drawing; copying and lvGetItemText use WholeCell.
  std::string Cell(int row, int column) {
    char text[kCellRoom] = "";
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = kCellRoom;
    CallBase(LVM_GETITEMTEXTA, WPARAM(row), LPARAM(&item));
    return text;
  }

  // The whole text of a cell, however long: the room doubles until the text leaves some over.
  std::string WholeCell(int row, int column) {
    std::string text(kCellRoom, '\0');
    for (;;) {
      LVITEMA item{};
      item.iSubItem = column;
      item.pszText = text.data();
      item.cchTextMax = int(text.size());
      const size_t copied = size_t(CallBase(LVM_GETITEMTEXTA, WPARAM(row), LPARAM(&item)));
      // A full buffer may mean a cut text, so one spare place is asked for. With room for 262, a
      // result of 260 is accepted, while 261 doubles the room to 524 and reads again.
      if (copied + 1 < text.size()) return text.substr(0, strnlen(text.data(), copied));
      text.assign(text.size() * 2, '\0');
    }
  }

  int Find(const char* text, int start, bool wrap) {
    LVFINDINFOA find{};
    // A partial match finds rows whose text begins with the wanted one. The search starts after
    // the row given in start, -1 means from the first row, and wrapping goes on from the top.
    find.flags = LVFI_PARTIAL | LVFI_STRING | (wrap ? LVFI_WRAP : 0);
    find.psz = text ? text : "";
    return int(CallBase(LVM_FINDITEMA, WPARAM(start), LPARAM(&find)));
  }

  int SelectedCount() { return int(CallBase(LVM_GETSELECTEDCOUNT, 0, 0)); }

  void SelectAll() {
    const int count = int(CallBase(LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
      LVITEMA item{};
      // The mask limits the change to the selection bit, so the focus mark of each row stays as it
      // is.
      item.stateMask = LVIS_SELECTED;
      item.state = LVIS_SELECTED;
      CallBase(LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
    }
  }

  // The text is made whole in shareable memory before the clipboard is touched: when memory runs out, the
  // clipboard keeps what it had.
  void CopySelection() {
    // With nothing selected the clipboard keeps what it had.
    if (SelectedCount() == 0) return;
    std::string text;
    try {
      // LVM_GETNEXTITEM looks after the row it is given, so -1 begins at the first row, and a
      // negative answer ends the loop.
      for (int row = int(CallBase(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); row >= 0;
           row = int(CallBase(LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED))) {
        // A tab follows each cell, the last one too: cells "a" and "b" become "a", tab, "b", tab,
        // line end.
        for (int column = 0; column <= highestColumn_; ++column) text += WholeCell(row, column) + '\t';
        text += "\r\n";
      }
    } catch (const std::bad_alloc&) {
      return;
    }
    // CF_TEXT needs the terminating zero, hence the extra byte, and SetClipboardData wants movable
    // memory.
    win::GlobalMemory block =
        win::CopyToGlobal(base::AsBytes({text.c_str(), text.size() + 1}), GMEM_MOVEABLE | GMEM_DDESHARE);
    if (!block) return;
    const win::Clipboard clipboard{window_};
    if (!clipboard || !EmptyClipboard() || !SetClipboardData(CF_TEXT, block)) return;
    // After SetClipboardData succeeds the system owns the memory, so the block has to give it up
    // and must not free it.
    block.Release();
  }

  LRESULT ParentMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      // With LVS_OWNERDRAWFIXED one height serves all rows. It is the font height plus one pixel,
      // so 13 gives 14.
      case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        measure->itemHeight = UINT(FontHeight() + 1);
        return 1;
      }
      case WM_DRAWITEM:
        return Draw(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const bool tracking = header->code == HDN_TRACKA || header->code == HDN_TRACKW ||
                              header->code == HDN_ENDTRACKA || header->code == HDN_ENDTRACKW;
        // The cells are painted by column width, so in the old look the whole list is redrawn at
        // once while a header divider is dragged. The header may send its ANSI or its wide codes,
        // and both are recognised.
        if (tracking && !q7::MiscIsNewLook()) {
          RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
        return 0;
      }
      default:
        return ControlObject::ParentMessage(window, message, wParam, lParam);
    }
  }

 private:
  // CharacterWidth and FontHeight both measure with this font. A null answer to WM_GETFONT means
  // that no font was set, and the default GUI font stands in.
  HFONT ListFont() const {
    const HFONT font = HFONT(SendMessageA(window_, WM_GETFONT, 0, 0));
    return font ? font : HFONT(GetStockObject(DEFAULT_GUI_FONT));
  }

  int CharacterWidth() const {
    const HDC dc = GetDC(window_);
    const HGDIOBJ before = SelectObject(dc, ListFont());
    SIZE size{};
    GetTextExtentPoint32A(dc, "A", 1, &size);
    SelectObject(dc, before);
    ReleaseDC(window_, dc);
    return size.cx;
  }

  int FontHeight() const {
    const HDC dc = GetDC(window_);
    const HGDIOBJ before = SelectObject(dc, ListFont());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, before);
    ReleaseDC(window_, dc);
    return metrics.tmHeight;
  }

  LRESULT Draw(const DRAWITEMSTRUCT& draw) {
    if (draw.CtlType != ODT_LISTVIEW) return 0;
    if (!(draw.itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) return 0;
    const HDC dc = draw.hDC;
    const bool selected = draw.itemState & ODS_SELECTED;
    const COLORREF text = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const COLORREF back = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, OPAQUE);
    // Text output without text but with ETO_OPAQUE fills the row with the background colour just
    // set, before the cells go on top.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &draw.rcItem, nullptr, 0, nullptr);
    int left = draw.rcItem.left;
    for (int column = 0; column <= highestColumn_; ++column) {
      LVCOLUMNA info{};
      info.mask = LVCF_WIDTH | LVCF_FMT;
      // The widths are asked for at each draw, so a column the user has resized is drawn at its
      // new size. A column that cannot be read ends the row.
      if (!CallBase(LVM_GETCOLUMNA, WPARAM(column), LPARAM(&info))) break;
      const std::string cell = Cell(int(draw.itemID), column);
      // The gap at the right keeps neighbouring texts apart: a column at 100 that is 80 wide gets
      // the area from 100 to 177.
      RECT area{left, draw.rcItem.top, left + info.cx - kCellGap, draw.rcItem.bottom};
      const int format = (info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? DT_RIGHT
                         : (info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER
                                                                            : DT_LEFT;
      DrawTextA(dc, cell.c_str(), -1, &area, UINT(format) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      left += info.cx;
    }
    // The DC belongs to the list view, so its colours are put back before returning.
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    if (draw.itemState & ODS_FOCUS) DrawFocusRect(dc, &draw.rcItem);
    return 1;
  }

  int highestColumn_ = -1;
  int totalCharacters_ = 0;
};

ControlObject* MakeListView(HWND window) { return new ListView(window); }

extern "C" {

BOOL WINAPI lvInitColumn(HWND window, int index, int alignment, int characters, const char* heading) {
  auto* list = GetControl<ListView>(window);
  return list && list->InitColumn(index, alignment, characters, heading);
}

int WINAPI lvAddRecord(HWND window) {
  auto* list = GetControl<ListView>(window);
  return list ? list->AddRecord() : 0;
}

void WINAPI lvAddSubItem(HWND window, const char* text, int row, int column) {
  if (auto* list = GetControl<ListView>(window)) list->SetCell(text, row, column);
}

int WINAPI lvFindItem(HWND window, const char* text, int start, BOOL wrap, LPARAM) {
  auto* list = GetControl<ListView>(window);
  return list ? list->Find(text, start, wrap != FALSE) : 0;
}

void WINAPI lvGetItemText(HWND window, int row, int column, char* buffer, int size) {
  auto* list = GetControl<ListView>(window);
  if (!list || !buffer || size <= 0) return;
  // WholeCell reads the text in full, and CopyText is given the buffer together with its size.
  base::CopyText({buffer, size_t(size)}, list->WholeCell(row, column));
}

void WINAPI lvCopySelectionToClipboard(HWND window) {
  if (auto* list = GetControl<ListView>(window)) list->CopySelection();
}

int WINAPI lvGetSelectedCount(HWND window) {
  auto* list = GetControl<ListView>(window);
  return list ? list->SelectedCount() : 0;
}

void WINAPI lvSelectAll(HWND window) {
  if (auto* list = GetControl<ListView>(window)) list->SelectAll();
}

// Meant for the parent's window procedure: control is the list, while window is the parent that
// received the message.
LRESULT WINAPI lvParentMessage(HWND control, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* list = GetControl<ListView>(control);
  return list ? list->ParentMessage(window, message, wParam, lParam) : 0;
}

}  // extern "C"

}  // namespace q7dlg
