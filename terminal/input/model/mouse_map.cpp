/*
 * Binds mouse events to actions in a flat array, whose index is computed from button, modifiers
 * and double click. One current map is shared by the whole program. The defaults come from the
 * site's document, which can only be loaded into the current maps, so these are set aside during
 * the load. A dialog gathers its changes in a list laid over the current map, and the commit
 * writes them into it.
 */
#include "terminal/input/model/mouse_map.h"

#include <algorithm>
#include <utility>

#include "terminal/input/model/key_map.h"

namespace terminal {
namespace {

using enum Modifier;
using enum MouseButton;

constexpr Modifier kIndexBits[] = {Shift, Alt, Ctrl};
constexpr int kModifierCombinations = 8;
// Six blocks of eight modifier combinations come before the double clicks, so a button number may
// be 5 at most: 5 * 8 + 7 = 47.
constexpr int kDoubleClickOffset = 48;

constexpr std::pair<MouseEvent, CommandId> kDefaults[] = {
    {{{}, Left}, CommandId::MouseSelect},
    {{Shift, Left}, CommandId::MouseExtendSelection},
    {{Ctrl, Left}, CommandId::MouseColumnSelect},
    {{{}, Left, true}, CommandId::MouseSelectWord},
    {{{}, Right}, CommandId::MousePopupMenu},
    {{Ctrl, Right}, CommandId::MousePositionHostCursor},
    {{Shift, Right}, CommandId::MouseSendWordCR},
    {{Alt, Left}, CommandId::MouseSelect},
    {{Alt, Left, true}, CommandId::MouseSelectWord},
    {{{}, Middle}, CommandId::MouseSelect},
    {{{}, Middle, true}, CommandId::MouseSelectWord},
};

}  // namespace

std::optional<int> MouseMapIndex(MouseEvent event) {
  if (event.button < Left || event.button > Right) return std::nullopt;
  int index = base::ToNumber(event.button) * kModifierCombinations + (event.doubleClick ? kDoubleClickOffset : 0);
  // Shift adds 1, Alt 2 and Ctrl 4, so a double click with Shift and Ctrl has the index button * 8
  // + 48 + 5.
  for (size_t bit = 0; bit < std::size(kIndexBits); ++bit) index += event.modifiers.Has(kIndexBits[bit]) << bit;
  return index;
}

std::vector<MouseEvent> AllMouseEvents() {
  std::vector<MouseEvent> events;
  for (const bool doubleClick : {false, true}) {
    for (const MouseButton button : {Left, Middle, Right}) {
      for (uint8_t bits = 0; bits < kModifierCombinations; ++bits)
        events.push_back({Modifiers::FromBits(bits), button, doubleClick});
    }
  }
  // The index has its own order of modifier bits, which need not be that of Modifiers, so the
  // loops alone do not ensure index order.
  std::ranges::sort(events, {}, MouseMapIndex);
  return events;
}

KeyAction DefaultMouseAction(MouseEvent event) {
  for (const auto& [defaultEvent, command] : kDefaults) {
    if (defaultEvent == event) return KeyAction{command};
  }
  return {};
}

MouseMap::MouseMap() {
  for (const auto& [event, command] : kDefaults) SetMouseAction(event, KeyAction{command});
}

KeyAction MouseMap::GetMouseAction(MouseEvent event) const {
  const auto index = MouseMapIndex(event);
  return index ? actions_[*index] : KeyAction{};
}

std::optional<int> MouseMap::SetMouseAction(MouseEvent event, KeyAction action) {
  const auto index = MouseMapIndex(event);
  if (index) actions_[*index] = std::move(action);
  return index;
}

MouseMap& CurrentMouseMap() {
  static MouseMap map;
  return map;
}

// Loading the site's document replaces both current maps, so they are put back afterwards.
MouseMap DefaultMouseMap() {
  KeyMapTable keys = CurrentKeyMap();
  // The document is loaded over the built-in defaults, not over the user's map, so an event that
  // it leaves out keeps its built-in action.
  MouseMap mouse = std::exchange(CurrentMouseMap(), {});
  const bool loaded = LoadSiteMouseMapDocument();
  CurrentKeyMap() = std::move(keys);
  // One swap puts the user's map back and leaves the loaded one in the local variable.
  std::swap(mouse, CurrentMouseMap());
  return loaded ? mouse : MouseMap{};
}

void ResetMouseMap() { CurrentMouseMap() = DefaultMouseMap(); }

void PendingMouseChanges::AddPendingMouseChange(MouseEvent event, KeyAction action) {
  // The comparison is with the newest pending action, not the stored one. Changing A to B and back
  // to A therefore leaves two entries, and the changes still count as pending.
  if (action != GetPendingMouseAction(event)) changes_.emplace_back(event, std::move(action));
}

KeyAction PendingMouseChanges::GetPendingMouseAction(MouseEvent event) const {
  const auto newest =
      std::find_if(changes_.rbegin(), changes_.rend(), [=](const auto& change) { return change.first == event; });
  return newest == changes_.rend() ? CurrentMouseMap().GetMouseAction(event) : newest->second;
}

void PendingMouseChanges::FillPendingWithDefaults() {
  // Fetched once, before the loop, since each call loads the site's document. The current map is
  // back in place by then, so the loop compares with the user's own actions.
  const MouseMap defaults = DefaultMouseMap();
  for (const MouseEvent event : AllMouseEvents()) AddPendingMouseChange(event, defaults.GetMouseAction(event));
}

void PendingMouseChanges::CommitPendingMouseChanges() {
  // Changes are applied in the order they were made, so the last one for an event wins.
  for (auto& [event, action] : std::exchange(changes_, {})) CurrentMouseMap().SetMouseAction(event, std::move(action));
}

}  // namespace terminal
