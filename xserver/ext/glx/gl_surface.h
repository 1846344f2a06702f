// Where a context draws: the window's own DC where it offers a pixel format, else a DIB section,
// whose pixels are shown in the X drawable on swap, flush and finish.
#pragma once

#include <windows.h>

#include <memory>
#include <span>

#include "xserver/ext/glx/pixmap_pixels.h"

namespace xserver::glx {

class GlSurface {
 public:
  virtual ~GlSurface() = default;
  virtual HDC Dc() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The rows top first, 32 bits a pixel with the three colour bytes in the order that GL wrote them;
  // empty for a surface that GL draws on the screen itself.
  // A colour-index surface gives one byte a pixel instead, the index that GL wrote.
  virtual std::span<const uint8_t> Pixels() const = 0;
  virtual bool Indexed() const { return false; }
  virtual bool OnScreen() const { return false; }
  virtual void SwapBuffers() {}
};

// What a DIB is made for: RGBA drawing in 32 bits, or colour-index drawing in 8, whose colour table
// is the colormap that the indices name.
struct DibLayout {
  bool colorIndex = false;
  int pixelFormat = 0;  // the config's format, where it names one; else the closest one the DIB offers
  std::span<const PaletteColor> colors;
};

// A DIB section of that size, with a pixel format that OpenGL draws to; null when none is offered.
std::unique_ptr<GlSurface> CreateDibSurface(int width, int height, const DibLayout& layout = {});

// The pixel format that a DIB offers, described; its number, or 0 when there is none.
int DescribeDibPixelFormat(PIXELFORMATDESCRIPTOR& format);

}  // namespace xserver::glx
