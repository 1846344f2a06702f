/*
 * Turns compact drawing requests back into core requests and runs them through the core's own
 * handlers. A handler reads the cache bytes, resolves drawable and GC through the client's two id
 * caches, expands the packed coordinates and writes a core request whose length is filled in last.
 * Images are unpacked on the way in by the method the proxy named, and packed on the way out when
 * an encoder yields a result. The id caches must follow the proxy's step by step, so ids have to
 * be taken in the order in which they were sent.
 */
#include "xserver/ext/lbx/compact_requests.h"

#include <algorithm>

#include "base/byte_writer.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/proxy_link.h"
#include "xserver/core/connection/request_reader.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/request.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/drawing/images.h"
#include "xserver/core/protocol/opcodes.h"
#include "xserver/core/records/screen.h"
#include "xserver/ext/lbx/compact_codes.h"
#include "xserver/ext/lbx/g4_codec.h"
#include "xserver/ext/lbx/proxy.h"

namespace xserver::lbx {
namespace {

// The nibbles 0 to 14 are cache positions. They are not compared with the cache's size, so
// kCompactIdCacheSize must not fall below 15.
constexpr uint8_t kExplicitId = 0x0F;
// Sent as the coordinate mode, so the core adds up the point deltas itself. Segments, rectangles
// and arcs have no such mode and are made absolute here.
constexpr uint8_t kRelativeCoordinates = 1;
constexpr uint8_t kUnstatedData = 1;  // byte 1 of a rebuilt request whose layout states nothing there
constexpr uint8_t kZPixmap = 2;
constexpr uint8_t kXYPixmap = 1;

enum class Shape { Points, Segments, Rectangles, Arcs };

struct PolyLayout {
  Minor minor;
  Opcode core;
  Shape shape;
};

constexpr PolyLayout kPolyLayouts[] = {
    {Minor::PolyPoint, Opcode::PolyPoint, Shape::Points},
    {Minor::PolyLine, Opcode::PolyLine, Shape::Points},
    {Minor::PolySegment, Opcode::PolySegment, Shape::Segments},
    {Minor::PolyRectangle, Opcode::PolyRectangle, Shape::Rectangles},
    {Minor::PolyArc, Opcode::PolyArc, Shape::Arcs},
    {Minor::FillPoly, Opcode::FillPoly, Shape::Points},
    {Minor::PolyFillRectangle, Opcode::PolyFillRectangle, Shape::Rectangles},
    {Minor::PolyFillArc, Opcode::PolyFillArc, Shape::Arcs},
};

// Takes an id from a most-recently-used cache, or the explicit one that follows, and moves it to the front.
XID CachedId(std::array<XID, kCompactIdCacheSize>& cache, uint8_t nibble, base::ByteReader& in) {
  XID id = 0;
  // An explicit id counts as found in the last place, so the oldest entry drops out.
  size_t position = cache.size() - 1;
  if (nibble == kExplicitId) {
    id = in.U32();
  } else {
    position = nibble;
    id = cache[position];
  }
  // Moves the entries ahead of the position back by one: with A B C D and position 2 the cache
  // becomes C A B D. The ranges overlap, hence the backward copy.
  std::copy_backward(cache.begin(), cache.begin() + static_cast<ptrdiff_t>(position),
                     cache.begin() + static_cast<ptrdiff_t>(position) + 1);
  cache[0] = id;
  return id;
}

struct DrawableAndGC {
  XID drawable = 0;
  XID gc = 0;
};

// The low nibble names the drawable, the high one the GC. The drawable must be read first, because
// explicit ids follow in that order.
DrawableAndGC ReadIds(LbxClient& lbxClient, uint8_t cacheByte, base::ByteReader& in) {
  const XID drawable = CachedId(lbxClient.drawableCache, cacheByte & 0x0F, in);
  const XID gc = CachedId(lbxClient.gcCache, cacheByte >> 4, in);
  return {drawable, gc};
}

// Runs the rebuilt request as the core handler of its opcode, in the server's byte order.
Status RunRebuilt(ClientRec& client, base::ByteWriter& request) {
  request.Align(kUnitSize);
  base::ByteVector bytes = request.Take();
  if (bytes.size() / kUnitSize > kMaxBigRequestLength) return BadAlloc;
  base::ByteWriter length;
  // The 16-bit field is capped at 0xFFFF units for longer requests; the full size goes along in
  // the span given to SyntheticRequest.
  length.U16(static_cast<uint16_t>(std::min<size_t>(bytes.size() / kUnitSize, 0xFFFF)));
  std::ranges::copy(length.View(), bytes.begin() + 2);
  // Has to live until the handler returns, since the handler reads its request through the client.
  const SyntheticRequest current{client, bytes};
  return ProcVector(false)[bytes[0]](client);
}

// Writes the first 12 bytes; the length stays 0 until the whole size is known.
base::ByteWriter CoreHeader(Opcode opcode, uint8_t data, DrawableAndGC ids) {
  base::ByteWriter request;
  request.U8(static_cast<uint8_t>(opcode)).U8(data).U16(0).U32(ids.drawable).U32(ids.gc);
  return request;
}

LbxClient* Requester(ClientRec& client) { return LbxClientOf(client); }

// Decides which family of codecs an image belongs to. Any format but ZPixmap counts as a bitmap; a
// ZPixmap does so at depth 1 if the first pixmap format has one bit per pixel.
bool IsBitmapCase(uint8_t format, uint8_t depth) {
  if (format != kZPixmap) return true;
  return depth == 1 && !screenInfo.formats.empty() && screenInfo.formats.front().bitsPerPixel == 1;
}

// Rounds a row up to the scanline pad: 5 pixels at 8 bits with a pad of 32 make 40 bits, then 2
// pads, so 8 bytes. A depth without a format is taken as packed at its own width with a pad of 32.
size_t ZPixmapBytesPerLine(uint32_t width, uint8_t depth) {
  const auto format = std::ranges::find(screenInfo.formats, depth, &PixmapFormat::depth);
  const size_t bits = format == screenInfo.formats.end() ? depth : format->bitsPerPixel;
  const size_t pad = format == screenInfo.formats.end() ? 32 : format->scanlinePad;
  return (width * bits + pad - 1) / pad * (pad / 8);
}

// The bytes of the text items that lie whole in the list: an item is a font switch (255 and a 4-byte font) or a count,
// a delta and count characters.
size_t TextItemsSize(base::ByteSpan items, bool wide) {
  constexpr uint8_t kFontSwitch = 255;
  size_t at = 0;
  // A single byte left over cannot start an item. Two zero bytes pass as an item with no
  // characters, so some padding may be counted in.
  while (items.size() - at >= 2) {
    const size_t count = items[at];
    const size_t item = count == kFontSwitch ? 5 : 2 + count * (wide ? 2 : 1);
    if (items.size() - at < item) break;
    at += item;
  }
  return at;
}

bool ReverseBitOrder() { return screenInfo.bitmapBitOrder == BitOrder::LsbFirst; }

}  // namespace

Status ProcLbxPolyShape(ClientRec& client) {
  LbxClient* lbxClient = Requester(client);
  if (!lbxClient) return lbxState.badLbxClient;
  // The result is used without a test for the end, so this handler may serve only minors that
  // stand in kPolyLayouts.
  const auto layout = std::ranges::find(kPolyLayouts, static_cast<Minor>(client.MinorOpcode()), &PolyLayout::minor);
  const bool fill = layout->minor == Minor::FillPoly;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  const uint8_t cacheByte = in.U8();
  const uint8_t shape = fill ? in.U8() : 0;
  const uint8_t pad = in.U8();
  const DrawableAndGC ids = ReadIds(*lbxClient, cacheByte, in);
  if (!in || pad > in.Remaining()) return BadLength;
  // The stated padding is cut off first, because a zero byte is a valid coordinate and would
  // otherwise be drawn.
  base::ByteReader list{in.Bytes(in.Remaining() - pad)};
  base::ByteWriter request = CoreHeader(layout->core, kRelativeCoordinates, ids);
  if (fill) request.U8(shape).U8(kRelativeCoordinates).U16(0);
  int16_t x = 0;
  int16_t y = 0;
  while (!list.AtEnd()) {
    switch (layout->shape) {
      case Shape::Points:
        // Chained calls are evaluated from left to right, so x is read before y; as separate
        // arguments of one call the order would be open.
        request.I16(ReadSigned(list)).I16(ReadSigned(list));
        break;
      case Shape::Segments: {
        // A segment starts relative to the start of the one before, and its end is relative to its
        // own start. The values 10 10 5 0 and 3 3 5 0 give (10,10)-(15,10) and (13,13)-(18,13).
        x = static_cast<int16_t>(x + ReadSigned(list));
        y = static_cast<int16_t>(y + ReadSigned(list));
        const auto x2 = static_cast<int16_t>(x + ReadSigned(list));
        const auto y2 = static_cast<int16_t>(y + ReadSigned(list));
        request.I16(x).I16(y).I16(x2).I16(y2);
        break;
      }
      case Shape::Rectangles:
      case Shape::Arcs:
        // The corner is relative to the previous corner; width and height stand for themselves.
        x = static_cast<int16_t>(x + ReadSigned(list));
        y = static_cast<int16_t>(y + ReadSigned(list));
        request.I16(x).I16(y).U16(ReadUnsigned(list)).U16(ReadUnsigned(list));
        if (layout->shape == Shape::Arcs) request.I16(ReadAngle(list)).I16(ReadAngle(list));
        break;
    }
    // A list that breaks off within an item is refused before anything is drawn, but the id caches
    // keep their change.
    if (!list) return BadLength;
  }
  return RunRebuilt(client, request);
}

Status ProcLbxCopyArea(ClientRec& client) {
  LbxClient* lbxClient = Requester(client);
  if (!lbxClient) return lbxState.badLbxClient;
  const bool plane = client.MinorOpcode() == static_cast<uint8_t>(Minor::CopyPlane);
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  const uint32_t bitPlane = plane ? in.U32() : 0;
  const uint8_t sourceByte = in.U8();
  const uint8_t destinationByte = in.U8();
  // The source moves to the front before the destination is looked up, so the second nibble counts
  // in the changed cache. To copy B to A with A B cached, the source is 1; the cache is then B A,
  // and the destination is 1 too.
  const XID source = CachedId(lbxClient->drawableCache, sourceByte & 0x0F, in);
  const DrawableAndGC destination = ReadIds(*lbxClient, destinationByte, in);
  base::ByteWriter request;
  request.U8(static_cast<uint8_t>(plane ? Opcode::CopyPlane : Opcode::CopyArea)).U8(kUnstatedData).U16(0);
  request.U32(source).U32(destination.drawable).U32(destination.gc);
  // Source x and y, then destination x and y, in the core's order.
  for (int coordinate = 0; coordinate < 4; ++coordinate) request.I16(ReadPosition(in));
  request.U16(ReadUnsigned(in)).U16(ReadUnsigned(in));
  // The compact form states the plane first, the core form last.
  if (plane) request.U32(bitPlane);
  if (!in) return BadLength;
  return RunRebuilt(client, request);
}

Status ProcLbxText(ClientRec& client) {
  LbxClient* lbxClient = Requester(client);
  if (!lbxClient) return lbxState.badLbxClient;
  const auto minor = static_cast<Minor>(client.MinorOpcode());
  const bool image = minor == Minor::ImageText8 || minor == Minor::ImageText16;
  constexpr Opcode kOpcodes[] = {Opcode::PolyText8, Opcode::PolyText16, Opcode::ImageText8, Opcode::ImageText16};
  // The index relies on the four text minors being consecutive and in the order of kOpcodes.
  const Opcode opcode = kOpcodes[client.MinorOpcode() - static_cast<uint8_t>(Minor::PolyText8)];
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  const uint8_t cacheByte = in.U8();
  const uint8_t length = image ? in.U8() : 0;
  const DrawableAndGC ids = ReadIds(*lbxClient, cacheByte, in);
  const int16_t x = ReadPosition(in);
  const int16_t y = ReadPosition(in);
  if (!in) return BadLength;
  // For image text, byte 1 of the core request is the character count; for the others it has no
  // meaning.
  base::ByteWriter header = CoreHeader(opcode, image ? length : kUnstatedData, ids);
  header.I16(x).I16(y);
  const bool wide = minor == Minor::PolyText16 || minor == Minor::ImageText16;
  const base::ByteSpan rest = in.Rest();
  // The string, or the whole text items; what follows them is padding. The core wants them padded to whole units,
  // which the compact request's own padding need not give.
  size_t textSize = image ? size_t{length} * (wide ? 2 : 1) : TextItemsSize(rest, wide);
  if (!image && rest.size() - textSize >= kUnitSize) textSize = rest.size();  // not padding: the core refuses it
  // Catches an image text whose stated count runs past the data; item lists cannot exceed the
  // rest.
  if (textSize > rest.size()) return BadLength;
  const base::ByteSpan text = rest.first(textSize);
  // The text request is rebuilt in the client's own buffer, which grows to the largest one it has sent.
  const size_t size = header.Size() + PadToUnit(text.size());
  if (size / kUnitSize > kMaxBigRequestLength) return BadAlloc;
  // The buffer never shrinks, so it may be longer than this request; the span below limits it to
  // the current size.
  if (lbxClient->textBufferSize < size) {
    lbxClient->textBuffer.resize(size);
    lbxClient->textBufferSize = static_cast<uint32_t>(size);
  }
  const std::span<uint8_t> request = std::span(lbxClient->textBuffer).first(size);
  std::ranges::copy(header.View(), request.begin());
  const auto textAt = request.begin() + static_cast<ptrdiff_t>(header.Size());
  // The tail is cleared by hand because the buffer still holds bytes of earlier requests.
  std::fill(std::ranges::copy(text, textAt).out, request.end(), uint8_t{0});
  base::ByteWriter units;
  units.U16(static_cast<uint16_t>(std::min<size_t>(size / kUnitSize, 0xFFFF)));
  std::ranges::copy(units.View(), request.begin() + 2);
  // The request is a span into textBuffer, which must not be resized while the handler still reads
  // it.
  const SyntheticRequest current{client, request};
  return ProcVector(false)[request[0]](client);
}

Status ProcLbxPutImage(ClientRec& client) {
  LbxClient* lbxClient = Requester(client);
  if (!lbxClient) return lbxState.badLbxClient;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  const uint8_t method = in.U8();
  const uint8_t cacheByte = in.U8();
  const uint8_t formatAndDepth = in.U8();
  uint8_t format = (formatAndDepth >> 5) & 3;
  uint8_t depth = 0;
  uint8_t leftPad = 0;
  // The short form packs format and depth 1 to 8 into one byte and has no left pad: 0xDC is format
  // 2 at depth 8. The long form takes a second byte: 0x5C and 0x40 are depth 24, format 2 and left
  // pad 0.
  if (formatAndDepth & 0x80) {
    depth = static_cast<uint8_t>(((formatAndDepth >> 2) & 7) + 1);
  } else {
    depth = static_cast<uint8_t>(((formatAndDepth >> 2) & 0x1F) + 1);
    const uint8_t padByte = in.U8();
    format = (padByte >> 5) & 3;
    leftPad = padByte & 0x1F;
  }
  const uint16_t width = ReadUnsigned(in);
  const uint16_t height = ReadUnsigned(in);
  const int16_t x = ReadPosition(in);
  const int16_t y = ReadPosition(in);
  // Only this request's ids are left to the handler to swap.
  in.SetOrder(client.swapped ? base::ByteOrder::Big : base::ByteOrder::Little);
  const DrawableAndGC ids = ReadIds(*lbxClient, cacheByte, in);
  if (!in) return BadLength;
  const base::ByteSpan data = in.Rest();

  const bool bitmap = IsBitmapCase(format, depth);
  // Bitmap rows are padded to 32 bits with the left pad counted in: 30 pixels after a pad of 4
  // take 8 bytes.
  size_t bytesPerLine = bitmap ? (size_t{width} + leftPad + 31) / 32 * 4 : ZPixmapBytesPerLine(width, depth);
  // An XYPixmap holds one bitmap per plane, so the total grows with the depth.
  if (format == kXYPixmap) bytesPerLine *= depth;
  const uint64_t imageBytes = uint64_t{bytesPerLine} * height;
  // Tested before the buffer is made, since width and height come from the request and a few bytes
  // could ask for a huge image.
  if (imageBytes > uint64_t{kMaxBigRequestLength} * kUnitSize) return BadAlloc;

  base::ByteWriter request = CoreHeader(Opcode::PutImage, format, ids);
  request.U16(width).U16(height).I16(x).I16(y).U8(leftPad).U8(depth).U16(0);
  const size_t headerSize = request.Size();
  request.Zeros(static_cast<size_t>(imageBytes));
  base::ByteVector bytes = request.Take();
  const std::span<uint8_t> image = std::span(bytes).subspan(headerSize);
  if (method == 0) {
    // Method 0 is plain data. Bytes beyond the image are taken as padding and dropped.
    if (data.size() < image.size()) return BadLength;
    std::copy_n(data.begin(), image.size(), image.begin());
  } else if (bitmap) {
    // The method is looked up among those in this proxy's options, so a number outside them fails
    // with BadValue.
    LbxBitmapMethod* bitmapMethod = LbxFindBitmapMethod(lbxClient->proxy->Options(), method);
    if (!bitmapMethod) return client.Fail(BadValue, method);
    const BitmapLayout layout{.width = uint32_t{width} + leftPad,
                              .bytesPerLine = static_cast<uint32_t>(bytesPerLine),
                              .reverse = ReverseBitOrder()};
    // A stream that does not decode leaves the rest of the image clear.
    LbxReadyMethod(*bitmapMethod).decode(data, image, layout);
  } else {
    PixmapMethod* pixmapMethod = LbxFindPixmapMethod(lbxClient->proxy->Options(), method);
    if (!pixmapMethod) return client.Fail(BadValue, method);
    LbxReadyMethod(*pixmapMethod).decode(data, image, depth, static_cast<uint32_t>(bytesPerLine));
  }
  base::ByteWriter rebuilt;
  rebuilt.Bytes(bytes);
  return RunRebuilt(client, rebuilt);
}

Status ProcLbxGetImage(ClientRec& client) {
  LbxClient* lbxClient = Requester(client);
  if (!lbxClient) return lbxState.badLbxClient;
  if (client.requestLength != 6) return BadLength;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  // The core form is 5 units; the compact one is 6, as it has the format in a unit of its own at
  // the end.
  GetImageReq request{.opcode = static_cast<uint8_t>(Opcode::GetImage), .length = 5};
  request.drawable = in.U32();
  request.x = in.I16();
  request.y = in.I16();
  request.width = in.U16();
  request.height = in.U16();
  request.planeMask = in.U32();
  request.format = ImageFormat(in.U8());
  CapturedImage captured;
  // The image is captured instead of sent, so that it can be packed before the reply is written.
  if (const Status status = DoGetImage(client, request, &captured)) return status;
  const uint8_t depth = captured.reply.depth;
  const size_t plainWords = PadToUnit(captured.data.size()) / kUnitSize;
  std::optional<base::ByteVector> compressed;
  uint8_t method = 0;
  if (IsBitmapCase(static_cast<uint8_t>(request.format), depth)) {
    const BitmapLayout layout{
        .width = request.width, .bytesPerLine = (uint32_t{request.width} + 31) / 32 * 4, .reverse = ReverseBitOrder()};
    if (LbxBitmapMethod* bitmapMethod = LbxFirstBitmapMethod(lbxClient->proxy->Options())) {
      // The plain size is passed as the limit for the output. With no result, the method stays 0
      // and the captured data go out as they are.
      compressed = LbxReadyMethod(*bitmapMethod).encode(captured.data, layout, captured.data.size());
      if (compressed) method = static_cast<uint8_t>(bitmapMethod->opcode);
    }
  } else if (PixmapMethod* pixmapMethod = LbxFindPixmapMethodForDepth(lbxClient->proxy->Options(),
                                                                      static_cast<uint8_t>(request.format), depth)) {
    const auto bytesPerLine = static_cast<uint32_t>(ZPixmapBytesPerLine(request.width, depth));
    compressed = LbxReadyMethod(*pixmapMethod).encode(captured.data, depth, bytesPerLine, captured.data.size());
    if (compressed) method = pixmapMethod->opcode;
  }
  // The reply states both sizes: the plain one in its body, and the sent one as its length.
  const base::ByteVector& sent = compressed ? *compressed : captured.data;
  const size_t sentWords = PadToUnit(sent.size()) / kUnitSize;
  LbxReply reply = ReplyWriter(client, depth);
  reply.U32(static_cast<uint32_t>(plainWords)).U32(captured.reply.visual);
  reply.U8(method).Zeros(15);
  // The length is set by hand because the data may be written apart from this header.
  reply.PatchU32(4, static_cast<uint32_t>(sentWords));
  // Data that compress well are not worth the stream compressor's time. A reply small enough for the delta caches
  // goes whole through the re-encoder instead, which codes and caches it as the proxy caches it.
  const size_t replySize = kReplySize + sentWords * kUnitSize;
  // With 1000 plain words, up to 250 sent words take this path.
  if (compressed && sentWords <= plainWords / 4 && !lbxClient->proxy->IsCacheableOutput(replySize)) {
    if (reply.Tracing()) {
      base::ByteVector traced(reply.Trace().View().begin(), reply.Trace().View().end());
      traced.insert(traced.end(), sent.begin(), sent.end());
      TraceOutput(client, traced);
    }
    // The header goes through the normal path and the data follow it around the compressor, so the
    // two calls must stay in this order.
    WriteToClient(client, reply.Wire().View());
    lbxClient->proxy->UncompressedWriteToClient(client, sent);
    return client.noClientException;
  }
  reply.Bytes(sent);
  reply.Zeros(PadToUnit(reply.Size()) - reply.Size());
  if (reply.Tracing()) TraceOutput(client, reply.Trace().View());
  WriteToClient(client, reply.Wire().View());
  return client.noClientException;
}

// Puts the explicit ids of a swapped client's request into the server's order, in place. A second
// run on the same request would undo the first.
Status SwapCompactIds(ClientRec& client) {
  const auto minor = static_cast<Minor>(client.MinorOpcode());
  std::span<uint8_t> bytes = client.Request();
  size_t cacheAt = 4;
  size_t idsAt = 6;
  int explicitIds = 0;
  // For the source byte of a copy the high nibble names no GC and is not counted.
  const auto count = [&](uint8_t cacheByte, bool withGC) {
    explicitIds += (cacheByte & 0x0F) == kExplicitId;
    explicitIds += withGC && (cacheByte >> 4) == kExplicitId;
  };
  if (bytes.size() < 8) return BadLength;
  if (minor == Minor::CopyArea || minor == Minor::CopyPlane) {
    // CopyPlane has its 4-byte plane ahead of the cache bytes, which moves them from 4 to 8.
    cacheAt = minor == Minor::CopyPlane ? 8 : 4;
    idsAt = cacheAt + 2;
    if (bytes.size() < idsAt) return BadLength;
    count(bytes[cacheAt], false);
    count(bytes[cacheAt + 1], true);
  } else {
    // The ids begin after the fixed bytes that the handler reads first: FillPoly has a cache byte,
    // a shape and a pad, so 7, while PolyText has the cache byte alone, so 5.
    if (minor == Minor::FillPoly || minor == Minor::ImageText8 || minor == Minor::ImageText16) idsAt = 7;
    if (minor == Minor::PolyText8 || minor == Minor::PolyText16) idsAt = 5;
    if (minor == Minor::ImageText8 || minor == Minor::ImageText16) idsAt = 6;
    count(bytes[cacheAt], true);
  }
  // Explicit ids lie back to back: a copy with three of them has ids at 6, 10 and 14 and needs 18
  // bytes. The test comes before the first swap, so a short request is left unchanged.
  if (idsAt + 4 * size_t(explicitIds) > bytes.size()) return BadLength;
  for (int id = 0; id < explicitIds; ++id) {
    const auto start = bytes.begin() + static_cast<ptrdiff_t>(idsAt + 4 * id);
    std::reverse(start, start + 4);
  }
  return Success;
}

}  // namespace xserver::lbx
