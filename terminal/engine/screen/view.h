// The part of display memory that the window shows. It rests on a page until the user scrolls it
// back; then it keeps to its lines while the host writes on.
#pragma once

#include <cstdint>
#include <optional>

#include "terminal/engine/screen/screen.h"

namespace terminal {

struct Coupling {
  bool vertical = true;
  bool horizontal = false;
  bool page = true;
  bool operator==(const Coupling&) const = default;
};

class View {
 public:
  explicit View(const Screen& screen) : screen_{screen} {}

  // How many rows and columns fit into the window.
  void SetWindowSize(int rows, int columns);
  int Rows() const { return std::min(windowRows_, screen_.PageRows()); }
  int Columns() const { return std::min(windowColumns_, screen_.Columns()); }

  int TopLine() const;
  int LastTopLine() const { return screen_.Memory().LineCount() - Rows(); }
  int LeftColumn() const { return std::clamp(left_, 0, screen_.Columns() - Columns()); }
  int Page() const { return std::min(page_, screen_.PageCount() - 1); }

  void ScrollToLine(int line);
  void ScrollToColumn(int column) { left_ = std::clamp(column, 0, screen_.Columns() - Columns()); }
  void ShowDisplayPage(int page);

  bool IsCursorVisibleOnScreen() const;
  // Follows the cursor in the coupled directions, unless the user has scrolled back.
  void FollowCursor(Coupling coupling);
  // Returns to the cursor, wherever the view is.
  void TrackCursorInView();

 private:
  const Screen& screen_;
  int windowRows_ = kMaximumRows;
  int windowColumns_ = kMaximumColumns;
  int page_ = 0;
  int pageRow_ = 0;  // the first row shown of a page that is higher than the window
  int left_ = 0;
  std::optional<int64_t> anchor_;  // the top line's index plus the discarded lines
};

}  // namespace terminal
