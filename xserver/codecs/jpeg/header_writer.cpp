/*
 * Writes everything of a JPEG stream that comes before its coded data. Each segment's body is
 * built in a writer of its own, because WriteSegment needs the finished size to put the length in
 * front, and is then appended to the caller's vector. WriteHeaders fixes the order, with every
 * table ahead of the scan header that refers to it.
 */
#include "xserver/codecs/jpeg/header_writer.h"

#include <algorithm>

#include "base/byte_writer.h"

namespace xserver::codecs::jpeg {
namespace {

constexpr uint8_t kJfifMinorVersion = 1;

// JPEG stores its 16-bit values high byte first.
base::ByteWriter Body() { return base::ByteWriter{base::ByteOrder::Big}; }

void WriteSegment(Marker marker, const base::ByteWriter& body, base::ByteVector& out) {
  WriteMarker(marker, out);
  // The length includes its own two bytes but not the marker, so a 15-byte frame header is written
  // with 17. A body can have at most 65533 bytes to fit the field.
  const base::ByteVector bytes =
      Body().U16(static_cast<uint16_t>(sizeof(uint16_t) + body.Size())).Bytes(body.View()).Take();
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void WriteJfif(base::ByteVector& out) {
  base::ByteWriter body = Body();
  body.Text(kJfifIdentifier).U8(kJfifMajorVersion).U8(kJfifMinorVersion);
  body.U8(0).U16(1).U16(1);  // square pixels of no stated size
  body.U8(0).U8(0);          // no thumbnail
  WriteSegment(Marker::App0, body, out);
}

// A table whose entries all fit a byte takes the 8-bit form; any larger entry makes the whole
// table 16-bit (precision 1 in the high nibble).
void WriteQuantTable(uint8_t slot, const QuantTable& table, base::ByteVector& out) {
  // One entry of 256 is enough to grow the body from 1 + 64 to 1 + 128 bytes. The entries are
  // already in zig-zag order and go out as they are.
  const bool wide = std::ranges::any_of(table, [](uint16_t entry) { return entry > UINT8_MAX; });
  base::ByteWriter body = Body().U8(Nibbles(wide ? 1 : 0, slot));
  for (const uint16_t entry : table) {
    if (wide)
      body.U16(entry);
    else
      body.U8(static_cast<uint8_t>(entry));
  }
  WriteSegment(Marker::Dqt, body, out);
}

// The number of symbols is not written: a reader gets it by adding up the counts, so the two must
// agree.
void WriteHuffmanTable(uint8_t classAndSlot, const HuffmanTable& table, base::ByteVector& out) {
  WriteSegment(Marker::Dht, Body().U8(classAndSlot).Bytes(table.counts).Bytes(table.symbols), out);
}

void WriteFrameHeader(const Frame& frame, base::ByteVector& out) {
  base::ByteWriter body = Body();
  body.U8(kPrecision).U16(static_cast<uint16_t>(frame.height)).U16(static_cast<uint16_t>(frame.width));
  body.U8(static_cast<uint8_t>(frame.components.size()));
  for (const Component& component : frame.components)
    body.U8(component.id).U8(Nibbles(component.h, component.v)).U8(component.quantSlot);
  WriteSegment(Marker::Sof0, body, out);
}

void WriteScanHeader(const Frame& frame, base::ByteVector& out) {
  base::ByteWriter body = Body().U8(static_cast<uint8_t>(frame.components.size()));
  for (const Component& component : frame.components)
    body.U8(component.id).U8(Nibbles(component.dcSlot, component.acSlot));
  body.U8(0).U8(kBlockSize - 1).U8(0);  // all coefficients, all their bits
  WriteSegment(Marker::Sos, body, out);
}

}  // namespace

void WriteMarker(Marker marker, base::ByteVector& out) {
  out.push_back(kMarkerPrefix);
  out.push_back(static_cast<uint8_t>(marker));
}

void WriteHeaders(const Frame& frame, base::ByteVector& out) {
  // Components use the same slot of each kind, in rising order.
  const uint8_t lastSlot = frame.components.back().quantSlot;
  WriteMarker(Marker::Soi, out);
  WriteJfif(out);
  // Tables are written once a slot, not once a component: quantSlot values 0, 1, 1 give two
  // quantisation tables and four Huffman tables. Every slot up to the last must be filled in all
  // three arrays, since each is dereferenced without a test.
  for (uint8_t slot = 0; slot <= lastSlot; ++slot) WriteQuantTable(slot, *frame.quantTables[slot], out);
  WriteFrameHeader(frame, out);
  for (uint8_t slot = 0; slot <= lastSlot; ++slot) {
    WriteHuffmanTable(slot, *frame.dcTables[slot], out);
    WriteHuffmanTable(kAcTableClass | slot, *frame.acTables[slot], out);
  }
  WriteScanHeader(frame, out);
}

}  // namespace xserver::codecs::jpeg
