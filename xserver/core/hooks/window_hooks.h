// Where the desktop integration takes part in the core's work on windows, input and selections, and
// the state of its own that the lower layers read.
#pragma once

#include <cstddef>

#include "xserver/core/protocol/events.h"
#include "xserver/core/region/geometry.h"
#include "xserver/core/support/hook.h"

namespace xserver {

struct ClientRec;
struct ConvertSelectionReq;
struct DeviceIntRec;
struct Focus;
struct PropertyRec;
struct WindowChanges;
struct WindowRec;

enum class GrabKind : uint8_t { Server = 1, Pointer = 2, Keyboard = 4 };

// The outer corner in the parent, and the size of the inside.
struct WindowPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const WindowPlacement&) const = default;
};

struct WindowHooks {
  // May change the size. True swallows the request.
  Hook<bool(ClientRec&, WindowRec&, const WindowChanges& asked, WindowPlacement& wanted)> PreConfigureWindow;
  Hook<void(WindowRec&, int& borderWidth)> AdjustBorderWidth;
  Hook<void(WindowRec&)> AdjustBorderSize;
  // In place of MoveWindowInStack.
  Hook<WindowRec*(WindowRec&, WindowRec* nextSib)> RestackWindow;
  // False leaves the window unmapped: the desktop maps it later.
  Hook<bool(WindowRec&, ClientRec&)> PreMapWindow{true};
  Hook<void(WindowRec&)> BeforeReparent;
  Hook<void(WindowRec&)> AfterReparent;

  Hook<void(GrabKind)> BeginGrabMode;
  Hook<void(GrabKind)> EndGrabMode;
  Hook<Offset()> GetDesktopPointerPosition;
  // False makes the request succeed without a change.
  Hook<bool(ClientRec&, DeviceIntRec&, const Focus& target)> AllowFocusChange{true};
  // True when the client's redirection of the root is to be granted later.
  Hook<bool(ClientRec&, Mask)> RequestWindowManagerHandover;
  Hook<void(const EventRec&)> NoticeSentEvent;
  Hook<void(size_t width)> KeySymsWidened;

  Hook<void(WindowRec&, PropertyRec&)> PropertyChanged;
  // True when the clipboard bridge has answered the request.
  Hook<bool(ClientRec&, const ConvertSelectionReq&)> ConvertBridgedSelection;
};

inline WindowHooks windowHooks;

inline constexpr int kNoWindowManager = 0;
inline constexpr int kUndecorated = -1;  // nobody manages the windows, not even Windows

struct WindowManagement {
  int wmClientIndex = kNoWindowManager;  // positive: the client that is the X window manager
  // The desktop is configuring an X window itself: nothing is redirected, nothing saved.
  int configureFromWindowsDepth = 0;
  int moveSizeDepth = 0;  // move and size loops of Windows; no ConfigureNotify is sent meanwhile
  int doomedAreaSaveDepth = 0;
};

inline WindowManagement windowManagement;

}  // namespace xserver
