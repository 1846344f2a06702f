#include "xserver/desktop/clipboard/answers.h"

#include "base/bytes.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/desktop/clipboard/bitmaps.h"
#include "xserver/desktop/clipboard/bridge.h"
#include "xserver/desktop/clipboard/ime_paste.h"
#include "xserver/desktop/clipboard/text_conversion.h"
#include "xserver/desktop/manager/hints.h"

namespace xserver {
namespace {

struct Conversion {
  Atom type;
  uint8_t format;
  base::ByteVector bytes;
};

Conversion Words(Atom type, std::initializer_list<uint32_t> words) {
  const base::ByteSpan bytes = BytesOfList(words);
  return {type, 32, {bytes.begin(), bytes.end()}};
}

// Of the window, or of its nearest ancestor that has a class.
std::string_view InheritedInstanceName(const WindowRec& window) {
  const WindowRec* named = &window;
  while (named->parent && !FindProperty(*named, XA_WM_CLASS)) named = named->parent;
  return InstanceName(FindProperty(*named, XA_WM_CLASS));
}

bool CanGive(const PropertyRec& stored, Atom target) {
  if (target == XA_BITMAP || target == XA_PIXMAP) return stored.type == target && PixmapNamedBy(stored);
  if (stored.type == target) return true;
  const bool generalText = stored.type == XA_STRING || stored.type == XA_TEXT || stored.type == XA_COMPOUND_TEXT;
  return generalText && IsTextType(target) && target != XA_IBM_850;
}

std::optional<Conversion> ConvertData(const PropertyRec& stored, const ConvertSelectionReq& request,
                                      const WindowRec& requestor) {
  // This client asks for TEXT or COMPOUND_TEXT, and takes nothing but STRING.
  const bool stringOnly = (request.target == XA_TEXT || request.target == XA_COMPOUND_TEXT) &&
                          InstanceName(FindProperty(requestor, XA_WM_CLASS)) == "aixterm";
  const Atom target = stringOnly ? XA_STRING : request.target;
  if (stringOnly ? stored.type != XA_STRING && stored.type != XA_TEXT : !CanGive(stored, target)) return std::nullopt;

  Conversion result{stringOnly || target == XA_IBM_932 ? target : stored.type, stored.format, stored.data};
  // And this one expects a terminator.
  if (result.format == 8 && request.selection == XA_CLIPBOARD && InheritedInstanceName(requestor) == "vuepad")
    result.bytes.push_back(0);
  return result;
}

std::optional<Conversion> Convert(const PropertyRec& stored, size_t characterCount, const ConvertSelectionReq& request,
                                  const WindowRec& requestor) {
  switch (request.target) {
    case XA_TARGETS:
      return IsTextType(stored.type) && stored.type != XA_STRING ? Words(XA_ATOM, {stored.type, XA_STRING, XA_IBM_932})
                                                                 : Words(XA_ATOM, {stored.type});
    case XA_TIMESTAMP: {
      // While a paste waits, any selection is answered from it, owned or not; one without an owner was never set.
      const auto* selection = FindSelection(request.selection);
      return Words(XA_INTEGER, {selection ? selection->lastTimeChanged.milliseconds : 0u});
    }
    case XA_SUN_SELN_FIRST:
      return Words(request.target, {1});
    case XA_SUN_SELN_LAST:
    case XA_LENGTH:
      return Words(request.target, {stored.size});
    case XA_LENGTH_CHARS:
      return Words(request.target, {static_cast<uint32_t>(characterCount)});
    default:
      return ConvertData(stored, request, requestor);
  }
}

// Gives the property that holds the answer, or kNone.
Atom ConvertServerSelection(ClientRec& client, const ConvertSelectionReq& request) {
  const PropertyRec* pasted = ImePastePending() ? FindProperty(*RootWindow(), imePaste.property) : nullptr;
  const PropertyRec* stored = pasted ? pasted : FindProperty(*RootWindow(), request.selection);
  WindowRec* requestor = LookupWindow(request.requestor, client);
  if (!stored || !requestor) return kNone;
  const auto conversion =
      Convert(*stored, pasted ? imePaste.characterCount : clipboardBridge.characterCount, request, *requestor);
  if (!conversion) return kNone;

  // Asking about the string is not yet fetching it.
  if (pasted && IsTextType(conversion->type)) imePaste.property = kNone;
  const Atom property = request.property != kNone ? request.property : request.target;
  const Status status = ChangeWindowProperty(*requestor, {.name = property,
                                                          .type = conversion->type,
                                                          .format = conversion->format,
                                                          .data = conversion->bytes,
                                                          .fromClipboard = true});
  return status == Success ? property : kNone;
}

}  // namespace

bool ConvertSelectionHook(ClientRec& client, const ConvertSelectionReq& request) {
  // The string of the input method is the answer to every request until a client has fetched it.
  if (!ImePastePending()) {
    const SelectionRec* selection = FindSelection(request.selection);
    if (!selection || !selection->window) return false;
    WindowRec* owner = selection->window;
    if (client.CheckAccess && !client.CheckAccess(client, owner->id, kWindowResource, Access::Read, owner))
      return false;
    if (owner != RootWindow() || !IsBridgeSelection(request.selection)) return false;
  }
  SendSelectionNotify(client, request, ConvertServerSelection(client, request));
  return true;
}

}  // namespace xserver
