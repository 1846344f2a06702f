/*
 * Creates and clones strips and keeps the global counts of live strips and owned buffer bytes in
 * step with their lifetimes. Constructors and Own add to the counts and destructors subtract, so
 * `owned` must keep its size once counted. A buffer that only views data adds no bytes until Own
 * copies it.
 */
#include "xserver/xie/flo/strip.h"

#include <new>

#include "xserver/xie/protocol/extension_state.h"

namespace xserver::xie {

StripBuffer::StripBuffer(size_t bytes) : owned(bytes), view(owned) { xieStripBytes += static_cast<int32_t>(bytes); }

bool StripBuffer::Own() {
  if (Owned()) return true;
  try {
    owned.assign(view.begin(), view.end());
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Clones share this buffer and so see the copy at once, but pointers taken from Data() earlier
  // still lead to the old data.
  view = owned;
  xieStripBytes += static_cast<int32_t>(owned.size());
  return true;
}

StripBuffer::~StripBuffer() { xieStripBytes -= static_cast<int32_t>(owned.size()); }

StripRec::StripRec() { ++xieStripCount; }

// inList is left out on purpose of the list below: it takes its default, false, so a copy starts
// outside a list.
StripRec::StripRec(const StripRec& other)
    : buffer(other.buffer),
      format(other.format),
      final(other.final),
      start(other.start),
      end(other.end),
      length(other.length),
      bitOffset(other.bitOffset) {
  ++xieStripCount;
}

StripRec::~StripRec() { --xieStripCount; }

StripPtr MakeStrip(const BandFormat& format, uint32_t start, uint32_t length, size_t bufferBytes) {
  auto strip = std::shared_ptr<StripRec>(new (std::nothrow) StripRec{});
  if (!strip) return nullptr;
  if (bufferBytes != 0) {
    try {
      strip->buffer = std::make_shared<StripBuffer>(bufferBytes);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  strip->format = format;
  strip->start = start;
  strip->length = length;
  // Start 10 and length 5 give end 14. A length of 0 puts end one before start, which wraps when
  // start is 0.
  strip->end = start + length - 1;
  return strip;
}

StripPtr MakeViewStrip(const BandFormat& format, uint32_t start, std::span<uint8_t> data) {
  // The length is in bytes here, and the viewed data must outlive the buffer unless Own is called
  // first.
  StripPtr strip = MakeStrip(format, start, static_cast<uint32_t>(data.size()), 0);
  if (!strip) return nullptr;
  try {
    strip->buffer = std::make_shared<StripBuffer>(data);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return strip;
}

StripPtr CloneStrip(const StripRec& strip) {
  auto clone = std::shared_ptr<StripRec>(new (std::nothrow) StripRec{strip});
  if (clone) clone->inList = false;
  return clone;
}

}  // namespace xserver::xie
