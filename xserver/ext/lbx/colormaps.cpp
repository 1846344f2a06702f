/*
 * Keeps a grab record on a colormap from its first grab on, and moves it between free, grabbed and
 * asked back. Hooks filled at init bring the core's colour requests here: one that meets a grab is
 * suspended and parked as a resource, and the release frees those resources, which wakes the
 * clients. The proxy's own requests grab, release and allocate through the same record, and cells
 * freed by the core are gathered and sent to the holder as runs. Status and grabber change
 * together: a grabber is set exactly while the status is not NotGrabbed.
 */
#include "xserver/ext/lbx/colormaps.h"

#include <algorithm>
#include <set>
#include <vector>

#include "xserver/core/colors/channels.h"
#include "xserver/core/colors/color_allocation.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/privates.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/records/colormap.h"
#include "xserver/core/resources/resources.h"
#include "xserver/ext/lbx/proxy.h"

namespace xserver::lbx {
namespace {

// ReleaseAsked is still a grab: the holder keeps its rights until it gives the colormap back, and
// later waiters do not send the event again.
enum class GrabStatus : uint8_t { NotGrabbed, Grabbed, ReleaseAsked };

// The low four bits of the same byte carry the bits per colour value less one, so flags must stay
// in the upper four.
enum GrabFlags : uint8_t {
  kTwoBytePixels = 0x10,
  kThreeLists = 0x20,
  kStaticMap = 0x40,
  kSmartGrab = 0x80,
};

// The position in this list is the byte that goes out, from End as 0 to NextList as 5, so the
// order is part of the protocol.
enum class Item : uint8_t { End, PrivatePixel, SharedPixel, PrivateRange, SharedRange, NextList };

constexpr size_t kOneBytePixels = 256;

// Owned by the resource that stands for the wait; ResumeStalledClient deletes it.
struct StalledClient {
  ClientRec* client;
  ColormapRec* colormap;
};

struct CmapPrivate {
  ColormapRec* colormap = nullptr;
  GrabStatus status = GrabStatus::NotGrabbed;
  // Set by a smart release, and cleared once another client's colour request or the
  // DisableSmartGrab hook may have made the proxy's copy stale.
  bool smartGrab = false;
  LbxProxy* grabber = nullptr;
  int lastGrabber = 0;       // the serial of the proxy that last gave the grab back with a smart release
  std::vector<XID> stalled;  // resources of the waiting clients

