/*
 * Builds each request in three steps: Begin writes a four-byte header whose length is still zero,
 * the request adds its fields, and Finish pads the bytes and fills in the length. ClientPrefix
 * goes through neither helper, as it has no length to patch. Counts and sizes are cast to the
 * width of their fields without a check, so callers have to keep them in range.
 */
#include "xserver/fonts/protocol/fs_requests.h"

#include "base/byte_writer.h"
#include "base/enums.h"

namespace xserver::fs {
namespace {

using base::ByteVector;
using base::ByteWriter;

constexpr size_t kUnit = 4;
constexpr size_t kLengthField = 2;
constexpr uint8_t kLsbFirst = 'l';
constexpr uint8_t kAsRanges = 1;

enum class Opcode : uint8_t {
  Noop = 0,
  CreateAC = 8,
  FreeAC = 9,
  SetAuthorization = 10,
  SetResolution = 11,
  ListFonts = 13,
  ListFontsWithXInfo = 14,
  OpenBitmapFont = 15,
  QueryXInfo = 16,
  QueryXExtents16 = 18,
  QueryXBitmaps16 = 20,
  CloseFont = 21,
};

ByteWriter Begin(Opcode opcode, uint8_t detail = 0) {
  ByteWriter out;
  out.U8(base::ToNumber(opcode)).U8(detail).U16(0);
  return out;
}

// The length counts units of four bytes and includes the header, so the padding has to come first.
// A 4-byte name in OpenBitmapFont gives 4 + 12 + 1 + 4 = 21 bytes, padded to 24, and a length of
// 6.
ByteVector Finish(ByteWriter& out) {
  out.Align(kUnit).PatchU16(kLengthField, static_cast<uint16_t>(out.Size() / kUnit));
  return out.Take();
}

ByteVector ListRequest(Opcode opcode, std::string_view pattern, size_t maxNames) {
  return Finish(Begin(opcode)
                    .U32(static_cast<uint32_t>(maxNames))
                    .U16(static_cast<uint16_t>(pattern.size()))
                    .U16(0)
                    .Text(pattern));
}

}  // namespace

ByteVector ClientPrefix() { return ByteWriter().U8(kLsbFirst).U8(0).U16(kProtocolVersion).U16(0).U16(0).Take(); }

// The writer has a name here because Finish takes a non-const reference, which the temporary from
// Begin cannot bind to. The other one-line requests pass on the reference that their last field
// call returns.
ByteVector Noop() {
  ByteWriter out = Begin(Opcode::Noop);
  return Finish(out);
}

ByteVector CreateAC(Id context) { return Finish(Begin(Opcode::CreateAC).U32(context)); }

ByteVector FreeAC(Id context) { return Finish(Begin(Opcode::FreeAC).U32(context)); }

ByteVector SetAuthorization(Id context) { return Finish(Begin(Opcode::SetAuthorization).U32(context)); }

// The count travels in the one-byte detail of the header, so at most 255 resolutions fit.
ByteVector SetResolution(std::span<const FontResolution> resolutions) {
  ByteWriter out = Begin(Opcode::SetResolution, static_cast<uint8_t>(resolutions.size()));
  for (const FontResolution& resolution : resolutions) {
    for (const int value : {resolution.x, resolution.y, resolution.pointSize}) out.U16(static_cast<uint16_t>(value));
  }
  return Finish(out);
}

ByteVector ListFonts(std::string_view pattern, size_t maxNames) {
  return ListRequest(Opcode::ListFonts, pattern, maxNames);
}

ByteVector ListFontsWithXInfo(std::string_view pattern, size_t maxNames) {
  return ListRequest(Opcode::ListFontsWithXInfo, pattern, maxNames);
}

ByteVector OpenBitmapFont(Id font, FormatRequest format, std::string_view name) {
  ByteWriter out = Begin(Opcode::OpenBitmapFont);
  return Finish(out.U32(font).U32(format.mask).U32(format.format).U8(static_cast<uint8_t>(name.size())).Text(name));
}

ByteVector QueryXInfo(Id font) { return Finish(Begin(Opcode::QueryXInfo).U32(font)); }

ByteVector QueryXExtents16(Id font) { return Finish(Begin(Opcode::QueryXExtents16, kAsRanges).U32(font).U32(0)); }

ByteVector QueryXBitmaps16(Id font, uint32_t format, std::span<const CharRange> ranges, int serverVersion) {
  ByteWriter out = Begin(Opcode::QueryXBitmaps16, kAsRanges);
  // The count is of characters, two for each range, and not of ranges.
  out.U32(font).U32(format).U32(static_cast<uint32_t>(2 * ranges.size()));
  // A character is its row and then its column; version 1 had them the other way round.
  const auto character = [&](uint16_t code) { out.U16(serverVersion == 1 ? code : base::SwapBytes(code)); };
  for (const CharRange& range : ranges) {
    character(range.first);
    character(range.last);
  }
  return Finish(out);
}

ByteVector CloseFont(Id font) { return Finish(Begin(Opcode::CloseFont).U32(font)); }

}  // namespace xserver::fs
