// One view for the two layouts of a colormap: a single array of whole colours, or one array for each
// of red, green and blue, each indexed by its own bits of a pixel.
#pragma once

#include <array>
#include <span>

#include "xserver/core/records/colormap.h"

namespace xserver {

inline constexpr int kComponentCount = 3;
inline constexpr uint16_t Rgb::*kComponents[kComponentCount] = {&Rgb::red, &Rgb::green, &Rgb::blue};

// The bit of ColorFlag for a component.
constexpr uint8_t ComponentFlag(int component) { return static_cast<uint8_t>(1 << component); }

struct Channel {
  ColorChannel* cells;
  Pixel mask;
  int shift;
  uint8_t components;  // the ColorFlag bits of what its entries hold

  Pixel IndexOf(Pixel pixel) const { return (pixel & mask) >> shift; }
  Pixel PixelOf(Pixel index) const { return index << shift; }
  std::vector<ColorEntry>& Entries() const { return cells->entries; }

  // Copies the components that the channel holds.
  void Copy(const Rgb& from, Rgb& to) const {
    for (int component = 0; component < kComponentCount; ++component) {
      if (components & ComponentFlag(component)) to.*kComponents[component] = from.*kComponents[component];
    }
  }
};

// The one or three channels of a colormap.
class Channels {
 public:
  explicit Channels(ColormapRec& map) {
    const VisualRec& visual = *map.visual;
    if (IsDecomposedClass(map.visualClass)) {
      channels_ = {{{&map.red, visual.redMask, visual.offsetRed, ColorFlag::DoRed},
                    {&map.green, visual.greenMask, visual.offsetGreen, ColorFlag::DoGreen},
                    {&map.blue, visual.blueMask, visual.offsetBlue, ColorFlag::DoBlue}}};
      count_ = kComponentCount;
    } else {
      channels_[0] = {&map.red, kAllPlanes, 0, ColorFlag::All};
    }
  }

  const Channel* begin() const { return channels_.data(); }
  const Channel* end() const { return channels_.data() + count_; }
  size_t size() const { return count_; }
  const Channel& operator[](size_t index) const { return channels_[index]; }

  // Whether the pixel names a cell in every channel and has no other bits.
  bool Contains(Pixel pixel) const {
    Pixel used = 0;
    for (const Channel& channel : *this) {
      if (channel.IndexOf(pixel) >= channel.Entries().size()) return false;
      used |= channel.mask;
    }
    return (pixel & ~used) == 0;
  }

  // The pixel must be contained.
  Rgb ColorOf(Pixel pixel) const {
    Rgb color{};
    for (const Channel& channel : *this) channel.Copy(channel.Entries()[channel.IndexOf(pixel)].Color(), color);
    return color;
  }

 private:
  std::array<Channel, kComponentCount> channels_{};
  size_t count_ = 1;
};

// Calls visit(Pixel) for every subset of the mask's bits, in increasing order.
template <class Visitor>
void ForEachSubset(Pixel mask, Visitor visit) {
  Pixel bits = 0;
  do {
    visit(bits);
    bits = (bits - mask) & mask;
  } while (bits != 0);
}

}  // namespace xserver
