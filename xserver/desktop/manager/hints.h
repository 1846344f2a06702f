// The properties by which clients speak to a window manager. A field that a property does not reach
// counts as absent.
#pragma once

#include <optional>
#include <string_view>

#include "xserver/core/records/window.h"
#include "xserver/desktop/rules/size_hints.h"

namespace xserver {

// The client's window inside a window manager's frame, if there is one; any other window is its own.
WindowRec* FindClientWindow(WindowRec& window);
// The property of that client window.
PropertyRec* FindToplevelProperty(Atom name, WindowRec& window);

// Both are empty for a null property. The instance name is the first string of WM_CLASS.
std::string_view TextOfProperty(const PropertyRec* property);
std::string_view InstanceName(const PropertyRec* windowClass);

bool WindowHasProtocol(WindowRec& window, Atom protocol);
XID TransientFor(WindowRec& window);
std::optional<SizeHints> NormalHintsOf(WindowRec& window);

enum class WmState : uint32_t { Withdrawn = 0, Normal = 1, Iconic = 3 };

struct WmHints {
  bool refusesFocus = false;
  bool startsIconic = false;
  XID iconWindow = kNone;
  XID windowGroup = kNone;
};

WmHints WmHintsOf(WindowRec& window);

struct WmStateProperty {
  std::optional<WmState> state;
  XID iconWindow = kNone;
};

WmStateProperty ReadWmState(const PropertyRec* property);
// Keeps WM_STATE as a window manager would; nothing happens unless Windows manages the window.
void SetWMState(WindowRec& window, WmState state);

namespace motif {
enum Function : uint32_t {
  kAllFunctions = 0x1,
  kResize = 0x2,
  kMove = 0x4,
  kMinimize = 0x8,
  kMaximize = 0x10,
  kClose = 0x20
};
enum Decoration : uint32_t {
  kAllDecorations = 0x1,
  kBorder = 0x2,
  kResizeHandles = 0x4,
  kTitle = 0x8,
  kMenu = 0x10,
  kMinimizeButton = 0x20,
  kMaximizeButton = 0x40,
};
}  // namespace motif

// What the window is to have, with "all but these" resolved.
struct MotifHints {
  uint32_t functions;
  uint32_t decorations;
  bool unrestricted;  // they ask for just everything
};

// None also when the settings ignore these hints.
std::optional<MotifHints> MotifHintsOf(WindowRec& window);

}  // namespace xserver
