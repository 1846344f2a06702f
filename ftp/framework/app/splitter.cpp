#include "ftp/framework/app/splitter.h"

#include <utility>

#include "base/win/guards.h"
#include "ftp/framework/app/frame.h"

namespace ftp {
namespace {

constexpr char kSplitterClass[] = "VantorelFtpSplitter";

}  // namespace

Splitter::~Splitter() {
  // The views go before the window, so that none outlives its parent.
  for (auto& view : views_) view.reset();
}

bool Splitter::CreateStatic(HWND parent, int rows, int columns, int id) {
  rowCount_ = std::clamp(rows, 1, kMaxLines);
  columnCount_ = std::clamp(columns, 1, kMaxLines);
  return Create({.className = kSplitterClass,
                 .style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                 .x = 0,
                 .y = 0,
                 .width = 0,
                 .height = 0,
                 .parent = parent,
                 .childId = id});
}

bool Splitter::CreateDynamic(HWND parent, int maxColumns, SIZE minimum, Document& document, ViewFactory factory,
                             int id) {
  dynamic_ = true;
  maxColumns_ = std::clamp(maxColumns, 1, kMaxLines);
  document_ = &document;
  factory_ = std::move(factory);
  for (auto& column : columns_) column.minimum = minimum.cx;
  for (auto& row : rows_) row.minimum = minimum.cy;
  if (!CreateStatic(parent, 1, 1, id)) return false;
  return CreateView(0, 0, factory_, document, {0, 0});
}

View* Splitter::PaneView(int row, int column) const {
  if (row < 0 || row >= kMaxLines || column < 0 || column >= kMaxLines) return nullptr;
  View* view = views_[row * kMaxLines + column].get();
  return view && view->Hwnd() ? view : nullptr;
}

bool Splitter::IsPane(HWND window, int* row, int* column) const {
  if (!window || GetParent(window) != Hwnd()) return false;
  const int id = GetDlgCtrlID(window) - kFirstPaneId;
  if (id < 0 || id / 16 >= rowCount_ || id % 16 >= columnCount_) return false;
  if (row) *row = id / 16;
  if (column) *column = id % 16;
  return true;
}

bool Splitter::CreateView(int row, int column, const ViewFactory& factory, Document& document, SIZE size) {
  auto& slot = views_[row * kMaxLines + column];
  slot.reset();
  if (const HWND other = PaneWindow(row, column)) DestroyWindow(other);
  auto view = factory(document);
  if (!view->CreateView(Hwnd(), {0, 0, size.cx, size.cy}, PaneId(row, column))) return false;
  slot = std::move(view);
  slot->OnInitialUpdate();
  return true;
}

void Splitter::SetRowInfo(int row, int ideal, int minimum) {
  rows_[row].ideal = ideal;
  rows_[row].minimum = minimum;
}

void Splitter::SetColumnInfo(int column, int ideal, int minimum) {
  columns_[column].ideal = ideal;
  columns_[column].minimum = minimum;
}

void Splitter::GetRowInfo(int row, int& current, int& minimum) const {
  current = laidOut_ ? rows_[row].current : -1;
  minimum = rows_[row].minimum;
}

void Splitter::GetColumnInfo(int column, int& current, int& minimum) const {
  current = laidOut_ ? columns_[column].current : -1;
  minimum = columns_[column].minimum;
}

// The first line takes its ideal size, unless it would be below its minimum (it closes) or leave
// the second below its own (the second closes). Either way no bar is shown.
void Splitter::Lay(std::array<Line, kMaxLines>& lines, int count, int total) const {
  if (count == 1) {
    lines[0].current = total;
    return;
  }
  int first = std::clamp(lines[0].ideal, 0, total);
  if (first < lines[0].minimum || first == 0) first = 0;
  if (first > 0 && total - first - kSplitterBar < std::max(lines[1].minimum, 1)) first = total;
  lines[0].current = first;
  lines[1].current = first == 0 ? total : first == total ? 0 : total - first - kSplitterBar;
}

void Splitter::RecalcLayout() {
  if (!Hwnd()) return;
  RECT area = win::ClientRect(Hwnd());
  const bool roomForNewColumn = dynamic_ && columnCount_ < maxColumns_;
  if (roomForNewColumn) area.right = std::max<LONG>(0, area.right - kSplitterBar);
  Lay(rows_, rowCount_, win::Height(area));
  Lay(columns_, columnCount_, win::Width(area));
  laidOut_ = true;

  if (dynamic_ && columnCount_ == 2 && (columns_[0].current == 0 || columns_[1].current == 0)) {
    DeleteColumn(columns_[0].current == 0 ? 0 : 1);
    return;
  }
  int y = 0;
  for (int row = 0; row < rowCount_; ++row) {
    int x = 0;
    for (int column = 0; column < columnCount_; ++column) {
      if (const HWND pane = PaneWindow(row, column)) {
        const bool shown = rows_[row].current > 0 && columns_[column].current > 0;
        SetWindowPos(pane, nullptr, x, y, columns_[column].current, rows_[row].current,
                     SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
      }
      if (columns_[column].current > 0) x += columns_[column].current + kSplitterBar;
    }
    if (rows_[row].current > 0) y += rows_[row].current + kSplitterBar;
  }
  InvalidateRect(Hwnd(), nullptr, TRUE);
}

void Splitter::DeleteColumn(int column) {
  if (columnCount_ < 2) return;
  for (int row = 0; row < rowCount_; ++row) {
    views_[row * kMaxLines + column].reset();
    if (const HWND pane = PaneWindow(row, column)) DestroyWindow(pane);
    if (column == 0) {
      views_[row * kMaxLines] = std::move(views_[row * kMaxLines + 1]);
      if (const HWND moved = PaneWindow(row, 1)) SetWindowLongPtrA(moved, GWLP_ID, PaneId(row, 0));
    }
  }
  columns_[0] = columns_[column == 0 ? 1 : 0];
  columnCount_ = 1;
  RecalcLayout();
}

bool Splitter::SplitColumn(int x) {
  const RECT area = win::ClientRect(Hwnd());
  if (x < columns_[0].minimum || win::Width(area) - x - kSplitterBar < columns_[1].minimum) return false;
  columnCount_ = 2;
  columns_[0].ideal = x;
  columns_[1].ideal = win::Width(area);
  for (int row = 0; row < rowCount_; ++row) CreateView(row, 1, factory_, *document_, {0, 0});
  RecalcLayout();
  return true;
}

Splitter::Bar Splitter::HitTest(POINT point) const {
  const RECT area = win::ClientRect(Hwnd());
  if (dynamic_ && columnCount_ < maxColumns_ && point.x >= area.right - kSplitterBar) return Bar::NewColumn;
  if (rowCount_ == 2 && rows_[0].current > 0 && rows_[1].current > 0 && point.y >= rows_[0].current &&
      point.y < rows_[0].current + kSplitterBar)
    return Bar::Row;
  if (columnCount_ == 2 && columns_[0].current > 0 && columns_[1].current > 0 && point.x >= columns_[0].current &&
      point.x < columns_[0].current + kSplitterBar)
    return Bar::Column;
  return Bar::None;
}

void Splitter::TrackRowSize(int y, int row) { rows_[row].ideal = y < rows_[row].minimum ? 0 : y; }

void Splitter::TrackColumnSize(int x, int column) { columns_[column].ideal = x < columns_[column].minimum ? 0 : x; }

void Splitter::Track(POINT point) {
  if (tracking_ == Bar::Row) TrackRowSize(point.y, 0);
  if (tracking_ == Bar::Column) TrackColumnSize(point.x, 0);
  if (tracking_ == Bar::Row || tracking_ == Bar::Column) RecalcLayout();
}

void Splitter::StopTracking(bool accept) {
  const Bar ended = std::exchange(tracking_, Bar::None);
  if (GetCapture() == Hwnd()) ReleaseCapture();
  if (!accept) return;
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(Hwnd(), &point);
  if (ended == Bar::NewColumn) SplitColumn(point.x);
}

LRESULT Splitter::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_SIZE:
      RecalcLayout();
      return 0;
    case WM_ERASEBKGND: {
      const RECT area = win::ClientRect(Hwnd());
      FillRect(reinterpret_cast<HDC>(wParam), &area, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_SETCURSOR: {
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(Hwnd(), &at);
      const Bar bar = tracking_ != Bar::None ? tracking_ : HitTest(at);
      if (bar == Bar::None) break;
      SetCursor(LoadCursorA(nullptr, bar == Bar::Row ? IDC_SIZENS : IDC_SIZEWE));
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      tracking_ = HitTest(point);
      if (tracking_ != Bar::None) SetCapture(Hwnd());
      return 0;
    case WM_MOUSEMOVE:
      if (tracking_ != Bar::None) Track(point);
      return 0;
    case WM_LBUTTONUP:
      if (tracking_ != Bar::None) StopTracking(true);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && tracking_ != Bar::None) StopTracking(false);
      return 0;
    case WM_CAPTURECHANGED:
      if (tracking_ != Bar::None && reinterpret_cast<HWND>(lParam) != Hwnd()) tracking_ = Bar::None;
      return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
      return SendMessageA(GetParent(Hwnd()), message, wParam, lParam);
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
