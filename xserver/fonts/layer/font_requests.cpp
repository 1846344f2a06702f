/*
 * Decodes the core font and text requests, checks them, and hands them on to the code that opens,
 * lists, queries and draws. RegisterFontRequests enters the handlers for dispatch; the two list
 * requests share a template, and so do the 8-bit and 16-bit forms of each kind of text request.
 * Listing and drawing may have to wait and finish after the handler has returned, so Success from
 * those does not mean that the work is done.
 */
#include "xserver/fonts/layer/font_requests.h"

#include "base/byte_reader.h"
#include "base/enums.h"
#include "base/text.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/fonts/layer/draw_text.h"
#include "xserver/fonts/layer/font_path.h"
#include "xserver/fonts/layer/list_fonts.h"
#include "xserver/fonts/layer/open_font.h"
#include "xserver/fonts/layer/query_font.h"
#include "xserver/fonts/record/extents.h"

namespace xserver {
namespace {

// A font, or the font of a GC.
const FontRec* LookupFontable(ClientRec& client, XID id) {
  // Tried as a font first, then as a GC. Null means that the id gave neither, or that the GC has
  // no font, and the callers turn it into BadFont.
  if (const FontRec* font = SecurityLookupIDByType(client, id, kFontResource, Access::Read)) return font;
  const GCRec* gc = SecurityLookupIDByType(client, id, kGCResource, Access::Read);
  return gc ? gc->font.get() : nullptr;
}

// The name is lowered where it stands in the request, and then by the font name rule.
Status ProcOpenFont(ClientRec& client, const OpenFontReq& request, std::span<uint8_t> tail) {
  const auto name = ExactText(tail, request.nameLength);
  if (!name) return BadLength;
  if (!LegalNewID(request.font, client)) return BadIDChoice;
  for (uint8_t& byte : tail.first(request.nameLength))
    byte = static_cast<uint8_t>(base::ToLower(static_cast<char>(byte)));
  const XID id = request.font;
  const Status status = OpenFont(client, id, *name);
  return status == Success ? Success : client.Fail(status, id);
}

Status ProcCloseFont(ClientRec& client, const CloseFontReq& request) {
  if (!SecurityLookupIDByType(client, request.font, kFontResource, Access::Destroy)) return BadFont;
  FreeResource(request.font);
  return Success;
}

// A font whose characters all have the same ink sends none of them.
size_t CharInfoCount(const FontInfo& info) {
  const CharMetrics& min = info.inkMinBounds;
  const CharMetrics& max = info.inkMaxBounds;
  const bool uniform = min.rightBearing == max.rightBearing && min.leftBearing == max.leftBearing &&
                       min.descent == max.descent && min.ascent == max.ascent && min.width == max.width;
  // In the protocol an empty list tells the client that every character has the metrics of the
  // bounds. A single differing bearing is enough to send all the cells.
  return uniform ? 0 : info.CellCount();
}

Status ProcQueryFont(ClientRec& client, const QueryFontReq& request) {
  const FontRec* font = LookupFontable(client, request.fontable);
  if (!font) return client.Fail(BadFont, request.fontable);
  const auto [reply, properties, charInfos] = QueryFont(*font, CharInfoCount(font->info));
  // The size announced here must be the sum of the two lists written below, or the client loses
  // its place in the stream.
  BeginReply(client, reply, BytesOfList(properties).size() + BytesOfList(charInfos).size());
  WriteReplyData(client, properties);
  WriteReplyData(client, charInfos);
  return Success;
}

Status ProcQueryTextExtents(ClientRec& client, const QueryTextExtentsReq& request, std::span<Char2B> text) {
  const FontRec* font = LookupFontable(client, request.fontable);
  if (!font) return client.Fail(BadFont, request.fontable);
  // Text arrives padded to whole units, so an odd count has one Char2B too many: three characters
  // fill 6 bytes, arrive as 8, and the last of the four is dropped below. With no text there is
  // nothing to drop, and the subtraction would wrap around.
  if (request.oddLength && text.empty()) return BadLength;
  const TextExtents extents =
      QueryTextExtents(*font, BytesOfList(text.first(text.size() - (request.oddLength ? 1 : 0))));
  return SendReply(client, QueryTextExtentsReply{.drawDirection = base::ToNumber(extents.drawDirection),
                                                 .fontAscent = extents.fontAscent,
                                                 .fontDescent = extents.fontDescent,
                                                 .overallAscent = extents.overallAscent,
                                                 .overallDescent = extents.overallDescent,
                                                 .overallWidth = extents.overallWidth,
                                                 .overallLeft = extents.overallLeft,
                                                 .overallRight = extents.overallRight});
}

template <class Request, auto List>
Status ProcListFonts(ClientRec& client, const Request& request, std::span<uint8_t> tail) {
  const auto pattern = ExactText(tail, request.patternLength);
  if (!pattern) return BadLength;
  List(client, *pattern, request.maxNames);
  return Success;
}

Status ProcSetFontPath(ClientRec& client, const SetFontPathReq& request, std::span<uint8_t> tail) {
  base::ByteReader in(tail);
  std::vector<std::string> names;
  // Each name is a length byte followed by that many characters. The loop ends early once the
  // reader has run out, and the next check then refuses the request.
  for (uint16_t i = 0; i < request.count && in; ++i) names.emplace_back(in.Text(in.U8()));
  // Only padding may remain: "ab" and "c" take 3 + 2 = 5 bytes, which leaves 3 up to a multiple of
  // four. A count of zero gives an empty list, for which SetFontPath restores the configured path.
  if (!in || in.Remaining() >= kUnitSize) return BadLength;
  const auto [status, badIndex] = SetFontPath(names);
  return status == Success ? Success : client.Fail(status, badIndex);
}

Status ProcGetFontPath(ClientRec& client, const GetFontPathReq&) {
  const std::vector<std::string> names = GetFontPath();
  std::string counted;
  // The length fits in one byte because PathBuilder turns away longer names.
  for (const std::string& name : names) counted += static_cast<char>(name.size()) + name;
  return SendReply(client, GetFontPathReply{.count = static_cast<uint16_t>(names.size())}, counted);
}

// The items go on as they came, because only the walk in DrawTextRequest can tell where one ends
// and the next begins.
template <class Request>
Status ProcPolyText(ClientRec& client, const Request& request, std::span<uint8_t> items) {
  const auto [status, drawable, gc] = ValidateDrawableAndGC(client, request.drawable, request.gc);
  if (status != Success) return status;
  return DrawTextRequest(client, *drawable, *gc, {Request::kOpcode, request.drawable, request.x, request.y, items});
}

template <class Request>
Status ProcImageText(ClientRec& client, const Request& request, std::span<typename Request::Tail> tail) {
  // Five characters of ImageText16 make 10 bytes, and the tail must then be exactly 12. The
  // padding is cut off again before the text is drawn.
  const size_t size = request.count * sizeof(typename Request::Tail);
  if (PadToUnit(size) != tail.size_bytes()) return BadLength;
  const auto [status, drawable, gc] = ValidateDrawableAndGC(client, request.drawable, request.gc);
  if (status != Success) return status;

  const std::span<const uint8_t> text = BytesOfList(tail).first(size);
  // Only 8-bit text in a font that is not drawn from bitmaps can join a batch. If the hook
  // declines it, the text goes the ordinary way below.
  if (Request::kOpcode == Opcode::ImageText8 && gc->font && !gc->font->drawnFromBitmaps &&
      graphicsHooks.BatchImageText8(*drawable, *gc, request.x, request.y, text)) {
    return Success;
  }
  FlushBatchedDrawing();  // what was batched in another font comes first
  return DrawTextRequest(client, *drawable, *gc, {Request::kOpcode, request.drawable, request.x, request.y, text});
}

}  // namespace

void RegisterFontRequests() {
  static constexpr RequestEntry kRequests[] = {
      Handle<ProcOpenFont>(),
      Handle<ProcCloseFont>(),
      Handle<ProcQueryFont>(),
      Handle<ProcQueryTextExtents>(),
      Handle<ProcListFonts<ListFontsReq, ListFonts>>(),
      Handle<ProcListFonts<ListFontsWithInfoReq, StartListFontsWithInfo>>(),
      Handle<ProcSetFontPath>(),
      Handle<ProcGetFontPath>(),
      Handle<ProcPolyText<PolyText8Req>>(),
      Handle<ProcPolyText<PolyText16Req>>(),
      Handle<ProcImageText<ImageText8Req>>(),
      Handle<ProcImageText<ImageText16Req>>(),
  };
  RegisterRequests(kRequests);
}

}  // namespace xserver
