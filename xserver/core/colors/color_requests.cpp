/*
 * Handles the protocol requests on colormaps and colours. Each handler checks the request's values
 * and looks up the colormap or window it names, with the access that the operation needs, then
 * hands the work to the colormap, cell or name functions and sends any reply. No state is kept
 * here: results live in the colormaps and in the resource table. The order of checks matters to
 * clients, because it decides which error they get when several things are wrong.
 */
#include "xserver/core/protocol/color_requests.h"

#include "xserver/core/colors/color_allocation.h"
#include "xserver/core/colors/color_names.h"
#include "xserver/core/colors/colormaps.h"
#include "xserver/core/colors/writable_cells.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/resources/lookups.h"

namespace xserver {
namespace {

ColormapRec* LookupColormap(ClientRec& client, XID id, Access access) {
  return SecurityLookupIDByType(client, id, kColormapResource, access);
}

// The failing pixel travels along as the error's value, so the client can tell which item of its
// list was refused.
Status Outcome(ClientRec& client, ColorStatus result) { return client.Fail(result.status, result.pixel); }

Status ProcCreateColormap(ClientRec& client, const CreateColormapReq& request) {
  if (request.alloc > ColormapAlloc::All) return client.Fail(BadValue, request.alloc);
  if (!LegalNewID(request.colormap, client)) return BadIDChoice;
  // The window serves just to name the screen; the visual must be one that this screen has.
  const WindowRec* window = SecurityLookupWindow(request.window, client, Access::Read);
  if (!window) return BadWindow;
  const VisualRec* visual = window->screen->FindVisual(request.visual);
  if (!visual) return client.Fail(BadValue, request.visual);
  return CreateColormap(request.colormap, *window->screen, *visual, request.alloc, client.index).status;
}

Status ProcFreeColormap(ClientRec& client, const FreeColormapReq& request) {
  const ColormapRec* colormap = LookupColormap(client, request.colormap, Access::Destroy);
  if (!colormap) return BadColor;
  // Freeing the resource is what runs FreeColormap. A request to free the default colormap does
  // nothing and still succeeds, as the screen and windows of other clients go on using it.
  if (!colormap->isDefault) FreeResource(request.colormap);
  return Success;
}

Status ProcCopyColormapAndFree(ClientRec& client, const CopyColormapAndFreeReq& request) {
  if (!LegalNewID(request.colormap, client)) return BadIDChoice;
  // Both kinds of access are needed, since the client's cells are read from the source and also
  // released there.
  ColormapRec* source = LookupColormap(client, request.srcColormap, Access::ReadWrite);
  return source ? CopyColormapAndFree(request.colormap, *source, client.index) : BadColor;
}

Status ProcInstallColormap(ClientRec& client, const InstallColormapReq& request) {
  ColormapRec* colormap = LookupColormap(client, request.colormap, Access::Read);
  if (!colormap) return BadColor;
  colormap->screen->InstallColormap(*colormap);
  return Success;
}

Status ProcUninstallColormap(ClientRec& client, const UninstallColormapReq& request) {
  ColormapRec* colormap = LookupColormap(client, request.colormap, Access::Read);
  if (!colormap) return BadColor;
  // The default colormap stays installed: the request is accepted without effect, as in
  // ProcFreeColormap.
  if (!colormap->isDefault) colormap->screen->UninstallColormap(*colormap);
  return Success;
}

Status ProcListInstalledColormaps(ClientRec& client, const ListInstalledColormapsReq& request) {
  const WindowRec* window = SecurityLookupWindow(request.window, client, Access::Read);
  if (!window) return BadWindow;
  const std::vector<XID> installed = window->screen->ListInstalledColormaps(*window->screen);
  return SendReply(client, ListInstalledColormapsReply{.count = static_cast<uint16_t>(installed.size())}, installed);
}

Status ProcAllocColor(ClientRec& client, const AllocColorReq& request) {
  ColormapRec* colormap = LookupColormap(client, request.colormap, Access::Write);
  if (!colormap) return BadColor;
  // When the hook returns true, the request ends here with Success; no cell is allocated and no
  // reply is sent by this handler. The other allocating handlers make the same test, after the
  // colormap lookup and before any cell is touched.
  if (lbxHooks.CheckColorRequest(client, *colormap)) return Success;
  // The requested colour is put into the reply first, because AllocColor works in place: it
  // overwrites the colour with what the screen can show and fills in the pixel.
  AllocColorReply reply{.color = request.color};
  if (const Status status = AllocColor(*colormap, reply.color, reply.pixel, client.index)) return status;
  return SendReply(client, reply);
}

Status ProcAllocNamedColor(ClientRec& client, const AllocNamedColorReq& request, std::span<uint8_t> tail) {
  const auto name = ExactText(tail, request.nameLength);
  if (!name) return BadLength;
  ColormapRec* colormap = LookupColormap(client, request.colormap, Access::Write);
  if (!colormap) return BadColor;
  if (lbxHooks.CheckColorRequest(client, *colormap)) return Success;
  // The name is looked up after the colormap, so a request with both wrong gets BadColor and not
  // BadName.
  const auto exact = OsLookupColor(*name);
  if (!exact) return BadName;
  // Both colours start as the database's value. AllocColor changes just the screen one, so the
  // client can compare what it asked for with what it got.
  AllocNamedColorReply reply{.exact = *exact, .screen = *exact};
  if (const Status status = AllocColor(*colormap, reply.screen, reply.pixel, client.index)) return status;
  return SendReply(client, reply);
}

template <class Request>
Status CheckCellRequest(ClientRec& client, const Request& request) {
  // Shared by the two requests for writable cells. Zero colours is refused here, and contiguous
  // must be 0 or 1; any other value goes back to the client in the error.
  if (request.colors == 0) return client.Fail(BadValue, 0);
  return request.contiguous > 1 ? client.Fail(BadValue, request.contiguous) : Success;
}

Status ProcAllocColorCells(ClientRec& client, const AllocColorCellsReq& request) {
  ColormapRec* colormap = LookupColormap(client, request.colormap, Access::Write);
  if (!colormap) return BadColor;
  if (lbxHooks.CheckColorRequest(client, *colormap)) return Success;
  if (const Status status = CheckCellRequest(client, request)) return status;
  auto cells = AllocColorCells(client.index, *colormap, request.colors, request.planes, request.contiguous);
  // No result covers a visual class without writable cells as well as a lack of fitting free
  // cells; both are reported as BadAlloc.
  if (!cells) return BadAlloc;
  // The reply carries one list, pixels first and then masks, and the two counts tell the client
  // where to split it. With 2 colours and 1 plane it has three values: two pixels and one mask.
  cells->pixels.insert(cells->pixels.end(), cells->masks.begin(), cells->masks.end());
  return SendReply(client, AllocColorCellsReply{.pixelCount = request.colors, .maskCount = request.planes},
                   cells->pixels);
}

Status ProcAllocColorPlanes(ClientRec& client, const AllocColorPlanesReq& request) {
  ColormapRec* colormap = LookupColormap(client, request.colormap, Access::Write);
  if (!colormap) return BadColor;
  if (lbxHooks.CheckColorRequest(client, *colormap)) return Success;
  if (const Status status = CheckCellRequest(client, request)) return status;
  const auto cells = AllocColorPlanes(client.index, *colormap, request.colors,
                                      {request.reds, request.greens, request.blues}, request.contiguous);
  if (!cells) return BadAlloc;
  // The masks are in the order red, green, blue for every visual class, so they can be picked by
  // index.
  const AllocColorPlanesReply reply{.pixelCount = request.colors,
                                    .redMask = cells->masks[0],
                                    .greenMask = cells->masks[1],
                                    .blueMask = cells->masks[2]};
  return SendReply(client, reply, cells->pixels);
}

Status ProcFreeColors(ClientRec& client, const FreeColorsReq& request, std::span<Pixel> pixels) {
  ColormapRec* colormap = LookupColormap(client, request.colormap, Access::Write);
  return colormap ? Outcome(client, FreeColors(*colormap, client.index, pixels, request.planeMask)) : BadColor;
}

Status ProcStoreColors(ClientRec& client, const StoreColorsReq& request, std::span<ColorItem> items) {
  ColormapRec* colormap = LookupColormap(client, request.colormap, Access::Write);
  if (!colormap) return BadColor;
  // The tail is checked after the colormap, so a bad colormap wins over a bad length. Nothing is
  // stored unless the tail is made of whole items.
  return TailIsWhole<StoreColorsReq>(client) ? Outcome(client, StoreColors(*colormap, items)) : BadLength;
}

Status ProcStoreNamedColor(ClientRec& client, const StoreNamedColorReq& request, std::span<uint8_t> tail) {
  const auto name = ExactText(tail, request.nameLength);
  if (!name) return BadLength;
  ColormapRec* colormap = LookupColormap(client, request.colormap, Access::Write);
  if (!colormap) return BadColor;
  const auto color = OsLookupColor(*name);
  if (!color) return BadName;
  // A named store is a list of one item, so it follows the same rules and errors as
  // ProcStoreColors. The request's flags go along with the full colour and choose the components
  // to be written.
  const ColorItem item{request.pixel, *color, request.flags, 0};
  return Outcome(client, StoreColors(*colormap, {&item, 1}));
}

Status ProcQueryColors(ClientRec& client, const QueryColorsReq& request, std::span<Pixel> pixels) {
  ColormapRec* colormap = LookupColormap(client, request.colormap, Access::Read);
  if (!colormap) return BadColor;
  // QueryColors needs an output as long as its input, so the vector is sized before the call. If a
  // pixel is refused, the client gets the error and none of the colours.
  std::vector<Rgb> colors(pixels.size());
  if (const Status status = Outcome(client, QueryColors(*colormap, pixels, colors))) return status;
  std::vector<QueriedColor> list;
  for (const Rgb& color : colors) list.push_back({color});
  return SendReply(client, QueryColorsReply{.count = static_cast<uint16_t>(list.size())}, list);
}

Status ProcLookupColor(ClientRec& client, const LookupColorReq& request, std::span<uint8_t> tail) {
  const auto name = ExactText(tail, request.nameLength);
  if (!name) return BadLength;
  const ColormapRec* colormap = LookupColormap(client, request.colormap, Access::Read);
  if (!colormap) return BadColor;
  const auto exact = OsLookupColor(*name);
  if (!exact) return BadName;
  LookupColorReply reply{.exact = *exact, .screen = *exact};
  // The screen works out the nearest colour it can show from the visual alone; no cell is
  // allocated, which is why read access is enough.
  colormap->screen->ResolveColor(reply.screen, *colormap->visual);
  return SendReply(client, reply);
}

// A handler is reached only through its entry here, so a new one must be added to this table as
// well.
constexpr RequestEntry kRequests[] = {
    Handle<ProcCreateColormap>(),   Handle<ProcFreeColormap>(),      Handle<ProcCopyColormapAndFree>(),
    Handle<ProcInstallColormap>(),  Handle<ProcUninstallColormap>(), Handle<ProcListInstalledColormaps>(),
    Handle<ProcAllocColor>(),       Handle<ProcAllocNamedColor>(),   Handle<ProcAllocColorCells>(),
    Handle<ProcAllocColorPlanes>(), Handle<ProcFreeColors>(),        Handle<ProcStoreColors>(),
    Handle<ProcStoreNamedColor>(),  Handle<ProcQueryColors>(),       Handle<ProcLookupColor>(),
};

}  // namespace

void RegisterColorRequests() { RegisterRequests(kRequests); }

}  // namespace xserver
