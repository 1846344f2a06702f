// Which side the user's primary mouse button is on, from the user's registry, the mouse driver's settings or the
// system.
#pragma once

#include <optional>
#include <string>

namespace terminal {

// The text form of the current user's security identifier, "S-1-5-21-..."; nothing when it cannot be read.
std::optional<std::string> GetUserSidString();
// The registry's word on it: nothing when the key or value is missing.
std::optional<bool> ReadPrimaryButtonForUser();
bool IsMouseSwapped();

struct MouseButtonLayout {
  bool swapped = false;
  bool threeButtons = true;
};
MouseButtonLayout GetMouseButtonLayout();

}  // namespace terminal
