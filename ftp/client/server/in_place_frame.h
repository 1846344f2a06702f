// Where a container shows the client's document inside its own window: the in-place frame stands in
// the container's window with a resize bar around the document's placeholder view, its tool bar
// stands in the container's frame window, and its menus are merged into the container's.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <functional>
#include <optional>
#include <string>

#include "base/com/ptr.h"
#include "base/win/window.h"
#include "ftp/framework/app/bars.h"
#include "ftp/framework/subclass.h"

namespace ftp {

inline constexpr int kResizeBarId = 59395;

// The hatched border around the object. Dragging it asks the container for a new place.
class ResizeBar final : public win::Window {
 public:
  // The width of the border, outside the object's rectangle.
  static constexpr int kBorder = 4;

  explicit ResizeBar(IOleInPlaceSite& site) : site_(site) {}
  bool Create(HWND parent);
  // The object's rectangle in the container's window, which the bar surrounds.
  void SetPlace(const RECT& position) { position_ = position; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The edges that a point of the border moves: bits of kLeft, kTop, kRight, kBottom.
  int EdgesAt(POINT point) const;
  void Paint(HDC dc) const;

  IOleInPlaceSite& site_;
  RECT position_{};
  int dragged_ = 0;
  POINT start_{};
};

// Lets the user drag a tool bar by a spot between or beside its buttons; where the button is let
// go decides the side of the container's frame that the bar docks on.
class DockingGrip final : public SubclassedControl {
 public:
  explicit DockingGrip(std::function<void(POINT screen)> dropped) : dropped_(std::move(dropped)) {}

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::function<void(POINT)> dropped_;
  bool dragging_ = false;
};

// The sides of the container's frame that the tool bar docks on.
enum class DockSide { Top, Bottom, Left, Right };

// The side of the frame's border rectangle nearest to the point, the top where two are as near.
DockSide NearestSide(const RECT& border, POINT point);

// The document's view in place; the client keeps no embedded object of its own to draw in it.
class PlaceholderPane final : public win::Window {
 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CInPlaceFrame final : public win::Window {
 public:
  explicit CInPlaceFrame(IOleInPlaceSite* site) : site_(site), resizeBar_(*site) {}
  ~CInPlaceFrame() override;

  // Shows the frame in the site's window and, with `uiActivate`, its menus and tool bar.
  HRESULT Activate(IOleInPlaceActiveObject* object, bool uiActivate);
  HRESULT UIDeactivate();
  // Takes the frame out of the container; the object can then do nothing more in place.
  HRESULT Deactivate();
  HRESULT SetObjectRects(const RECT& position, const RECT& clip);
  // The container's frame changed its size: the tool bar moves along.
  HRESULT ResizeBorder(const RECT& border, BOOL isFrame);
  bool Active() const { return inPlaceActive_; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool UIActivate(IOleInPlaceActiveObject* object);
  bool CreateControlBars();
  void DestroyControlBars();
  bool MergeMenus();
  void UnmergeMenus();
  void Place();
  void PlaceToolBar(const RECT& border);
  // A vertical bar has one button a row.
  void WrapToolBar(bool vertical) const;
  void DockToolBar(POINT screen);

  com::Ptr<IOleInPlaceSite> site_;
  com::Ptr<IOleInPlaceFrame> frame_;
  com::Ptr<IOleInPlaceUIWindow> document_;
  OLEINPLACEFRAMEINFO frameInfo_{.cb = sizeof(OLEINPLACEFRAMEINFO)};
  RECT position_{};
  RECT clip_{};
  ResizeBar resizeBar_;
  PlaceholderPane view_;
  std::optional<ToolBar> toolBar_;
  DockingGrip grip_{[this](POINT screen) { DockToolBar(screen); }};
  DockSide dockSide_ = DockSide::Top;
  int barThickness_ = 0;  // the height of the bar across the top or the bottom
  com::Ptr<IDropTarget> dropTarget_;
  HMENU ownMenu_ = nullptr;
  HMENU sharedMenu_ = nullptr;
  HOLEMENU descriptor_ = nullptr;
  std::string tipText_;
  bool inPlaceActive_ = false;  // the site was told so
  bool uiActive_ = false;
};

}  // namespace ftp
