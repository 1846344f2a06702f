// Where a context draws: the window's own DC where it offers a pixel format, else a DIB section,
// whose pixels are shown in the X drawable on swap, flush and finish.
#pragma once

#include <windows.h>

#include <memory>
#include <span>

namespace xserver::glx {

class GlSurface {
 public:
  virtual ~GlSurface() = default;
  virtual HDC Dc() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The rows top first, 32 bits a pixel with the three colour bytes in the order that GL wrote them;
  // empty for a surface that GL draws on the screen itself.
  virtual std::span<const uint8_t> Pixels() const = 0;
  virtual bool OnScreen() const { return false; }
  virtual void SwapBuffers() {}
};

// A DIB section of that size, with a pixel format that OpenGL draws to; null when none is offered.
std::unique_ptr<GlSurface> CreateDibSurface(int width, int height);

// The pixel format that a DIB offers, described; its number, or 0 when there is none.
int DescribeDibPixelFormat(PIXELFORMATDESCRIPTOR& format);

}  // namespace xserver::glx
