// Creation and destruction of windows.
#pragma once

#include <span>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/screen.h"

namespace xserver {

bool CreateRootWindow(ScreenRec& screen);
// Has the screen create the root, gives it its cursor and background, and maps it.
void InitRootWindow(WindowRec& root);
// Gives the window the default background of the root.
void MakeRootTile(WindowRec& window);

struct NewWindow {
  XID id = kNone;
  int x = 0;  // of the outer corner, in the parent
  int y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t borderWidth = 0;
  WindowClass windowClass = WindowClass::CopyFromParent;
  uint8_t depth = 0;
  VisualID visual = kCopyFromParent;
  Mask mask = 0;                       // WindowAttribute bits
  std::span<const uint32_t> values{};  // one for each of them
};

struct CreatedWindow {
  Status status;
  WindowRec* window = nullptr;  // null on failure
};

// The caller registers the window as a resource.
CreatedWindow CreateXWindow(const NewWindow& wanted, WindowRec& parent, ClientRec& client);

// The delete function of windows. Id kNone sends no DestroyNotify for the window itself.
void DeleteWindow(WindowRec& window, XID id);
void DestroySubwindows(WindowRec& window);

}  // namespace xserver
