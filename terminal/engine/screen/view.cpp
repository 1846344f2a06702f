/*
 * Decides which lines and columns of display memory the window shows. Without an anchor the top
 * line follows from the page and the row within it; with one, the view stays on a fixed line.
 * ScrollToLine chooses between these two states, ShowDisplayPage and TrackCursorInView drop the
 * anchor, and FollowCursor does nothing while it is set.
 */
#include "terminal/engine/screen/view.h"

namespace terminal {

void View::SetWindowSize(int rows, int columns) {
  windowRows_ = std::max(rows, 1);
  windowColumns_ = std::max(columns, 1);
}

int View::TopLine() const {
  if (!anchor_) return screen_.PageTopLine(Page()) + std::min(pageRow_, screen_.PageRows() - Rows());
  return static_cast<int>(std::clamp<int64_t>(*anchor_ - screen_.Memory().DiscardedLines(), 0, LastTopLine()));
}

void View::ScrollToLine(int line) {
  line = std::clamp(line, 0, LastTopLine());
  const int pageLine = line - screen_.PageTopLine(0);
  if (pageLine >= 0 && pageLine % screen_.PageRows() + Rows() <= screen_.PageRows()) {
    ShowDisplayPage(pageLine / screen_.PageRows());
    pageRow_ = pageLine % screen_.PageRows();
  } else {
    anchor_ = line + screen_.Memory().DiscardedLines();
  }
}

void View::ShowDisplayPage(int page) {
  anchor_.reset();
  page_ = std::clamp(page, 0, screen_.PageCount() - 1);
}

bool View::IsCursorVisibleOnScreen() const {
  const int row = screen_.ScreenTopLine() + screen_.PageCursor().row - TopLine();
  return !anchor_ && row >= 0 && row < Rows();
}

void View::FollowCursor(Coupling coupling) {
  if (anchor_) return;
  const Cursor& cursor = screen_.PageCursor();
  if (coupling.page) page_ = screen_.Page();
  if (Page() != screen_.Page()) return;
  // Moves no further than needed: with the cursor in row 20 and 10 rows shown, the first row may
  // be 11 to 20.
  if (coupling.vertical) pageRow_ = std::clamp(pageRow_, cursor.row - Rows() + 1, cursor.row);
  if (!coupling.horizontal) return;
  // On a double-width line the cursor's cell takes two columns of the view.
  const DisplayMemory& memory = screen_.Memory();
  const int width =
      memory.SizeOf(memory.PageLine(Page() * screen_.PageRows() + cursor.row)) == LineSize::Single ? 1 : 2;
  const int column = cursor.column * width;
  // Keeps both columns of a wide cell in view: cell 30 starts at column 60, so 50 columns may
  // start from 12 to 60.
  left_ = std::clamp(left_, column + std::min(width, Columns()) - Columns(), column);
}

void View::TrackCursorInView() {
  anchor_.reset();
  FollowCursor({true, true, true});
}

}  // namespace terminal
