/*
 * Decides what a client that is not trusted may reach, and blanks the image pixels it may not see.
 * Each check lets trusted clients through first, then judges the current request by its opcode, by
 * who owns the target, or by the site policy, and logs what it refuses. The resource check passes
 * property requests on, because CheckPropertyAccess judges those by the rules. LoadSitePolicy
 * fills the shared policy and must keep it sorted by atom, since the rule lookup is a binary
 * search.
 */
#include "xserver/ext/security/access_checks.h"

#include <algorithm>

#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/input/device.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/platform/platform.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/opcodes.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/records/window.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/ext/security/authorizations.h"

namespace xserver::security {
namespace {

constexpr std::string_view kPolicyFileName = "ztpolicy";
constexpr std::string_view kUnnamedDevice = "unnamed";

// requiredProperty counts only for WithProperty rules and is kNone in the others. Without a
// requiredValue, it is enough that the window has the property.
struct PropertyRule {
  Atom name;
  WindowRestriction windows;
  Atom requiredProperty;
  std::optional<std::string> requiredValue;
  Action read;
  Action write;
  Action destroy;
};

struct LoadedPolicy {
  std::vector<PropertyRule> rules;  // by atom, and in file order within one atom
  std::vector<std::string> sitePolicies;
};

LoadedPolicy policy;

// Opcodes of LBX's own property requests, which the property check governs.
constexpr uint8_t kLbxChangeProperty = 23;
constexpr uint8_t kLbxGetProperty = 24;

bool Is(uint8_t major, Opcode opcode) { return major == static_cast<uint8_t>(opcode); }

bool OneOf(uint8_t major, std::initializer_list<Opcode> opcodes) {
  return std::ranges::any_of(opcodes, [major](Opcode opcode) { return Is(major, opcode); });
}

// Reads a word of the current request, which must be long enough.
std::optional<uint32_t> RequestWord(const ClientRec& client, size_t offset) {
  const std::span<const uint8_t> request = client.Request();
  if (request.size() < offset + 4) return std::nullopt;
  uint32_t word;
  // Copied byte by byte, so the offset need not be aligned for a uint32_t.
  std::copy_n(request.begin() + static_cast<std::ptrdiff_t>(offset), 4, reinterpret_cast<uint8_t*>(&word));
  return word;
}

// An untrusted client may watch the root for property changes and structure, and nothing else.
bool HarmlessRootSelection(const ClientRec& client) {
  constexpr Mask kAllowed = EventMask::PropertyChange | EventMask::StructureNotify;
  const auto mask = RequestWord(client, 8);
  const auto events = RequestWord(client, 12);
  // The mask is compared whole, not tested for a bit: only when the event mask is the sole
  // attribute set is the word at offset 12 sure to be its value. A request too short for either
  // word fails.
  return mask == WindowAttribute::EventMask && events && (*events & ~kAllowed) == 0;
}

// What a client sends a window manager through the root.
bool HarmlessRootEvent(const ClientRec& client) {
  const auto mask = RequestWord(client, 8);
  // Byte 1 is SendEvent's propagate flag, which must be off. The event itself starts at byte 12,
  // so 13 bytes are needed to read its type.
  if (client.Request().size() < 13 || client.requestBuffer[1] != 0 || !mask) return false;
  // These masks must match exactly; StructureNotify together with ColormapChange, for example, is
  // refused.
  const bool maskAllowed = *mask == EventMask::StructureNotify ||
                           *mask == (EventMask::SubstructureRedirect | EventMask::SubstructureNotify) ||
                           *mask == EventMask::ColormapChange;
  const auto type = EventType(client.requestBuffer[12]);
  return maskAllowed &&
         (type == EventType::UnmapNotify || type == EventType::ConfigureRequest || type == EventType::ClientMessage);
}

// Governs windows and drawables that belong to the server itself, such as the root. The opcodes
// listed first pass whatever their arguments, while the next two depend on the contents of the
// request.
bool ServerDrawableAllowed(const ClientRec& client) {
  const uint8_t major = client.MajorOpcode();
  if (OneOf(major, {Opcode::CreateXWindow, Opcode::GetWindowAttributes, Opcode::GrabPointer, Opcode::UngrabButton,
                    Opcode::CreatePixmap, Opcode::CreateGC, Opcode::CreateColormap, Opcode::QueryBestSize}))
    return true;
  if (Is(major, Opcode::ChangeWindowAttributes)) return HarmlessRootSelection(client);
  if (Is(major, Opcode::SendEvent)) return HarmlessRootEvent(client);
  // An extension's major opcode is assigned at run time, so it is looked up by name.
  const ExtensionEntry* lbx = FindExtension("LBX");
  return lbx && major == lbx->majorOpcode &&
         (client.MinorOpcode() == kLbxChangeProperty || client.MinorOpcode() == kLbxGetProperty);
}

std::string_view AtomText(Atom atom) {
  const std::string* name = NameForAtom(atom);
  return name ? std::string_view(*name) : std::string_view();
}

// An id without a client record counts as untrusted.
TrustLevel OwnerTrust(XID id) {
  const ClientRec* owner = ClientOf(id);
  return owner ? owner->trustLevel : TrustLevel::Untrusted;
}

void AuditResourceRefusal(const ClientRec& client, XID id) {
  const int owner = ClientIndexOf(id);
  const uint8_t major = client.MajorOpcode();
  if (OneOf(major, {Opcode::ChangeProperty, Opcode::DeleteProperty, Opcode::GetProperty})) {
    LogInformationMessage(Message::PropertyRefused, client.index, major, id,
                          AtomText(RequestWord(client, 8).value_or(kNone)), owner);
  } else {
    LogInformationMessage(Message::ResourceRefused, client.index, major, id, owner);
  }
}

bool ResourceAllowed(ClientRec& client, XID id, TypeWord type, void* value) {
  const uint8_t major = client.MajorOpcode();
  // Their property is what counts, and the property check governs that.
  if (OneOf(major, {Opcode::GetGeometry, Opcode::QueryTree, Opcode::ChangeProperty, Opcode::DeleteProperty,
                    Opcode::GetProperty, Opcode::ListProperties, Opcode::TranslateCoords, Opcode::RotateProperties}))
    return true;
  if (ClientIndexOf(id) != 0) {
    // The levels must be equal; neither one includes the other. Across levels, only the default
    // colormap of the client's application group passes.
    if (OwnerTrust(id) == client.trustLevel) return true;
    return type == kColormapResource && id == appGroupHooks.DefaultColormap(client);
  }
  if (type == kWindowResource || (type & ResourceClass::Drawable)) return ServerDrawableAllowed(client);
  // The cast holds only because the type matches exactly, so this test must come before value is
  // used.
  if (type == authorizationTypes.authorization)
    return static_cast<SecurityAuthorization*>(value)->trustLevel == client.trustLevel;
  // Of the server's remaining resources, only colormaps are open.
  return type == kColormapResource;
}

// Where key events would go now, and whether one of the clients that would get them is untrusted.
bool KeyEventsReachUntrusted() {
  constexpr Mask kKeyEvents = EventMask::KeyPress | EventMask::KeyRelease;
  const Focus focus = inputInfo.keyboard->focus->target;
  if (focus.IsNone()) return false;
  WindowRec* start = sprite.window;
  const WindowRec* last = nullptr;
  if (focus.window) {
    last = focus.window;
    // With a focus window, the walk starts at the pointer's window if that lies inside the focus
    // window, else at the focus window itself. Without one, focus follows the pointer and last
    // stays null, so the walk can go up to the root.
    if (!start || (start != focus.window && !IsParent(*focus.window, *start))) start = focus.window;
  }
  for (WindowRec* window = start; window; window = window->parent) {
    bool selected = false;
    bool untrusted = false;
    if (window->eventMask & kKeyEvents) {
      selected = true;
      untrusted |= OwnerTrust(window->id) == TrustLevel::Untrusted;
    }
    if (window->optional) {
      for (const OtherClient& other : window->optional->otherClients) {
        if (!(other.mask & kKeyEvents)) continue;
        selected = true;
        untrusted |= OwnerTrust(other.resource) == TrustLevel::Untrusted;
      }
    }
    // The nearest window on which anyone selects key events settles the answer, and one untrusted
    // selector there is enough. This comes before the propagation test, which matters only where
    // nobody selected.
    if (selected) return untrusted;
    if (window->optional && (window->optional->dontPropagateMask & kKeyEvents)) return false;
    if (window == last) return false;
  }
  return false;
}

bool HasMatchingString(const PropertyRec& property, std::string_view pattern) {
  if (property.type != XA_STRING || property.format != 8) return false;
  std::string_view strings(reinterpret_cast<const char*>(property.data.data()), property.data.size());
  // The data may hold several strings separated by NULs: "a\0b\0" tests "a" and "b", and the last
  // NUL adds no empty string. An empty property matches no pattern.
  while (!strings.empty()) {
    const size_t end = strings.find('\0');
    if (MatchesPattern(strings.substr(0, end), pattern)) return true;
    strings.remove_prefix(end == std::string_view::npos ? strings.size() : end + 1);
  }
  return false;
}

bool RuleApplies(const PropertyRule& rule, const WindowRec& window) {
  switch (rule.windows) {
    case WindowRestriction::AnyWindow:
      return true;
    case WindowRestriction::RootWindows:
      return !window.parent;
    case WindowRestriction::WithProperty: {
      const PropertyRec* property = FindProperty(window, rule.requiredProperty);
      return property && (!rule.requiredValue || HasMatchingString(*property, *rule.requiredValue));
    }
  }
  return false;
}

Action ActionFor(const PropertyRule& rule, Access access) {
  // Takes the greatest action among the kinds of access asked for, so a combined read and write
  // gets the larger of the two. This rests on the order of Action's values.
  Action action = Action::Allow;
  if (Includes(access, Access::Read)) action = std::max(action, rule.read);
  if (Includes(access, Access::Write)) action = std::max(action, rule.write);
  if (Includes(access, Access::Destroy)) action = std::max(action, rule.destroy);
  return action;
}

Action PolicyAction(const WindowRec& window, Atom property, Access access) {
  const auto [first, last] = std::ranges::equal_range(policy.rules, property, {}, &PropertyRule::name);
  // The first rule in file order that applies decides, even if a later one would give another
  // action. When none applies, as with an empty policy, the result is Error.
  const auto rule = std::find_if(first, last, [&](const PropertyRule& each) { return RuleApplies(each, window); });
  return rule == last ? Action::Error : ActionFor(*rule, access);
}

// Clears `count` pixels from `first` in a row of pixels narrower than a byte.
void ClearNarrowPixels(std::span<uint8_t> row, int first, int count, int bitsPerPixel, bool msbFirst) {
  for (int bit = first * bitsPerPixel; bit < (first + count) * bitsPerPixel; ++bit) {
    // With 4 bits per pixel, pixel 1 covers bits 4 to 7: shifts 3 to 0, the low half of the byte,
    // when the most significant bit comes first, and shifts 4 to 7, the high half, otherwise.
    const int shift = msbFirst ? 7 - bit % 8 : bit % 8;
    row[static_cast<size_t>(bit / 8)] &= static_cast<uint8_t>(~(1u << shift));
  }
}

}  // namespace

// ClientStartsRunning installs this as the CheckAccess hook of clients that are not trusted.
bool CheckResourceIDAccess(ClientRec& client, XID id, TypeWord type, Access access, void* value) {
  // A lookup made while a server report's box is open comes from the box's message loop, not from a request.
  if (client.Trusted() || reportBoxCount > 0 || access == Access::Unknown) return true;
  if (ResourceAllowed(client, id, type, value)) return true;
  AuditResourceRefusal(client, id);
  return false;
}

bool CheckDeviceAccess(ClientRec& client, DeviceIntRec& device, bool fromRequest) {
  // Only the keyboard is guarded; other devices pass.
  if (client.Trusted() || &device != inputInfo.keyboard) return true;
  const uint8_t major = client.MajorOpcode();
  // These requests change the keyboard for all clients, so they are refused wherever the key
  // events would go.
  if (fromRequest &&
      OneOf(major, {Opcode::ChangeKeyboardMapping, Opcode::ChangeKeyboardControl, Opcode::SetModifierMapping})) {
    LogInformationMessage(Message::DeviceRequestRefused, client.index, major);
    return false;
  }
  // While the keyboard is grabbed, the grab's holder gets the keys, so it must be a client that is
  // not trusted; a grab without a client refuses. Ungrabbed, the answer depends on where the focus
  // would send them.
  const bool allowed =
      device.grab ? device.grab->Client() && !device.grab->Client()->Trusted() : KeyEventsReachUntrusted();
  if (allowed) return true;
  const std::string_view name = device.name.empty() ? kUnnamedDevice : std::string_view(device.name);
  if (fromRequest)
    LogInformationMessage(Message::DeviceRequestDenied, client.index, major, device.id, name);
  else
    LogInformationMessage(Message::DeviceAccessDenied, client.index, device.id, name);
  return false;
}

PropertyVerdict CheckPropertyAccess(ClientRec& client, WindowRec& window, Atom property, Access access) {
  // The policy protects only windows of trusted owners; the others are open to untrusted clients
  // without a rule lookup.
  if (client.Trusted() || OwnerTrust(window.id) == TrustLevel::Untrusted) return PropertyVerdict::Allow;
  const Action action = PolicyAction(window, property, access);
  if (action != Action::Allow)
    LogInformationMessage(Message::PropertyRefused, client.index, client.MajorOpcode(), window.id, AtomText(property),
                          ClientIndexOf(window.id));
  // The cast needs PropertyVerdict and Action to keep the same numbers for the same outcomes.
  return static_cast<PropertyVerdict>(action);
}

void CensorImage(ClientRec&, const RegionRec& visible, size_t rowBytes, DrawableRec& drawable, Rect band,
                 ImageFormat format, std::span<uint8_t> image) {
  const BoxRec box{band.x, band.y, static_cast<int16_t>(band.x + band.width),
                   static_cast<int16_t>(band.y + band.height)};
  // What remains are the parts of the requested band outside the visible region. They lie within
  // the band, so the row and pixel offsets below stay inside the image.
  const RegionRec censored = miSubtract(RegionRec(box), visible);
  // Outside ZPixmap, the image holds one bit per pixel, whatever the drawable's depth.
  const int bitsPerPixel = format == ImageFormat::ZPixmap ? drawable.bitsPerPixel : 1;
  const bool msbFirst =
      (bitsPerPixel == 1 ? screenInfo.bitmapBitOrder : screenInfo.imageByteOrder) == BitOrder::MsbFirst;
  for (const BoxRec& part : censored.Boxes()) {
    for (int y = part.y1 - band.y; y < part.y2 - band.y; ++y) {
      const std::span<uint8_t> row = image.subspan(static_cast<size_t>(y) * rowBytes, rowBytes);
      const int first = part.x1 - band.x;
      if (bitsPerPixel >= 8) {
        // With a band at x 10 and a hidden part from x 14 to 17 at 32 bits per pixel, first is 4,
        // so 12 bytes are cleared from byte 16 of the row.
        const size_t bytes = static_cast<size_t>(bitsPerPixel / 8);
        std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(first * bytes), part.Width() * bytes, 0);
      } else {
        ClearNarrowPixels(row, first, part.Width(), bitsPerPixel, msbFirst);
      }
    }
  }
}