  ~CmapPrivate();
};

struct ColormapState {
  ResourceType<StalledClient> stalledType;
  std::set<ColormapRec*> grabbed;
  // The cells freed during one FreeColors, reported in runs.
  std::vector<Pixel> freed;
};

ColormapState state;
// The colormap private whose word points to the colormap's grab record, made at its first grab.
int cmapIndex = -1;

CmapPrivate* FindGrab(const ColormapRec& colormap) { return PrivateOf<CmapPrivate>(colormap, cmapIndex); }

// Without a grab it returns at once, which leaves the serial and the smart mark of the last
// release as they are.
void ReleaseCmap(CmapPrivate& grab, bool smart) {
  if (grab.status == GrabStatus::NotGrabbed) return;
  state.grabbed.erase(grab.colormap);
  // FreeResource comes back through ResumeStalledClient, which erases the id from grab.stalled.
  // The ids are moved out first so that this loop does not run over a vector that is being
  // changed.
  for (const XID id : std::vector<XID>(std::exchange(grab.stalled, {}))) FreeResource(id);
  grab.status = GrabStatus::NotGrabbed;
  // Read before the grabber is cleared below, and kept as a number because the proxy may be gone
  // by the next grab.
  grab.lastGrabber = smart ? grab.grabber->Serial() : 0;
  grab.smartGrab = smart;
  grab.grabber = nullptr;
}

// A colormap destroyed under a grab still wakes its waiters and leaves the grabbed set, which
// would otherwise keep a dangling pointer.
CmapPrivate::~CmapPrivate() { ReleaseCmap(*this, false); }

CmapPrivate& GrabOf(ColormapRec& colormap) {
  CmapPrivate& grab = PrivateOrEmplace<CmapPrivate>(PrivateKind::Colormap, colormap, cmapIndex);
  grab.colormap = &colormap;
  return grab;
}

// Runs as the delete procedure of the wait's resource. A client that is going away is struck off
// the list but not attended again.
void ResumeStalledClient(StalledClient& stalled, XID id) {
  if (CmapPrivate* grab = FindGrab(*stalled.colormap)) std::erase(grab->stalled, id);
  if (!stalled.client->clientGone) AttendClient(*stalled.client);
  delete &stalled;
}

// The first waiter asks the holder for the release, flushed at once; later ones find ReleaseAsked
// and just join the list. False means that no wait was recorded, so the caller must not suspend
// the request.
bool StallClient(ClientRec& client, CmapPrivate& grab) {
  if (grab.status == GrabStatus::Grabbed) {
    grab.grabber->SendEvent(EventKind::ReleaseCmap, {grab.colormap->id});
    grab.grabber->ForceOutput();
    grab.status = GrabStatus::ReleaseAsked;
  }
  const XID id = FakeClientID(client.index);
  if (id == 0 || !AddResource(id, state.stalledType, new StalledClient{&client, grab.colormap})) return false;
  // Newest first, so a release wakes the latest waiter before the earlier ones.
  grab.stalled.insert(grab.stalled.begin(), id);
  return true;
}

// True tells the caller that the request is suspended; false lets it run now, also when the wait
// could not be recorded.
bool CheckColorRequest(ClientRec& client, ColormapRec& colormap) {
  CmapPrivate* grab = FindGrab(colormap);
  if (!grab) return false;
  if (grab->status == GrabStatus::NotGrabbed) {
    const LbxProxy* proxy = ProxyOfRequester(client);
    // A request from outside the proxy of the last smart release may change cells without that
    // proxy's knowledge, so its next grab must carry the contents again.
    if (!proxy || proxy->Serial() != grab->lastGrabber) grab->smartGrab = false;
    return false;
  }
  if (!StallClient(client, *grab)) return false;
  SuspendCurrentRequest(client);  // it runs again, as it was sent, once the grab is given back
  return true;
}

void SendFreedRun(const CmapPrivate& grab, Pixel first, Pixel last) {
  grab.grabber->SendEvent(EventKind::FreeCells, {grab.colormap->id, first, last});
  grab.grabber->ForceOutput();
}

// Sorts the gathered pixels and sends one event for each unbroken run: 7, 3, 4, 4, 9 become 3-4,
// 7-7 and 9-9.
void EndFreeCellsEvent(ColormapRec& colormap) {
  const CmapPrivate* grab = FindGrab(colormap);
  std::vector<Pixel> freed = std::exchange(state.freed, {});
  if (!grab || !grab->grabber || freed.empty()) return;
  std::ranges::sort(freed);
  Pixel first = freed.front();
  Pixel last = first;
  for (const Pixel pixel : freed) {
    if (pixel <= last) continue;  // duplicates drop out
    if (pixel == last + 1) {
      last = pixel;
      continue;
    }
    SendFreedRun(*grab, first, last);
    first = last = pixel;
  }
  SendFreedRun(*grab, first, last);
}

// The colormap's contents as GrabCmap sends them: runs of private pixels and of shared ones with their values.
class ContentsWriter {
 public:
  ContentsWriter(base::ByteWriter& out, const ColormapRec& colormap)
      : out_(out),
        twoBytePixels_(colormap.visual->colormapEntries > kOneBytePixels),
        bits_(colormap.visual->bitsPerRgb),
        dynamic_(IsDynamicClass(colormap.visualClass)) {}

  // Free and temporary cells are skipped, and neighbours of one kind are joined. With two shared
  // cells, a private one and a free one, the output is SharedRange 0 1 with both cells' values,
  // then PrivatePixel 2 without values.
  void List(const Channel& channel, std::initializer_list<uint16_t Rgb::*> components, size_t entries) {
    const std::vector<ColorEntry>& cells = channel.Entries();
    size_t index = 0;
    while (index < std::min(entries, cells.size())) {
      const ColorEntry& entry = cells[index];
      if (entry.refcnt == 0 || entry.refcnt == kAllocTemporary) {
        ++index;
        continue;
      }
      const bool isPrivate = dynamic_ && entry.refcnt == kAllocPrivate;
      size_t last = index;
      while (last + 1 < std::min(entries, cells.size()) && SameKind(cells[last + 1], isPrivate)) ++last;
      const bool range = last > index;
      out_.U8(static_cast<uint8_t>(isPrivate ? (range ? Item::PrivateRange : Item::PrivatePixel)
                                             : (range ? Item::SharedRange : Item::SharedPixel)));
      Pixel(index);
      if (range) Pixel(last);
      if (!isPrivate) {
        for (size_t cell = index; cell <= last; ++cell) Values(cells[cell].Color(), components);
      }
      index = last + 1;
    }
  }

  void NextList() { out_.U8(static_cast<uint8_t>(Item::NextList)); }
  void End() { out_.U8(static_cast<uint8_t>(Item::End)); }

 private:
  bool SameKind(const ColorEntry& entry, bool isPrivate) const {
    if (entry.refcnt == 0 || entry.refcnt == kAllocTemporary) return false;
    return (dynamic_ && entry.refcnt == kAllocPrivate) == isPrivate;
  }

  void Pixel(size_t pixel) {
    if (twoBytePixels_) out_.U8(static_cast<uint8_t>(pixel >> 8));
    out_.U8(static_cast<uint8_t>(pixel));
  }

