// A window divided into one or two rows and one or two columns of panes, with bars between them that
// the user drags. A pane holds a view or another window, such as a splitter inside it. A dynamic
// splitter begins with one column, and the user makes the second by dragging the bar at its right
// edge; a column dragged narrower than its minimum closes.
#pragma once

#include <array>
#include <memory>

#include "ftp/framework/app/view.h"

namespace ftp {

// The child id of the first pane; pane (row, column) has this + row * 16 + column.
inline constexpr int kFirstPaneId = 59648;
inline constexpr int kSplitterBar = 6;

class Splitter : public win::Window {
 public:
  struct Line {
    int ideal = 0;
    int minimum = 0;
    int current = 0;
  };

  Splitter() = default;
  ~Splitter() override;

  bool CreateStatic(HWND parent, int rows, int columns, int id = kFirstPaneId);
  bool CreateDynamic(HWND parent, int maxColumns, SIZE minimum, Document& document, ViewFactory factory,
                     int id = kFirstPaneId);

  static int PaneId(int row, int column) { return kFirstPaneId + row * 16 + column; }
  HWND PaneWindow(int row, int column) const { return GetDlgItem(Hwnd(), PaneId(row, column)); }
  View* PaneView(int row, int column) const;
  // Whether the window is one of the panes; `row` and `column` may be null.
  bool IsPane(HWND window, int* row, int* column) const;

  // Makes the view of a pane; whatever stood there is destroyed first.
  virtual bool CreateView(int row, int column, const ViewFactory& factory, Document& document, SIZE size);

  int RowCount() const { return rowCount_; }
  int ColumnCount() const { return columnCount_; }
  void SetRowInfo(int row, int ideal, int minimum);
  void SetColumnInfo(int column, int ideal, int minimum);
  // The current size is -1 before the first layout.
  void GetRowInfo(int row, int& current, int& minimum) const;
  void GetColumnInfo(int column, int& current, int& minimum) const;
  void RecalcLayout();
  // Dynamic splitters only.
  void DeleteColumn(int column);

 protected:
  // The user let go of a bar; `accept` is false when Esc ended the drag.
  virtual void StopTracking(bool accept);
  virtual void TrackRowSize(int y, int row);
  virtual void TrackColumnSize(int x, int column);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  enum class Bar { None, Row, Column, NewColumn };
  static constexpr int kMaxLines = 2;

  Bar HitTest(POINT point) const;
  void Track(POINT point);
  void Lay(std::array<Line, kMaxLines>& lines, int count, int total) const;
  bool SplitColumn(int x);

  std::array<Line, kMaxLines> rows_{};
  std::array<Line, kMaxLines> columns_{};
  int rowCount_ = 1;
  int columnCount_ = 1;
  bool dynamic_ = false;
  int maxColumns_ = 1;
  Document* document_ = nullptr;
  ViewFactory factory_;
  std::array<std::unique_ptr<View>, kMaxLines * kMaxLines> views_;
  Bar tracking_ = Bar::None;
  bool laidOut_ = false;
};

}  // namespace ftp
