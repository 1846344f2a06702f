#include "xserver/desktop/clipboard/ime_paste.h"

#include "base/bytes.h"
#include "base/text.h"
#include "xserver/core/input/focus.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/desktop/clipboard/bridge.h"
#include "xserver/desktop/clipboard/text_conversion.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/input/keyboard.h"
#include "xserver/desktop/input/mouse.h"

namespace xserver {
namespace {

enum class PasteMethod { MiddleClick, FunctionKey, ShiftInsert };

void Diagnose(const std::string& line) {
  if (frontendLink.logImePaste) LogInformationMessage(Message::Literal, line);
}

void AdvanceNumber() {
  const bool fetched = !ImePastePending();
  if (imePaste.count == 0 || (fetched && imePaste.number == imePaste.count - 1)) {
    ResetImePaste();
  } else if (fetched) {
    ++imePaste.number;
  }
  ++imePaste.count;
}

// The window that takes both keys and clicks and was drawn into last: most likely the text's.
WindowRec* FindPasteTarget(WindowRec& focus) {
  constexpr Mask kNeeded = EventMask::KeyPress | EventMask::ButtonPress;
  WindowRec* best = nullptr;
  TraverseTree(focus, [&](WindowRec& window) {
    if ((window.deliverableEvents & kNeeded) != kNeeded) return Walk::Children;
    const unsigned long id = window.id;
    const unsigned long sequence = window.lastDrawSequence;
    if (!best) {
      Diagnose(base::Format("Start with window w=%8lx, seq = %8lx", id, sequence));
      best = &window;
    } else if (sequence > best->lastDrawSequence) {
      Diagnose(base::Format("seq(w=%8lx) == %8lx > seq(d=%8lx) == %8lx", id, sequence,
                            static_cast<unsigned long>(best->id), static_cast<unsigned long>(best->lastDrawSequence)));
      best = &window;
    }
    return Walk::Children;
  });
  return best;
}

// A window much smaller than its parent is more likely a scroll bar or a text cursor.
WindowRec& PreferMuchLargerParent(WindowRec& window) {
  const int factor = ActiveSetting(Setting::PasteParentFactor);
  WindowRec* parent = window.parent;
  if (factor == 0 || !parent || !parent->parent || !(parent->deliverableEvents & EventMask::KeyPress)) return window;
  if (parent->width <= int64_t{factor} * window.width && parent->height <= int64_t{factor} * window.height)
    return window;
  Diagnose(base::Format("wParent=%8lx (%dx%d) > %dx larger than wIn=%8lx (%dx%d)",
                        static_cast<unsigned long>(parent->id), parent->width, parent->height, factor,
                        static_cast<unsigned long>(window.id), window.width, window.height));
  return *parent;
}

void PasteByMiddleClick(WindowRec& focus) {
  WindowRec* found = FindPasteTarget(focus);
  if (!found) return;
  WindowRec& target = PreferMuchLargerParent(*found);
  const Point activity = PrivateOf(target).activityPoint;
  const Offset point{target.x + activity.x, target.y + activity.y};
  const SpriteOverride pointer{point, target};
  HandleMouseButton({MouseButton::Middle, true}, point);
  HandleMouseButton({MouseButton::Middle, false}, point);
}

void PasteByShiftInsert() {
  // Typing and erasing a blank takes the client's own selection away.
  const auto typeAndErase = [] {
    for (const uint8_t key : {key::kSpace, key::kLeft, key::kDelete}) TypeKey(key);
  };
  typeAndErase();
  TranslateKey({.press = true, .virtualKey = key::kShift, .scanCode = scan_code::kLeftShift});
  TypeKey(key::kInsert);
  TranslateKey({.press = false, .virtualKey = key::kShift, .scanCode = scan_code::kLeftShift});
  typeAndErase();
}

}  // namespace

void PasteImeString(std::string_view text) {
  WindowRec* focus = KeyboardFocus().window;
  if (!focus || text.empty()) return;
  OwnBridgeSelections();
  AdvanceNumber();

  const SelectionText converted = ImeTextToSelection(text);
  imePaste.property = MakeAtom(base::Format("_ZYV_CLIPBOARD_%04d", imePaste.number));
  imePaste.characterCount = converted.characterCount;
  ChangeWindowProperty(*RootWindow(), {.name = imePaste.property,
                                       .type = converted.type,
                                       .data = base::AsBytes(converted.bytes),
                                       .sendEvent = false,
                                       .fromClipboard = true});

  switch (static_cast<PasteMethod>(ActiveSetting(Setting::ImePasteMethod))) {
    case PasteMethod::MiddleClick:
      return PasteByMiddleClick(*focus);
    case PasteMethod::FunctionKey:
      return TypeKey(key::kF18);
    case PasteMethod::ShiftInsert:
      return PasteByShiftInsert();
  }
}

}  // namespace xserver
