/*
 * Makes memory bitmaps that OpenGL can draw into and hands their pixels back with the top row
 * first. CreateDibSurface builds an RGBA surface, or an indexed one when the layout asks for it,
 * and answers null when its Create fails. Both kinds of Create go in the same order: memory DC,
 * DIB section, selection into the DC, pixel format. Pixels copies the DIB into a buffer that the
 * surface owns, so its span holds until the next Pixels call or the surface's end.
 */
#include "xserver/ext/glx/gl_surface.h"

#include <algorithm>
#include <vector>

#include "base/win/handles.h"

namespace xserver::glx {
namespace {

constexpr int kBitsPerPixel = 32;
// The pixel size of what DibSurface::Pixels answers, whatever the size in the DIB itself.
constexpr size_t kBytesPerPixel = 4;
constexpr int kIndexBits = 8;
constexpr size_t kIndexColors = 256;

// ChoosePixelFormat takes these sizes as wishes and answers the nearest format, so depth, stencil
// or alpha may come out different. PFD_DOUBLEBUFFER is left out, as a bitmap has a single buffer.
PIXELFORMATDESCRIPTOR WantedFormat() {
  PIXELFORMATDESCRIPTOR wanted{};
  wanted.nSize = sizeof wanted;
  wanted.nVersion = 1;
  wanted.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_SUPPORT_GDI;
  wanted.iPixelType = PFD_TYPE_RGBA;
  wanted.cColorBits = kBitsPerPixel;
  wanted.cAlphaBits = 8;
  wanted.cDepthBits = 24;
  wanted.cStencilBits = 8;
  wanted.iLayerType = PFD_MAIN_PLANE;
  return wanted;
}

PIXELFORMATDESCRIPTOR WantedIndexFormat() {
  PIXELFORMATDESCRIPTOR wanted{};
  wanted.nSize = sizeof wanted;
  wanted.nVersion = 1;
  wanted.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_SUPPORT_GDI;
  wanted.iPixelType = PFD_TYPE_COLORINDEX;
  wanted.cColorBits = kIndexBits;
  wanted.cDepthBits = 24;
  wanted.cStencilBits = 8;
  wanted.iLayerType = PFD_MAIN_PLANE;
  return wanted;
}

// The config's format where the DC takes it, else the closest to what is wanted.
bool SetFormat(HDC dc, int configFormat, const PIXELFORMATDESCRIPTOR& wanted) {
  PIXELFORMATDESCRIPTOR described{};
  // A configFormat of 0 names none. A number that this DC cannot describe or will not take falls
  // through to the choice below.
  if (configFormat > 0 && DescribePixelFormat(dc, configFormat, sizeof described, &described) != 0 &&
      SetPixelFormat(dc, configFormat, &described))
    return true;
  const int format = ChoosePixelFormat(dc, &wanted);
  return format > 0 && SetPixelFormat(dc, format, &wanted);
}

// GL writes a DIB in the pixel size of the format that it chose, which need not be the 32 bits asked
// for, and in the byte order of that GL.
class DibSurface : public GlSurface {
 public:
  DibSurface(int width, int height) : width_(width), height_(height) {}

  bool Create(int bitsPerPixel) {
    bitsPerPixel_ = bitsPerPixel;
    dc_.Reset(CreateCompatibleDC(nullptr));
    if (!dc_) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = height_;  // bottom row first, as GL counts rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_.Reset(CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    if (!bitmap_) return false;
    // The bitmap must be in the DC before a format is chosen, since a memory DC's formats depend
    // on the bitmap selected into it.
    previous_ = SelectObject(dc_.Get(), bitmap_.Get());
    const PIXELFORMATDESCRIPTOR wanted = WantedFormat();
    const int format = ChoosePixelFormat(dc_.Get(), &wanted);
    return format > 0 && SetPixelFormat(dc_.Get(), format, &wanted);
  }

  ~DibSurface() override {
    // GDI does not delete a bitmap that is still selected into a DC, so the DC's first bitmap goes
    // back before the members are destroyed. It is null when Create failed before the selection.
    if (previous_) SelectObject(dc_.Get(), previous_);
  }

  HDC Dc() const override { return dc_.Get(); }
  int Width() const override { return width_; }
  int Height() const override { return height_; }

  // X wants the top row first.
  std::span<const uint8_t> Pixels() const override {
    // GDI may still hold batched drawing, which has to land before the DIB's memory is read
    // directly.
    GdiFlush();
    const auto* bits = static_cast<const uint8_t*>(bits_);
    const size_t bytesPerPixel = static_cast<size_t>(bitsPerPixel_) / 8;
    // DIB rows are padded to 4 bytes: 5 pixels of 3 bytes take 15, so the next row starts at 16.
    const size_t rowBytes = (static_cast<size_t>(width_) * bytesPerPixel + 3) & ~size_t{3};
    rows_.assign(static_cast<size_t>(width_) * height_ * kBytesPerPixel, 0);
    for (int y = 0; y < height_; ++y) {
      // With 3 rows, y = 0 reads DIB row 2 and y = 2 reads row 0.
      const uint8_t* from = bits + static_cast<size_t>(height_ - 1 - y) * rowBytes;
      uint8_t* to = rows_.data() + static_cast<size_t>(y) * width_ * kBytesPerPixel;
      if (bytesPerPixel == kBytesPerPixel) {
        std::copy_n(from, static_cast<size_t>(width_) * kBytesPerPixel, to);  // the fourth byte is not shown
        continue;
      }
      // The fourth byte of each pixel keeps the 0 that assign put there.
      for (int x = 0; x < width_; ++x) std::copy_n(from + x * bytesPerPixel, 3, to + x * kBytesPerPixel);
    }
    return rows_;
  }

