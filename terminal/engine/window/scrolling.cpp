// Moving the view over display memory.
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/display_window.h"

namespace terminal {
namespace {

struct Axis {
  int position;
  int line;
  int page;
  int last;
};

// The codes of the two directions have the same values.
int Scrolled(Axis axis, int code, int thumb) {
  // The result is not limited here: SB_LINEUP at position 0 gives -1, which goes to the view as it
  // is.
  switch (code) {
    case SB_LINEUP:
      return axis.position - axis.line;
    case SB_LINEDOWN:
      return axis.position + axis.line;
    case SB_PAGEUP:
      return axis.position - axis.page;
    case SB_PAGEDOWN:
      return axis.position + axis.page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      return thumb;
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      return axis.last;
    default:
      return axis.position;
  }
}

}  // namespace

void UpdateScrollBars(int code, int position) {
  View& view = Engine().view;
  view.ScrollToLine(Scrolled({view.TopLine(), 1, view.Rows(), view.LastTopLine()}, code, position));
  UpdateTerminal();
}

void ScrollTerminalView(int code, int position) {
  constexpr int kOverlap = 2;
  View& view = Engine().view;
  // A page is two columns short of the view, 78 of 80, and at least one, so that a very narrow
  // view still moves.
  const Axis axis{view.LeftColumn(), GetSetting(SettingId::ColumnsPerScroll), std::max(view.Columns() - kOverlap, 1),
                  kMaximumColumns};
  view.ScrollToColumn(Scrolled(axis, code, position));
  UpdateTerminal();
}

void ScrollByWheel(int delta) {
  static int unused = 0;  // a fine wheel turns by less than a line
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  View& view = Engine().view;
  // The setting can be UINT_MAX for a page at a time, hence the limit to the view's rows. With 3
  // lines, a delta of 30 adds 90 and moves nothing; the next makes 180, moves up one line and
  // leaves 60.
  unused += delta * static_cast<int>(std::min<UINT>(lines, view.Rows()));
  view.ScrollToLine(view.TopLine() - unused / WHEEL_DELTA);
  unused %= WHEEL_DELTA;
  UpdateTerminal();
}

void ShowDisplayPage(int page) {
  Engine().view.ShowDisplayPage(page);
  UpdateTerminal();
}

// Returns true only when the view had to move.
bool ScrollCursorIntoView() {
  if (Engine().view.IsCursorVisibleOnScreen()) return false;
  Engine().view.TrackCursorInView();
  UpdateTerminal();
  return true;
}

}  // namespace terminal
