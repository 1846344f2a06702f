#include "ftp/framework/app/view.h"

#include <algorithm>

#include "base/win/guards.h"
#include "ftp/framework/app/frame.h"

namespace ftp {

View::View(Document& document) : document_(document) { document_.views_.push_back(this); }

View::~View() {
  auto& views = document_.views_;
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
  if (FrameWindow* frame = Frame(); frame && frame->ActiveView() == this) frame->SetActiveView(nullptr, false);
}

FrameWindow* View::Frame() const { return Hwnd() ? FrameWindow::FromHandle(GetAncestor(Hwnd(), GA_ROOT)) : nullptr; }

bool View::CreateView(HWND parent, const RECT& place, int id) {
  return Create({.className = kViewClass,
                 .style = Style(),
                 .x = place.left,
                 .y = place.top,
                 .width = win::Width(place),
                 .height = win::Height(place),
                 .parent = parent,
                 .childId = id});
}

void View::OnUpdate(View*, LPARAM, void*) {
  if (Hwnd()) InvalidateRect(Hwnd(), nullptr, TRUE);
}

LRESULT View::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETOBJECT: {
      const RuntimeClass* kind = GetRuntimeClass();
      if (!kind || !kind->dispatchId) break;
      if (!automation_) automation_ = std::make_unique<Automation>(*kind->dispatchId);
      if (const auto answer = automation_->OnGetObject(wParam, lParam)) return *answer;
      break;
    }
    case WM_PAINT: {
      const win::PaintDc dc{Hwnd()};
      OnDraw(dc);
      return 0;
    }
    case WM_ERASEBKGND: {
      const RECT area = win::ClientRect(Hwnd());
      FillRect(reinterpret_cast<HDC>(wParam), &area, GetSysColorBrush(BackgroundColour()));
      return 1;
    }
    case WM_MOUSEACTIVATE:
      if (FrameWindow* frame = Frame(); frame && frame->ActiveView() != this) frame->SetActiveView(this, true);
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
      // The controls of a view report to it; what it does not handle goes to the frame's routing.
      if (message == WM_COMMAND && lParam == 0)
        if (FrameWindow* frame = Frame()) return SendMessageA(frame->Hwnd(), message, wParam, lParam);
      break;
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
