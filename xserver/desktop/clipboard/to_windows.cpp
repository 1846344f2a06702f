#include "xserver/desktop/clipboard/to_windows.h"

#include <algorithm>
#include <deque>

#include "base/win/clipboard.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/desktop/clipboard/bitmaps.h"
#include "xserver/desktop/clipboard/bridge.h"
#include "xserver/desktop/clipboard/text_conversion.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/private_messages.h"

namespace xserver {
namespace {

// What is asked for in turn, of an owner that refuses to list its targets.
constexpr Atom kFallbackChain[] = {XA_TARGETS, XA_PIXMAP, XA_BITMAP,    XA_TEXT, XA_IBM_932, XA_IBM_850, XA_ISO8859_1,
                                   XA_EUCJP,   XA_EUC,    XA_IBM_EUCJP, XA_SJIS, XA_ROMAN8,  XA_STRING};
// Among the targets that an owner lists.
constexpr Atom kPreferredTargets[] = {XA_TEXT, XA_IBM_932, XA_IBM_850, XA_ISO8859_1, XA_EUCJP,  XA_IBM_EUCJP,
                                      XA_SJIS, XA_EUC,     XA_ROMAN8,  XA_STRING,    XA_PIXMAP, XA_BITMAP};

struct PostedRequest {
  Atom selection;
  Atom target;
  Time time;
};

struct Negotiation {
  Atom currentTarget = kNone;
  std::deque<PostedRequest> posted;
  std::optional<SelectionRec> guardedOwner;
};

Negotiation negotiation;

Atom OwnType() { return clipboardBridge.ownFormat ? clipboardBridge.ownFormat->type : kNone; }

SelectionRec MainSelectionOwner() {
  const SelectionRec* selection = FindSelection(MainSelection());
  return selection ? *selection : SelectionRec{};
}

// Target kNone ends the negotiation.
void RequestSelectionConversion(Atom selection, Atom target, Time time) {
  negotiation.currentTarget = target;
  if (target != kNone && PostMessageA(ScreenWindow(), kSendSelectionRequestMessage, 0, 0))
    negotiation.posted.push_back({selection, target, time});
}

Atom TargetAfter(Atom refused) {
  const auto found = std::ranges::find(kFallbackChain, refused);
  if (found == std::end(kFallbackChain)) return kNone;
  if (found + 1 != std::end(kFallbackChain)) return found[1];
  return std::ranges::count(kFallbackChain, OwnType()) == 0 ? OwnType() : kNone;
}

Atom BestTarget(const PropertyRec* list) {
  if (!list || (list->type != XA_ATOM && list->type != XA_TARGETS)) return kNone;
  const std::span<const Atom> offered = PropertyWords(list);
  if (OwnType() != kNone && std::ranges::count(offered, OwnType()) != 0) return OwnType();
  const auto best = std::ranges::find_first_of(kPreferredTargets, offered);
  return best == std::end(kPreferredTargets) ? kNone : *best;
}

ClipboardData Terminated(UINT format, base::ByteSpan bytes) {
  ClipboardData data{format, {bytes.begin(), bytes.end()}, {}};
  data.bytes.push_back(0);
  return data;
}

}  // namespace

void RequestMainSelection() {
  const SelectionRec owner = MainSelectionOwner();
  if (owner.client && !owner.client->IsServer())
    RequestSelectionConversion(owner.selection, XA_TARGETS, owner.lastTimeChanged.milliseconds);
}

void SendPostedSelectionRequest() {
  if (negotiation.posted.empty()) return;
  const PostedRequest request = negotiation.posted.front();
  negotiation.posted.pop_front();
  if (const SelectionRec* selection = FindSelection(request.selection)) {
    SendSelectionRequest(*selection, RootWindow()->id, request.target, MainSelection(), request.time);
  }
}

void HandleSelectionNotify(const SelectionNotifyEvent& event) {
  if (event.requestor != RootWindow()->id) return;
  if (event.property == kNone) {
    RequestSelectionConversion(
        event.selection, event.target == negotiation.currentTarget ? TargetAfter(event.target) : kNone, event.time);
  } else if (event.target == XA_TARGETS) {
    RequestSelectionConversion(event.selection, BestTarget(FindProperty(*RootWindow(), event.selection)),
                               currentTime.milliseconds);
  } else {
    frontendLink.NotifyCaptureDialog();
  }
}

void PutSelectionIntoClipboard(const PropertyRec& property) {
  if (property.name != MainSelection() || property.fromClipboard || property.HeldByProxy()) return;
  if (negotiation.guardedOwner == MainSelectionOwner()) return;
  negotiation.guardedOwner.reset();
  if (auto data = ConvertSelectionDataForClipboard(property)) PutOnClipboard(ScreenWindow(), std::move(*data));
}

void RememberClipboardOwner() { negotiation.guardedOwner = MainSelectionOwner(); }

void ResetSelectionExport() { negotiation = {}; }

std::optional<ClipboardData> ConvertSelectionDataForClipboard(const PropertyRec& property) {
  if (PixmapRec* pixmap = PixmapNamedBy(property)) {
    win::Bitmap bitmap = PixmapToBitmap(*pixmap);
    if (!bitmap) return std::nullopt;
    return ClipboardData{CF_BITMAP, {}, std::move(bitmap)};
  }
  if (IsTextType(property.type) && property.format == 8)
    return Terminated(CF_TEXT, base::AsBytes(SelectionTextToWindows(property)));
  const auto& own = clipboardBridge.ownFormat;
  if (own && property.type == own->type && property.format == own->format)
    return Terminated(own->clipboardFormat, property.data);
  return std::nullopt;
}

bool PutOnClipboard(HWND owner, ClipboardData data) {
  const win::Clipboard clipboard{owner};
  if (!clipboard) return false;
  EmptyClipboard();
  if (!data.bitmap) return clipboard.Set(data.format, data.bytes);
  if (!SetClipboardData(CF_BITMAP, data.bitmap)) return false;
  data.bitmap.Release();
  return true;
}

}  // namespace xserver
