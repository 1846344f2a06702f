// A strip: a run of whole lines (or bytes) of one band, the unit in which data moves between
// elements and in which resources keep their contents. A strip's buffer is shared by its clones,
// and freed with the last of them; a buffer may also be a view of client data that the request
// still holds. The extension counts the live strips and the bytes of their buffers.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "xserver/xie/flo/band_format.h"

namespace xserver::xie {

struct StripBuffer {
  explicit StripBuffer(std::span<uint8_t> view) : view(view) {}
  explicit StripBuffer(size_t bytes);
  StripBuffer(const StripBuffer&) = delete;
  StripBuffer& operator=(const StripBuffer&) = delete;
  ~StripBuffer();

  bool Owned() const { return !owned.empty() || view.empty(); }
  // Copies viewed data into a buffer of its own; false when there is no memory.
  bool Own();

  std::vector<uint8_t> owned;
  std::span<uint8_t> view;  // of `owned`, or of data that belongs to someone else
};

struct StripRec {
  StripRec();
  StripRec(const StripRec& other);
  StripRec& operator=(const StripRec&) = delete;
  ~StripRec();

  uint8_t* Data() const { return buffer ? buffer->view.data() : nullptr; }
  uint32_t BufferSize() const { return buffer ? static_cast<uint32_t>(buffer->view.size()) : 0; }

  std::shared_ptr<StripBuffer> buffer;
  BandFormat format{};
  bool final = false;
  bool inList = false;
  uint32_t start = 0;
  uint32_t end = 0;  // inclusive
  uint32_t length = 0;
  uint32_t bitOffset = 0;  // bits already taken from the front (client export data)
};

using StripPtr = std::shared_ptr<StripRec>;
using StripList = std::deque<StripPtr>;

// A strip of `length` lines (or bytes) from `start`, with a zeroed buffer of `bufferBytes`; null
// when there is no memory.
StripPtr MakeStrip(const BandFormat& format, uint32_t start, uint32_t length, size_t bufferBytes);
// A strip over data that is not the strip's own.
StripPtr MakeViewStrip(const BandFormat& format, uint32_t start, std::span<uint8_t> data);
// Another record of the same data.
StripPtr CloneStrip(const StripRec& strip);

}  // namespace xserver::xie
