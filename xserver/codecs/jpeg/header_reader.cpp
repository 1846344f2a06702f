/*
 * Parses a JPEG header one segment a call, gathering its tables and sizes in the caller's Headers.
 * The first call takes only SOI; each later one finds a marker, cuts the segment's body into a
 * reader of its own and hands it to ReadSegment. Tables and the frame header must come before the
 * scan header, which checks that they are there, lays out the frame and marks the headers
 * complete.
 */
#include "xserver/codecs/jpeg/header_reader.h"

namespace xserver::codecs::jpeg {
namespace {

bool ReadFrameHeader(base::ByteReader& in, Frame& frame) {
  // Components already present mean that a frame header has been read, and a second one is
  // refused.
  if (!frame.components.empty()) return false;
  const unsigned precision = in.U8();
  frame.height = in.U16();
  frame.width = in.U16();
  frame.components.resize(in.U8());
  for (Component& component : frame.components) {
    component.id = in.U8();
    const uint8_t sampling = in.U8();
    component.h = HighNibble(sampling);
    component.v = LowNibble(sampling);
    component.quantSlot = in.U8();
  }
  // The body must end exactly here: three components take 6 + 3 * 3 = 15 bytes. The sampling
  // factors are left for LayOut to check.
  return in && in.AtEnd() && precision == kPrecision && frame.height && frame.width && !frame.components.empty();
}

bool ReadHuffmanTables(base::ByteReader& in, Frame& frame) {
  while (!in.AtEnd()) {
    const uint8_t classAndSlot = in.U8();
    // Only the class bit is cleared, so any other high bit makes the slot too large: 0x11 is AC
    // slot 1, while 0x21 stays 33 and is refused.
    const unsigned slot = classAndSlot & ~kAcTableClass;
    auto table = ReadHuffmanTable(in);
    if (!table || slot >= kTableSlots) return false;
    (classAndSlot & kAcTableClass ? frame.acTables : frame.dcTables)[slot] = std::move(table);
  }
  return true;
}

bool ReadQuantTables(base::ByteReader& in, Frame& frame) {
  while (!in.AtEnd()) {
    const uint8_t widthAndSlot = in.U8();
    if (LowNibble(widthAndSlot) >= kTableSlots) return false;
    for (uint16_t& entry : frame.quantTables[LowNibble(widthAndSlot)].emplace())
      entry = HighNibble(widthAndSlot) ? in.U16() : in.U8();
  }
  return static_cast<bool>(in);
}

// Arithmetic coding is not supported: its conditioning is checked and kept.
bool ReadConditioning(base::ByteReader& in, Headers& headers) {
  while (!in.AtEnd()) {
    const uint8_t index = in.U8();
    const uint8_t value = in.U8();
    if (!in || index >= headers.conditioning.size()) return false;
    if (index < kConditioningTables && LowNibble(value) > HighNibble(value)) return false;
    headers.conditioning[index] = value;
  }
  return true;
}

// JFIF: the identifier, the version, the density units and the two densities.
bool ReadJfif(base::ByteReader& in, Headers& headers) {
  constexpr size_t kJfifSize = 14;
  // An APP0 segment that is too short or has another identifier is passed over, not refused, and
  // the densities keep their values.
  if (in.Remaining() < kJfifSize || in.Text(kJfifIdentifier.size()) != kJfifIdentifier) return true;
  if (in.U8() != kJfifMajorVersion) return false;
  in.Skip(1);  // the minor version
  headers.density.units = in.U8();
  headers.density.x = in.U16();
  headers.density.y = in.U16();
  return true;
}

bool HasTables(const Frame& frame, const Component& component) {
  // The slot numbers come straight from the stream, up to 255 for quantisation and 15 for Huffman
  // tables, so the range is tested before the slot is looked at.
  const auto filled = [](const auto& slots, unsigned slot) { return slot < slots.size() && slots[slot]; };
  return filled(frame.quantTables, component.quantSlot) && filled(frame.dcTables, component.dcSlot) &&
         filled(frame.acTables, component.acSlot);
}

// The first component with the identifier that the scan has not named yet.
std::optional<size_t> FindComponent(const Headers& headers, uint8_t id) {
  for (size_t index = 0; index < headers.frame.components.size(); ++index)
    if (headers.frame.components[index].id == id && std::ranges::count(headers.scanOrder, index) == 0) return index;
  return std::nullopt;
}

bool ReadScanHeader(base::ByteReader& in, Headers& headers) {
  constexpr size_t kProgressionBytes = 3;
  Frame& frame = headers.frame;
  // A scan header ahead of the frame header fails the check below, as the frame then has no
  // components.
  const size_t count = in.U8();
  // A scan may name only some of the frame's components; only the one scan is decoded.
  if (count == 0 || count > kMaxComponents || count > frame.components.size()) return false;
  while (headers.scanOrder.size() < count) {
    const auto index = FindComponent(headers, in.U8());
    if (!index) return false;
    const uint8_t slots = in.U8();
    Component& component = frame.components[*index];
    component.dcSlot = HighNibble(slots);
    component.acSlot = LowNibble(slots);
    if (!HasTables(frame, component)) return false;
    headers.scanOrder.push_back(*index);
  }
  // LayOut has to run before ScanFits, which needs its maxima and MCU count. The three progression
  // bytes must be present, but their values are not looked at.
  headers.complete = in.Remaining() == kProgressionBytes && frame.LayOut() && frame.ScanFits(headers.scanOrder);
  return headers.complete;
}

bool ReadSegment(Marker marker, base::ByteReader& in, Headers& headers) {
  switch (marker) {
    case Marker::Sof0:
    case Marker::Sof1:
      return ReadFrameHeader(in, headers.frame);
    case Marker::Dht:
      return ReadHuffmanTables(in, headers.frame);
    case Marker::Dqt:
      return ReadQuantTables(in, headers.frame);
    case Marker::Dac:
      return ReadConditioning(in, headers);
    case Marker::App0:
      return ReadJfif(in, headers);
    case Marker::Dri:
      headers.restartInterval = in.U16();
      return in && in.AtEnd();
    case Marker::Sos:
      return ReadScanHeader(in, headers);
    default:
      // Other segments are skipped, their bodies already being cut from the stream, but the rest
      // of the range 0xC0 to 0xCF is refused: 0xE1 passes and 0xC2 does not.
      return marker < Marker::Sof0 || marker > Marker::Sof15;
  }
}

}  // namespace

Marker NextMarker(base::ByteReader& in) {
  // A run of 0xFF bytes counts as one prefix, and 0xFF 0x00 is no marker: FF 00 FF FF DB gives
  // 0xDB. The loop ends without a marker only when the reader has failed.
  for (uint8_t previous = 0; in;) {
    const uint8_t byte = in.U8();
    if (previous == kMarkerPrefix && byte != kMarkerPrefix && byte != 0) return Marker{byte};
    previous = byte;
  }
  return {};
}

bool ReadHeaderSegment(base::ByteReader& in, Headers& headers) {
  if (!headers.started) {
    headers.started = in.U8() == kMarkerPrefix && Marker{in.U8()} == Marker::Soi;
    return headers.started;
  }
  const Marker marker = NextMarker(in);
  // These markers stand alone, so no length may be read after them.
  if (marker == Marker::Tem || IsRestart(marker)) return true;
  if (marker == Marker::Soi || marker == Marker::Eoi) return false;
  const uint16_t length = in.U16();
  // The length counts its own two bytes; 0 or 1 would wrap in the subtraction below.
  if (length < sizeof length) return false;
  base::ByteReader body = in.Slice(length - sizeof length);
  // The handlers run only on a whole body, so a segment cut short changes no table and can be read
  // again from its marker. An error inside the body fails that reader and not this one, which is
  // how the caller tells a bad segment from a missing rest.
  return in && ReadSegment(marker, body, headers);
}

}  // namespace xserver::codecs::jpeg
