// What each click in the terminal window does.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "terminal/common/hook.h"
#include "terminal/common/mouse_event.h"
#include "terminal/input/model/key_action.h"

namespace terminal {

// Nothing for a button that does not exist.
std::optional<int> MouseMapIndex(MouseEvent event);
// Every event that can be bound, in the order of its index.
std::vector<MouseEvent> AllMouseEvents();
KeyAction DefaultMouseAction(MouseEvent event);

class MouseMap {
 public:
  // The built-in defaults.
  MouseMap();

  KeyAction GetMouseAction(MouseEvent event) const;
  // Gives the event's index; an event of a button that does not exist is ignored, and has none.
  std::optional<int> SetMouseAction(MouseEvent event, KeyAction action);

 private:
  std::array<KeyAction, 96> actions_;
};

MouseMap& CurrentMouseMap();

// Installed by the document reader: loads the site defaults' keys and mouse into the current maps.
// False when the site has no key map part.
inline Hook<bool()> LoadSiteKeyMapDocument;
// The same, but false without loading when the site's document holds no mouse map.
inline Hook<bool()> LoadSiteMouseMapDocument;

// The site's map, or else the built-in one.
MouseMap DefaultMouseMap();
void ResetMouseMap();

// The changes that a dialog has made but not yet stored.
class PendingMouseChanges {
 public:
  void AddPendingMouseChange(MouseEvent event, KeyAction action);
  KeyAction GetPendingMouseAction(MouseEvent event) const;
  bool HasPendingMouseChanges() const { return !changes_.empty(); }
  void FillPendingWithDefaults();
  void CommitPendingMouseChanges();
  void DiscardPendingMouseChanges() { changes_.clear(); }

 private:
  std::vector<std::pair<MouseEvent, KeyAction>> changes_;
};

}  // namespace terminal
