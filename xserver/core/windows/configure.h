// Moving, resizing and restacking windows, with redirection to a window manager.
#pragma once

#include <optional>
#include <span>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/window.h"

namespace xserver {

// What is to change. The position is that of the outer corner, in the parent.
struct WindowChanges {
  std::optional<int> x{};
  std::optional<int> y{};
  std::optional<int> width{};
  std::optional<int> height{};
  std::optional<int> borderWidth{};
  std::optional<XID> sibling{};
  std::optional<StackMode> stackMode{};

  bool Moves() const { return x || y; }
  bool Resizes() const { return width || height; }
  Mask ValueMask() const;
};

// From the server client, no changes at all reports the window's geometry to its clients.
Status ConfigureWindow(WindowRec& window, WindowChanges changes, ClientRec& client);
// The same for the value list of a request.
Status ConfigureWindow(WindowRec& window, Mask mask, std::span<const uint32_t> values, ClientRec& client);

}  // namespace xserver
