/*
 * Decodes what a font server sends. ParseSetupReply handles the first reply of a connection;
 * ParseMessage then cuts each later message out of the received bytes, and the remaining functions
 * decode the body of one message according to its kind. The two framing functions tell bytes still
 * to come (Incomplete) from data that cannot be valid (Corrupt), while the body parsers return
 * nothing on any failure. Reads are not checked one by one: a ByteReader remembers that it failed
 * and is tested at the end, so failures of a nested reader must be carried over or tested as well.
 * Fields are read in wire order, so statements that read cannot be swapped.
 */
#include "xserver/fonts/protocol/fs_replies.h"

#include "xserver/fonts/record/metrics_io.h"

namespace xserver::fs {
namespace {

using base::ByteReader;

// Lengths are counted in units of four bytes. The 64-bit type keeps a 32-bit length from wrapping
// when multiplied.
constexpr uint64_t kUnit = 4;
constexpr size_t kHeaderSize = 8;
// Position and length of the name, eight bytes for the value, then one byte for the type and three
// of padding.
constexpr size_t kPropertyOffsetSize = 20;
// A position and a length, four bytes each.
constexpr size_t kGlyphOffsetSize = 8;
constexpr size_t kLongestPropertyText = UINT16_MAX;  // what an atom's name can be
constexpr uint16_t kSetupSuccess = 0;
constexpr uint8_t kStringProperty = 0;
constexpr uint32_t kAllCharsExist = 0x1;
constexpr uint32_t kInkInside = 0x2;

template <class Value>
std::optional<Value> IfRead(const ByteReader& in, Value value) {
  return in ? std::optional(std::move(value)) : std::nullopt;
}

// A part of `block`, given by a position and a length that `in` holds.
base::ByteSpan ReadOffset(ByteReader& in, base::ByteSpan block) {
  ByteReader part(block);
  part.Seek(in.U32());
  const base::ByteSpan bytes = part.Bytes(in.U32());
  // `part` is local, so an offset outside the block would go unnoticed if the failure were not
  // passed on to the caller's reader.
  if (!part) in.Fail();
  return bytes;
}

// The row comes first, except in version 1.
uint16_t ReadCharCode(ByteReader& in, int serverVersion) {
  const uint16_t code = in.U16();
  // After version 1 the bytes are swapped to bring the row into the high byte: 0x4101 as read
  // becomes 0x0141, row 1 and column 0x41.
  return serverVersion == 1 ? code : base::SwapBytes(code);
}

FontInfo ReadInfoHeader(ByteReader& in, int serverVersion) {
  FontInfo info;
  const uint32_t flags = in.U32();
  info.allExist = flags & kAllCharsExist;
  info.inkInside = flags & kInkInside;
  const uint16_t first = ReadCharCode(in, serverVersion);
  const uint16_t last = ReadCharCode(in, serverVersion);
  info.firstRow = first / kCharsPerRow;
  info.firstCol = first % kCharsPerRow;
  info.lastRow = last / kCharsPerRow;
  info.lastCol = last % kCharsPerRow;
  info.drawDirection = in.U8() != 0 ? DrawDirection::RightToLeft : DrawDirection::LeftToRight;
  in.Skip(1);
  info.defaultChar = ReadCharCode(in, serverVersion);
  // Version 1 keeps just the column of the default character.
  if (serverVersion == 1) info.defaultChar %= kCharsPerRow;
  // One pair of bounds is sent, and it serves as the ink bounds too.
  info.inkMinBounds = info.minBounds = ReadCharMetrics(in);
  info.inkMaxBounds = info.maxBounds = ReadCharMetrics(in);
  info.fontAscent = in.I16();
  info.fontDescent = in.I16();
  // An impossible character range is treated like a failed read, so the callers' final check
  // rejects the reply.
  if (!info.HasValidRange()) in.Fail();
  return info;
}

void ReadProperties(ByteReader& in, FontInfo& info) {
  const uint32_t count = in.U32();
  const uint32_t dataSize = in.U32();
  // Multiplied in 64 bits, so that a huge count fails the read instead of wrapping to a small
  // size.
  ByteReader offsets = in.Slice(uint64_t{count} * kPropertyOffsetSize);
  const base::ByteSpan data = in.Bytes(dataSize);
  if (count > kMaxFontProperties) return in.Fail();

  while (!offsets.AtEnd()) {
    const std::string_view name = base::AsText(ReadOffset(offsets, data));
    // The value's eight bytes come before the type that explains them, so they are set aside in a
    // reader of their own. A string uses them as position and length, an integer uses the first
    // four.
    ByteReader value = offsets.Slice(2 * sizeof(uint32_t));
    const bool isString = offsets.U8() == kStringProperty;
    offsets.Align(kUnit);
    const std::string_view text = isString ? base::AsText(ReadOffset(value, data)) : "";
    // `offsets` and `value` fail on their own; the failure must reach `in`, which is the reader
    // that the callers test.
    if (!offsets || !value || std::max(name.size(), text.size()) > kLongestPropertyText) return in.Fail();
    info.properties.push_back(isString ? FontProperty::String(name, text) : FontProperty::Integer(name, value.I32()));
  }
}

}  // namespace

Framing ParseSetupReply(base::ByteSpan bytes, SetupReply& reply, size_t& size) {
  ByteReader in(bytes);
  // Replaces the whole reply, so alternates from an earlier attempt on fewer bytes do not pile up.
  // Braced initialisers run in order, which puts the status before the version.
  reply = {.accepted = in.U16() == kSetupSuccess, .version = in.U16()};
  in.Skip(sizeof(uint16_t));  // the minor version
  const uint8_t alternateCount = in.U8();
  in.Skip(1);  // the authorization index
  const uint16_t alternateUnits = in.U16();
  const uint16_t authorizationUnits = in.U16();
  // Decided as soon as the fixed part is there: a version that is too new is refused without
  // waiting for the rest.
  if (in && reply.version > kProtocolVersion) return Framing::Corrupt;

  ByteReader alternates = in.Slice(alternateUnits * kUnit);
  in.Skip(authorizationUnits * kUnit);
  // A refusal ends after the authorization data; the following fields belong to an accepted
  // connection.
  if (reply.accepted) {
    in.Skip(sizeof(uint32_t) + sizeof(uint16_t));  // the block's length and the largest request
    const uint16_t vendorLength = in.U16();
    in.Skip(sizeof(uint32_t) + vendorLength);  // the release number and the vendor
    in.Align(kUnit);
  }
  // Must come before the alternates are decoded: with a truncated slice, they would look corrupt
  // rather than incomplete.
  if (!in) return Framing::Incomplete;

  for (uint8_t i = 0; i < alternateCount; ++i) {
    alternates.Skip(1);  // whether it has only some of the fonts
    reply.alternates.emplace_back(alternates.Text(alternates.U8()));
    alternates.Align(kUnit);
  }
  size = in.Position();
  // The slice has arrived in full, so running past its end means a wrong count or length, which
  // more bytes would not cure.
  return alternates ? Framing::Complete : Framing::Corrupt;
}

Framing ParseMessage(base::ByteSpan bytes, ServerMessage& message) {
  ByteReader in(bytes);
  message.type = MessageType{in.U8()};
  message.detail = in.U8();
  message.sequence = in.U16();
  // The length includes the header: 5 units are 20 bytes, 12 of them body.
  const uint64_t size = in.U32() * kUnit;
  if (!in) return Framing::Incomplete;
  // Checked before the body is awaited, so an absurd length is refused at once. The lower limit
  // also keeps the subtraction below from wrapping.
  if (message.type > MessageType::Event || size < kHeaderSize || size > kMaxFontBitmapBytes) return Framing::Corrupt;
  message.size = static_cast<size_t>(size);
  message.body = in.Bytes(size - kHeaderSize);
  return in ? Framing::Complete : Framing::Incomplete;
}

std::optional<OpenReply> ParseOpenReply(const ServerMessage& message) {
  ByteReader in(message.body);
  // Read even when `detail` is 0 and the id is not used, because the next field lies behind it.
  const Id otherId = in.U32();
  const OpenReply reply{message.detail ? std::optional(otherId) : std::nullopt, in.U8() != 0};
  return IfRead(in, reply);
}

std::optional<FontInfo> ParseInfoReply(const ServerMessage& message, int serverVersion) {
  ByteReader in(message.body);
  FontInfo info = ReadInfoHeader(in, serverVersion);
  ReadProperties(in, info);
  return IfRead(in, std::move(info));
}

std::optional<std::vector<CharMetrics>> ParseExtentsReply(const ServerMessage& message) {
  ByteReader in(message.body);
  // The loop below ends when the slice is used up, so ReadCharMetrics has to consume exactly
  // kCharMetricsSize bytes per record.
  ByteReader records = in.Slice(uint64_t{in.U32()} * kCharMetricsSize);
  std::vector<CharMetrics> extents;
  while (!records.AtEnd()) extents.push_back(ReadCharMetrics(records));
  return IfRead(in, std::move(extents));
}

std::optional<BitmapsReply> ParseBitmapsReply(const ServerMessage& message) {
  ByteReader in(message.body);
  BitmapsReply reply{.moreFollow = in.U32() != 0};
  const uint32_t count = in.U32();
  const uint32_t blockSize = in.U32();
  ByteReader offsets = in.Slice(uint64_t{count} * kGlyphOffsetSize);
  const base::ByteSpan block = in.Bytes(blockSize);
  while (!offsets.AtEnd()) reply.glyphs.push_back(ReadOffset(offsets, block));
  // ReadOffset reports a glyph outside the block on `offsets`, so testing `in` alone would miss
  // it.
  return offsets ? IfRead(in, std::move(reply)) : std::nullopt;
}

std::optional<FontNameList> ParseListReply(const ServerMessage& message) {
  ByteReader in(message.body);
  in.Skip(sizeof(uint32_t));  // the replies that follow
  FontNameList names;
  // Also stops at the first failed read, so a count far beyond the data cannot keep the loop
  // running.
  for (uint32_t left = in.U32(); left > 0 && in; --left) names.emplace_back(in.Text(in.U8()));
  return IfRead(in, std::move(names));
}

std::optional<ListInfoReply> ParseListInfoReply(const ServerMessage& message, int serverVersion) {
  const uint8_t nameLength = message.detail;
  ListInfoReply reply;
  // A zero length yields an empty reply, not nullopt, so the caller can tell it from a malformed
  // message. The body is not looked at.
  if (nameLength == 0) return reply;
  ByteReader in(message.body);
  reply.remaining = in.U32();
  reply.info = ReadInfoHeader(in, serverVersion);
  // Version 1 puts the name, padded to four bytes, before the properties; later versions put it
  // behind them.
  if (serverVersion == 1) {
    reply.name = in.Text(nameLength);
    in.Align(kUnit);
  }
  ReadProperties(in, reply.info);
  if (serverVersion != 1) reply.name = in.Text(nameLength);
  return IfRead(in, std::move(reply));
}

}  // namespace xserver::fs
