#include "xserver/desktop/manager/hints.h"

#include <algorithm>

#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/desktop/desktop_state.h"

namespace xserver {
namespace {

// A word of a property whose first word holds flags.
struct FlaggedField {
  uint32_t flag;
  size_t word;
};
constexpr FlaggedField kInputHint{0x1, 1};
constexpr FlaggedField kInitialStateHint{0x2, 2};
constexpr FlaggedField kIconWindowHint{0x8, 4};
constexpr FlaggedField kWindowGroupHint{0x40, 8};
constexpr FlaggedField kMotifFunctions{0x1, 1};
constexpr FlaggedField kMotifDecorations{0x2, 2};

constexpr uint32_t kEveryMotifFunction = 0x3E;
constexpr uint32_t kEveryMotifDecoration = 0x7E;

std::span<const uint32_t> ToplevelWords(Atom name, WindowRec& window) {
  return PropertyWords(FindToplevelProperty(name, window));
}

std::optional<uint32_t> Read(std::span<const uint32_t> words, FlaggedField field) {
  if (field.word >= words.size() || !(words[0] & field.flag)) return std::nullopt;
  return words[field.word];
}

// With the lowest bit set, the others name what to leave out.
uint32_t ResolveAll(uint32_t bits, uint32_t every) { return bits & 1 ? ~bits & every : bits; }

}  // namespace

WindowRec* FindClientWindow(WindowRec& top) {
  if (!top.wmClientWindow) return &top;
  WindowRec* found = nullptr;
  TraverseTree(top, [&](WindowRec& window) {
    if (window.wmClientWindow || ClientOf(window.id)->appGroupLeader) return Walk::Children;
    if (window.realized && !FindProperty(window, XA_WM_STATE)) return Walk::SkipChildren;
    found = &window;
    return Walk::Stop;
  });
  return found;
}

PropertyRec* FindToplevelProperty(Atom name, WindowRec& window) {
  const WindowRec* client = FindClientWindow(window);
  return client ? FindProperty(*client, name) : nullptr;
}

std::string_view TextOfProperty(const PropertyRec* property) {
  const std::string_view text = property ? TextOf(property->data) : std::string_view{};
  return text.substr(0, text.find('\0'));
}

std::string_view InstanceName(const PropertyRec* windowClass) {
  const std::string_view name = TextOfProperty(windowClass);
  return windowClass && name.size() < windowClass->data.size() ? name : std::string_view{};
}

bool WindowHasProtocol(WindowRec& window, Atom protocol) {
  return std::ranges::count(ToplevelWords(XA_WM_PROTOCOLS, window), protocol) != 0;
}

XID TransientFor(WindowRec& window) {
  const auto words = ToplevelWords(XA_WM_TRANSIENT_FOR, window);
  return words.empty() ? kNone : words.front();
}

std::optional<SizeHints> NormalHintsOf(WindowRec& window) {
  const auto words = ToplevelWords(XA_WM_NORMAL_HINTS, window);
  if (words.empty()) return std::nullopt;
  return SizeHints::FromWords(words);
}

WmHints WmHintsOf(WindowRec& window) {
  const auto words = ToplevelWords(XA_WM_HINTS, window);
  return {.refusesFocus = Read(words, kInputHint) == 0u,
          .startsIconic = Read(words, kInitialStateHint) == base::ToNumber(WmState::Iconic),
          .iconWindow = Read(words, kIconWindowHint).value_or(kNone),
          .windowGroup = Read(words, kWindowGroupHint).value_or(kNone)};
}

WmStateProperty ReadWmState(const PropertyRec* property) {
  const auto words = PropertyWords(property);
  if (words.empty()) return {};
  return {WmState{words[0]}, words.size() > 1 ? words[1] : kNone};
}

void SetWMState(WindowRec& window, WmState state) {
  if (!WindowsManages() || window.overrideRedirect) return;
  const WmStateProperty stored = ReadWmState(FindToplevelProperty(XA_WM_STATE, window));
  if (stored.state == state) return;
  const uint32_t words[] = {base::ToNumber(state), stored.iconWindow};
  ChangeWindowProperty(window, {.name = XA_WM_STATE, .type = XA_WM_STATE, .format = 32, .data = BytesOfList(words)});
}

std::optional<MotifHints> MotifHintsOf(WindowRec& window) {
  const auto words = ToplevelWords(XA_MOTIF_WM_HINTS, window);
  if (words.empty() || !SettingOn(Setting::MotifHints)) return std::nullopt;
  const uint32_t functions = Read(words, kMotifFunctions).value_or(motif::kAllFunctions);
  const uint32_t decorations = Read(words, kMotifDecorations).value_or(motif::kAllDecorations);
  return MotifHints{ResolveAll(functions, kEveryMotifFunction), ResolveAll(decorations, kEveryMotifDecoration),
                    functions == motif::kAllFunctions && decorations == motif::kAllDecorations};
}

}  // namespace xserver