  void Values(const Rgb& color, std::initializer_list<uint16_t Rgb::*> components) {
    for (const auto component : components) {
      const uint16_t value = color.*component;
      if (bits_ <= 8) {
        // Keeps the top bits: with 6 bits per value, 0xFFFF becomes 63. Above 8 bits the whole
        // 16-bit value goes out, high byte first.
        out_.U8(static_cast<uint8_t>(value >> (16 - bits_)));
      } else {
        out_.U8(static_cast<uint8_t>(value >> 8)).U8(static_cast<uint8_t>(value));
      }
    }
  }

  base::ByteWriter& out_;
  bool twoBytePixels_;
  int bits_;
  bool dynamic_;
};

uint8_t GrabFlagsOf(const ColormapRec& colormap) {
  const VisualRec& visual = *colormap.visual;
  // The maximum keeps a visual that states 0 bits from wrapping to 255, which would set all the
  // flags. Eight bits give 7; a TrueColor visual of 64 entries adds 0x20 and 0x40, which makes
  // 0x67.
  uint8_t flags = static_cast<uint8_t>(std::max(visual.bitsPerRgb, uint8_t{1}) - 1);
  if (visual.colormapEntries > kOneBytePixels) flags |= kTwoBytePixels;
  if (IsDecomposedClass(colormap.visualClass)) flags |= kThreeLists;
  if (!IsDynamicClass(colormap.visualClass)) flags |= kStaticMap;
  return flags;
}

void WriteContents(base::ByteWriter& out, ColormapRec& colormap) {
  ContentsWriter writer{out, colormap};
  const Channels channels{colormap};
  if (IsDecomposedClass(colormap.visualClass)) {
    constexpr uint16_t Rgb::*kComponents[] = {&Rgb::red, &Rgb::green, &Rgb::blue};
    for (size_t index = 0; index < channels.size(); ++index) {
      if (index > 0) writer.NextList();
      const Channel& channel = channels[index];
      // The count comes from the channel's own mask: 0xF800 with shift 11 gives 32 entries,
      // numbered within the channel and not as whole pixels.
      writer.List(channel, {kComponents[index]}, (channel.mask >> channel.shift) + 1);
    }
  } else {
    writer.List(channels[0], {&Rgb::red, &Rgb::green, &Rgb::blue}, colormap.visual->colormapEntries);
  }
  writer.End();
}

ColormapRec* LookupColormap(ClientRec& client, XID id) {
  ColormapRec* colormap = SecurityLookupIDByType(client, id, kColormapResource, Access::ReadWrite);
  if (!colormap) client.errorValue = id;
  return colormap;
}

// Allocates the very pixel that the proxy chose, or nothing.
Status AllocChosenPixel(ClientRec& client, ColormapRec& colormap, Pixel chosen, Rgb color) {
  Pixel pixel = chosen;
  if (const Status status = AllocColor(colormap, color, pixel, client.index)) return status;
  // AllocColor may settle on another cell. That allocation is undone, or the client would hold a
  // reference that the proxy does not know of.
  if (pixel == chosen) return Success;
  FreeColors(colormap, client.index, {&pixel, 1}, 0);
  return BadAlloc;
}

struct GrabbedRequest {
  LbxProxy* proxy;
  ColormapRec* colormap;
};

// The checks shared by the requests that need a grab in force. It compares the grabber and not the
// status, so a holder may still report allocations after it was asked for the release.
std::optional<GrabbedRequest> HeldColormap(ClientRec& client, uint32_t length, Status& error) {
  LbxProxy* proxy = ProxyOfRequester(client);
  if (!proxy) return error = lbxState.badLbxClient, std::nullopt;
  if (client.requestLength != length) return error = BadLength, std::nullopt;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  ColormapRec* colormap = LookupColormap(client, in.U32());
  if (!colormap) return error = BadColor, std::nullopt;
  const CmapPrivate* grab = FindGrab(*colormap);
  if (!grab || grab->grabber != proxy) return error = BadAccess, std::nullopt;
  return GrabbedRequest{proxy, colormap};
}

}  // namespace

bool LbxColormapInit() {
  state = {};
  // The default colormaps have no grab yet.
  cmapIndex = AllocateColormapPrivateIndex([](ColormapRec& colormap, int index) {
    colormap.devPrivates[index].ptr = nullptr;
    return true;
  });
  if (cmapIndex < 0) return false;
  state.stalledType = CreateNewResourceType<StalledClient>(&ResumeStalledClient);
  if (state.stalledType == 0) return false;
  // The hooks are filled last, so the failures above leave them untouched.
  lbxHooks.CheckColorRequest = &CheckColorRequest;
  lbxHooks.CheckCmapGrabbed = [](ColormapRec& colormap) {
    const CmapPrivate* grab = FindGrab(colormap);
    // Already false once the release has been asked for, though the proxy still holds the grab.
    return grab && grab->status == GrabStatus::Grabbed;
  };
  lbxHooks.DisableSmartGrab = [](ColormapRec& colormap) {
    if (CmapPrivate* grab = FindGrab(colormap)) grab->smartGrab = false;
  };
  lbxHooks.BeginFreeCellsEvent = [](ColormapRec&) { state.freed.clear(); };
  lbxHooks.AddFreeCellToEvent = [](ColormapRec&, Pixel pixel) { state.freed.push_back(pixel); };
  lbxHooks.EndFreeCellsEvent = &EndFreeCellsEvent;
  return true;
}

void ReleaseProxyColormaps(const LbxProxy& proxy) {
  // Walks a copy, because ReleaseCmap erases from the set.
  for (ColormapRec* colormap : std::vector<ColormapRec*>(state.grabbed.begin(), state.grabbed.end())) {
    CmapPrivate* grab = FindGrab(*colormap);
    if (grab && grab->grabber == &proxy) ReleaseCmap(*grab, false);
  }
}

Status ProcLbxGrabCmap(ClientRec& client) {
  --client.sequence;
  LbxProxy* proxy = ProxyOfRequester(client);
  if (!proxy) return lbxState.badLbxClient;
  if (client.requestLength != 2) return BadLength;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  ColormapRec* colormap = LookupColormap(client, in.U32());
  if (!colormap) return BadColor;
  CmapPrivate& grab = GrabOf(*colormap);
  // A holder that grabs again first loses its grab without the smart promise, so it gets the
  // contents afresh instead of waiting for itself.
  if (grab.grabber == proxy) ReleaseCmap(grab, false);
  if (grab.lastGrabber != proxy->Serial()) grab.smartGrab = false;
  bool smart = grab.smartGrab;
  if (grab.status != GrabStatus::NotGrabbed) {
    if (!StallClient(client, grab)) return BadAlloc;
    ++client.sequence;  // the restart lowers it once more
    SuspendCurrentRequest(client);
    return Success;
  }
  const uint8_t flags = GrabFlagsOf(*colormap);
  // For a static class no grab is recorded, so nobody has to wait, and the reply carries the full
  // contents.
  if (IsDynamicClass(colormap->visualClass)) {
    grab.grabber = proxy;
    grab.status = GrabStatus::Grabbed;
    state.grabbed.insert(colormap);
  } else {
    smart = false;
  }
  // A smart grab is answered with its flag alone: the proxy's copy from before its release still
  // holds, so neither the other flags nor the contents are sent.
  LbxReply reply = ReplyWriter(client, smart ? uint8_t{kSmartGrab} : flags);
  if (!smart) {
    base::ByteWriter contents;  // bytes alone, in no byte order
    WriteContents(contents, *colormap);
    reply.Bytes(contents.View());
  }
  return FinishReply(client, reply);
}

Status ProcLbxReleaseCmap(ClientRec& client) {
  LbxProxy* proxy = ProxyOfRequester(client);
  if (!proxy) return lbxState.badLbxClient;
  if (client.requestLength != 2) return BadLength;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  ColormapRec* colormap = LookupColormap(client, in.U32());
  if (!colormap) return BadColor;
  CmapPrivate* grab = FindGrab(*colormap);
  // A release by a proxy that does not hold the grab changes nothing and still succeeds.
  if (grab && grab->grabber == proxy) ReleaseCmap(*grab, true);
  return Success;
}

Status ProcLbxAllocColor(ClientRec& client) {
  Status error = Success;
  const std::optional<GrabbedRequest> held = HeldColormap(client, 5, error);
  if (!held) return error;
  base::ByteReader in = RequestReader(client);
  in.Skip(8);
  const Pixel pixel = in.U32();
  // Braces fix the order of evaluation from left to right, so the three reads yield red, green and
  // blue as sent.
  const Rgb color{in.U16(), in.U16(), in.U16()};
  return AllocChosenPixel(client, *held->colormap, pixel, color);
}

Status ProcLbxIncrementPixel(ClientRec& client) {
  Status error = Success;
  const std::optional<GrabbedRequest> held = HeldColormap(client, 3, error);
  if (!held) return error;
  base::ByteReader in = RequestReader(client);
  in.Skip(8);
  const Pixel pixel = in.U32();
  const Channels channels{*held->colormap};
  if (!channels.Contains(pixel)) return client.Fail(BadValue, pixel);
  // A further reference is taken by allocating the colour that the cell already holds; the result
  // is BadAlloc if AllocColor picks another cell for it.
  return AllocChosenPixel(client, *held->colormap, pixel, channels.ColorOf(pixel));
}

}  // namespace xserver::lbx
