// The picture of the terminal, kept in a bitmap beside the cells that it shows, so that an update
// draws only what differs and scrolling only moves pixels.
#pragma once

#include <windows.h>

#include <vector>

#include "base/win/handles.h"
#include "terminal/common/charsets/charset_code.h"
#include "terminal/engine/window/palette.h"
#include "terminal/engine/window/row_painter.h"

namespace terminal {

struct BlinkState {
  Marks cursor;  // none while the cursor is hidden
  bool textHidden = false;
};

class ScreenImage {
 public:
  struct Change {
    RECT area{};           // what differs from the image before, apart from the scrolling
    int scrolledRows = 0;  // how far the rows of the view have moved up
    bool restyled = false;
  };

  // Makes room for the rows and columns of the view at the current cell size.
  void Reset(HDC compatibleWith);
  void Forget() { rows_.clear(); }
  Change Update(BlinkState blink);

  HDC Dc() const { return dc_; }
  SIZE Size() const { return size_; }
  // The part that scrolls, without the status rows.
  RECT ViewArea() const;

 private:
  struct Row {
    LineSize size = LineSize::Single;
    // A double-width cell is two columns, and the view may begin at its second half: the cells then start one
    // column left of the view.
    bool halfCellLeft = false;
    std::vector<ShownCell> cells;  // empty while the pixels are unknown
  };

  // All that changes the look of cells which are themselves unchanged.
  struct Style {
    TerminalColors colors;
    std::array<int, 7> settings;
    CharsetCode host;
    unsigned softFont;
    bool operator==(const Style&) const = default;
  };

  static Style CurrentStyle();
  int Scroll();
  void ReadRow(int index, BlinkState blink, Row& row);
  void MarkViewRow(int line, Row& row);
  RECT PaintDifference(int index, const Row& row);

  win::Bitmap bitmap_;
  win::Dc dc_;  // goes first, and so lets go of the bitmap
  SIZE size_{};
  std::vector<Row> rows_;
  int64_t topLine_ = 0;  // counting the discarded lines
  Style style_{};
  Row next_;
  std::vector<Cell> cells_;
};

}  // namespace terminal