void LoadSitePolicy() {
  // The old rules go first, so a path that is too long or a file that cannot be read leaves an
  // empty policy, not the previous one.
  FreeSitePolicy();
  // No separator is added, so the directory setting has to end with one.
  const std::string path = StoredSetting(StringSetting::UserDirectory) + std::string(kPolicyFileName);
  if (path.size() > kMaxSettingLength) return;
  const std::optional<FileContents> file = ReadFileContents(path);
  if (!file) return;
  SitePolicy parsed = ParseSitePolicy({reinterpret_cast<const char*>(file->bytes.data()), file->bytes.size()});
  for (const PropertyRuleText& rule : parsed.rules) {
    const Atom required = rule.windows == WindowRestriction::WithProperty ? MakeAtom(rule.requiredProperty) : kNone;
    // MakeAtom creates the atom if need be, so a rule can name a property that no client has used
    // yet.
    const Atom name = MakeAtom(rule.name);
    // After every rule of a smaller or equal atom, so that one atom's rules keep their order.
    const auto at = std::ranges::upper_bound(policy.rules, name, {}, &PropertyRule::name);
    // A new rule for atom 5 among rules for 5, 5 and 9 goes in just before the 9. The values
    // follow the order of PropertyRule's fields.
    policy.rules.insert(at, {name, rule.windows, required, rule.requiredValue, rule.read, rule.write, rule.destroy});
  }
  policy.sitePolicies = std::move(parsed.sitePolicies);
}

// Drops the rules and the site policy strings together; until the next load, PolicyAction answers
// Error for every property.
void FreeSitePolicy() { policy = {}; }

std::vector<std::string> SitePolicyStrings() { return policy.sitePolicies; }

}  // namespace xserver::security
