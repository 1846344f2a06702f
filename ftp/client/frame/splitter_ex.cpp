#include "ftp/client/frame/splitter_ex.h"

#include "ftp/client/views/runtime_classes.h"
#include "ftp/framework/app/application.h"
#include "ftp/framework/app/frame.h"

namespace ftp {
namespace {

constexpr char kSection[] = "General";

}  // namespace

bool CSplitterWndEx::ReplaceView(int row, int column, const ViewFactory& factory) {
  View* old = PaneView(row, column);
  if (!old) return false;
  Document& document = old->GetDocument();
  FrameWindow* frame = FrameWindow::FromHandle(GetAncestor(Hwnd(), GA_ROOT));
  const bool becomesActive = frame && (!frame->ActiveView() || frame->ActiveView() == old);
  const HWND pane = PaneWindow(row, column);
  const RECT area = pane ? win::ClientRect(pane) : RECT{};
  if (!CreateView(row, column, factory, document, {area.right, area.bottom})) return false;
  if (becomesActive) frame->SetActiveView(PaneView(row, column), true);
  RecalcLayout();
  // The new pane paints at once, before the frame goes on with its next message.
  if (const HWND made = PaneWindow(row, column)) SendMessageA(made, WM_PAINT, 0, 0);
  return true;
}

void CSplitterWndEx::StopTracking(bool accept) {
  Splitter::StopTracking(accept);
  if (!accept) return;
  const RECT area = win::ClientRect(Hwnd());
  int current = 0;
  int minimum = 0;
  if (rows)
    GetRowInfo(0, current, minimum);
  else
    GetColumnInfo(0, current, minimum);
  const int total = rows ? win::Height(area) : win::Width(area);
  share = current == -1 || total <= 0 ? 100 : MulDiv(current, 100, total);
}

LRESULT CSplitterWndEx::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (Splitter::OnMessage(message, wParam, lParam) == -1) return -1;
      if (Application* application = Application::Current()) share = application->GetProfileInt(kSection, name, share);
      return 0;
    case WM_SIZE: {
      const int cx = LOWORD(lParam);
      const int cy = HIWORD(lParam);
      if (wParam != SIZE_MINIMIZED && share != 0 && rows && cy > 0) {
        SetRowInfo(0, MulDiv(cy, share, 100), 0);
        SetRowInfo(1, cy, 0);
      } else if (wParam != SIZE_MINIMIZED && share != 0 && !rows && cx > 0) {
        SetColumnInfo(0, MulDiv(cx, share, 100), 3);
        SetColumnInfo(1, cx, 3);
      }
      break;
    }
    case WM_DESTROY:
      if (Application* application = Application::Current()) application->WriteProfileInt(kSection, name, share);
      break;
  }
  return Splitter::OnMessage(message, wParam, lParam);
}

bool CCommandSplitter::CreateView(int row, int column, const ViewFactory&, Document& document, SIZE size) {
  return CSplitterWndEx::CreateView(row, column, ViewOf(kCommandViewClass), document, size);
}

// The width is measured from the column's own left edge.
void CCommandSplitter::TrackColumnSize(int x, int column) {
  if (const View* pane = PaneView(0, column); pane && pane->Hwnd()) {
    POINT at{x, 0};
    MapWindowPoints(Hwnd(), pane->Hwnd(), &at, 1);
    x = at.x;
  }
  int current = 0;
  int minimum = 0;
  GetColumnInfo(column, current, minimum);
  SetColumnInfo(column, x < minimum ? 0 : x, minimum);
}

}  // namespace ftp
