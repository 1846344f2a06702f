#include "xserver/ext/glx/gl_surface.h"

#include "base/win/handles.h"

namespace xserver::glx {
namespace {

constexpr int kBitsPerPixel = 32;

PIXELFORMATDESCRIPTOR WantedFormat() {
  PIXELFORMATDESCRIPTOR wanted{};
  wanted.nSize = sizeof wanted;
  wanted.nVersion = 1;
  wanted.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_SUPPORT_GDI;
  wanted.iPixelType = PFD_TYPE_RGBA;
  wanted.cColorBits = 24;
  wanted.cAlphaBits = 8;
  wanted.cDepthBits = 24;
  wanted.cStencilBits = 8;
  wanted.iLayerType = PFD_MAIN_PLANE;
  return wanted;
}

class DibSurface : public GlSurface {
 public:
  DibSurface(int width, int height) : width_(width), height_(height) {}

  bool Create() {
    dc_.Reset(CreateCompatibleDC(nullptr));
    if (!dc_) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top row first, as X keeps images
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = kBitsPerPixel;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_.Reset(CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    if (!bitmap_) return false;
    previous_ = SelectObject(dc_.Get(), bitmap_.Get());
    const PIXELFORMATDESCRIPTOR wanted = WantedFormat();
    const int format = ChoosePixelFormat(dc_.Get(), &wanted);
    return format > 0 && SetPixelFormat(dc_.Get(), format, &wanted);
  }

  ~DibSurface() override {
    if (previous_) SelectObject(dc_.Get(), previous_);
  }

  HDC Dc() const override { return dc_.Get(); }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::span<const uint8_t> Pixels() const override {
    GdiFlush();
    return {static_cast<const uint8_t*>(bits_), static_cast<size_t>(width_) * height_ * kBitsPerPixel / 8};
  }

 private:
  int width_;
  int height_;
  win::Dc dc_;
  win::Bitmap bitmap_;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

}  // namespace

std::unique_ptr<GlSurface> CreateDibSurface(int width, int height) {
  auto surface = std::make_unique<DibSurface>(std::max(width, 1), std::max(height, 1));
  return surface->Create() ? std::move(surface) : nullptr;
}

bool DescribeDibPixelFormat(PIXELFORMATDESCRIPTOR& format) {
  const std::unique_ptr<GlSurface> probe = CreateDibSurface(1, 1);
  if (!probe) return false;
  const int index = GetPixelFormat(probe->Dc());
  return index > 0 && DescribePixelFormat(probe->Dc(), index, sizeof format, &format) != 0;
}

}  // namespace xserver::glx
