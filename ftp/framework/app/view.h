// A child window that shows a document. Its owner (a splitter pane) destroys it.
#pragma once

#include <functional>
#include <memory>

#include "base/win/window.h"
#include "ftp/framework/app/automation.h"
#include "ftp/framework/app/document.h"

namespace ftp {

class FrameWindow;

inline constexpr char kViewClass[] = "VantorelFtpView";

// The object of one of the framework's windows; null for any other window.
template <class Kind>
Kind* WindowObject(HWND window) {
  if (!window || win::WindowClassName(window).rfind("VantorelFtp", 0) != 0) return nullptr;
  return dynamic_cast<Kind*>(win::FromParam<win::Window>(GetWindowLongPtrA(window, GWLP_USERDATA)));
}

class View : public win::Window, public CommandTarget {
 public:
  explicit View(Document& document);
  ~View() override;

  Document& GetDocument() const { return document_; }
  // The frame that holds it, found through its ancestors.
  FrameWindow* Frame() const;
  bool CreateView(HWND parent, const RECT& place, int id);

  // The document has changed; the base repaints.
  virtual void OnUpdate(View* sender, LPARAM hint, void* object);
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  // The frame made this view active or took that away.
  virtual void OnActivateView(bool /*active*/) {}
  // The row through which the view was made; none for a view made by its class alone.
  virtual const RuntimeClass* GetRuntimeClass() const { return nullptr; }

 protected:
  virtual void OnDraw(HDC /*dc*/) {}
  // A system colour index.
  virtual int BackgroundColour() const { return COLOR_WINDOW; }
  virtual DWORD Style() const { return WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN; }
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  Document& document_;
  // Made when another program first asks for the view's object model.
  std::unique_ptr<Automation> automation_;
};

using ViewFactory = std::function<std::unique_ptr<View>(Document&)>;

template <class Kind>
ViewFactory ViewOf() {
  return [](Document& document) { return std::make_unique<Kind>(document); };
}

// Makes the view of a run-time class.
inline ViewFactory ViewOf(const RuntimeClass& kind) { return kind.create; }

}  // namespace ftp