 private:
  int width_;
  int height_;
  int bitsPerPixel_ = kBitsPerPixel;
  win::Dc dc_;
  win::Bitmap bitmap_;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
  mutable std::vector<uint8_t> rows_;
};

// A colour-index format writes its indices into a DIB of 8 bits, whose colour table is the colormap.
class IndexedDibSurface : public GlSurface {
 public:
  IndexedDibSurface(int width, int height) : width_(width), height_(height) {}

  bool Create(const DibLayout& layout) {
    dc_.Reset(CreateCompatibleDC(nullptr));
    if (!dc_) return false;
    // BITMAPINFO declares room for one colour only, so this struct has the same layout with the
    // full table behind the header.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[kIndexColors];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width_;
    info.header.biHeight = height_;  // bottom row first, as GL counts rows
    info.header.biPlanes = 1;
    info.header.biBitCount = kIndexBits;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = kIndexColors;
    // Colours past the 256th are ignored, and entries without a colour stay black from the zeroed
    // struct.
    for (size_t i = 0; i < layout.colors.size() && i < kIndexColors; ++i)
      info.colors[i] = {layout.colors[i].blue, layout.colors[i].green, layout.colors[i].red, 0};
    bitmap_.Reset(
        CreateDIBSection(dc_.Get(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits_, nullptr, 0));
    if (!bitmap_) return false;
    previous_ = SelectObject(dc_.Get(), bitmap_.Get());
    return SetFormat(dc_.Get(), layout.pixelFormat, WantedIndexFormat());
  }

  ~IndexedDibSurface() override {
    if (previous_) SelectObject(dc_.Get(), previous_);
  }

  HDC Dc() const override { return dc_.Get(); }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Indexed() const override { return true; }

  std::span<const uint8_t> Pixels() const override {
    GdiFlush();
    const auto* bits = static_cast<const uint8_t*>(bits_);
    const size_t width = static_cast<size_t>(width_);
    // Only the DIB's rows are padded: a width of 5 steps by 8 bytes here, while the copy is packed
    // at 5.
    const size_t rowBytes = (width + 3) & ~size_t{3};
    rows_.resize(width * height_);
    for (int y = 0; y < height_; ++y)
      std::copy_n(bits + static_cast<size_t>(height_ - 1 - y) * rowBytes, width, rows_.data() + y * width);
    return rows_;
  }

 private:
  int width_;
  int height_;
  win::Dc dc_;
  win::Bitmap bitmap_;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
  mutable std::vector<uint8_t> rows_;
};

// The pixel size of the format that GL gives a DIB, found once.
int DibPixelBits() {
  // The probe is a DibSurface made directly, because CreateDibSurface calls this function and
  // would re-enter the initialization of the static. A failed probe is remembered too, as 32 bits.
  static const int bits = [] {
    DibSurface probe{1, 1};
    PIXELFORMATDESCRIPTOR format{};
    if (!probe.Create(kBitsPerPixel)) return kBitsPerPixel;
    const int index = GetPixelFormat(probe.Dc());
    if (index <= 0 || DescribePixelFormat(probe.Dc(), index, sizeof format, &format) == 0) return kBitsPerPixel;
    // Alpha may be counted apart from the colour bits: 24 + 8 gives 32, while 24 + 0 gives a DIB
    // of 24.
    return format.cColorBits + format.cAlphaBits > 24 ? kBitsPerPixel : 24;
  }();
  return bits;
}

}  // namespace

// Sizes below 1 are raised to 1, as a DIB cannot be empty; Width and Height then answer the raised
// size.
std::unique_ptr<GlSurface> CreateDibSurface(int width, int height, const DibLayout& layout) {
  if (layout.colorIndex) {
    auto surface = std::make_unique<IndexedDibSurface>(std::max(width, 1), std::max(height, 1));
    return surface->Create(layout) ? std::move(surface) : nullptr;
  }
  auto surface = std::make_unique<DibSurface>(std::max(width, 1), std::max(height, 1));
  return surface->Create(DibPixelBits()) ? std::move(surface) : nullptr;
}

// The default layout makes the probe an RGBA one, so a colour-index format is not what this looks
// for.
int DescribeDibPixelFormat(PIXELFORMATDESCRIPTOR& format) {
  const std::unique_ptr<GlSurface> probe = CreateDibSurface(1, 1);
  if (!probe) return 0;
  const int index = GetPixelFormat(probe->Dc());
  return index > 0 && DescribePixelFormat(probe->Dc(), index, sizeof format, &format) != 0 ? index : 0;
}

}  // namespace xserver::glx
