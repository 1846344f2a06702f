// Moves pixels between memory and drawables through device-independent bitmaps.
#pragma once

#include <memory>
#include <optional>

#include "xserver/core/records/colormap.h"
#include "xserver/gdi/device/drawable_dc.h"
#include "xserver/gdi/device/passes.h"
#include "xserver/gdi/images/image_rows.h"

namespace xserver {

// Memory for converting the rows of one request: below 64 KiB on the stack, larger from the heap. It is false when
// the heap has no room. Only ever a local variable.
class TemporaryBytes {
 public:
  explicit TemporaryBytes(size_t size);
  TemporaryBytes(const TemporaryBytes&) = delete;
  TemporaryBytes& operator=(const TemporaryBytes&) = delete;

  explicit operator bool() const { return bytes_.size() == size_; }
  std::span<uint8_t> Bytes() const { return bytes_; }

 private:
  static constexpr size_t kStackBytes = 65536;
  alignas(sizeof(Pixel)) uint8_t stack_[kStackBytes];
  std::unique_ptr<uint8_t[]> heap_;
  std::span<uint8_t> bytes_;
  size_t size_;
};

// The bits per pixel of the DIBs that carry a drawable depth's pixels: 1, those of GDI's bitmaps up to 8, else 24.
int DibBitsFor(int depth);
// Whether a depth's X rows and DIB rows hold their pixels in the same bits, so that rows need at most be reversed.
bool RowsMatchDib(int depth);
// Pixels of four bits whose first is in the low half of its byte, as the image byte order may have them; a DIB has
// it in the high half.
bool HasLowNibbleFirst(int depth);
void SwapNibbles(std::span<uint8_t> rows);

// Writes `rows` rows of DIB pixels for the pixmap's depth, as wide as the pixmap, the bottom row first, into the
// pixmap's rows from `top` down.
bool SetPixmapRows(PixmapRec& pixmap, int top, int rows, const void* bits);
// Reads the whole pixmap as DIB pixels for its depth: bottom row first, or top row first when asked.
bool GetPixmapRows(PixmapRec& pixmap, void* bits, bool topDown);
// The bits per pixel of the DIBs that take images straight to a device: those of DibBitsFor, except that X pixels of
// colours go to a device of 32 bits a pixel in DIB pixels of 32 bits, which the device copies without converting
// them. Measured under Wine, packed 3-byte pixels take twice as long to reach such a device.
int DeviceDibBitsFor(int depth);
// `SetDIBitsToDevice` of a top-down DIB of `dibBits` bits a pixel for the drawable's depth, whose rows are `dibWidth`
// pixels; the box is in screen coordinates.
void SetDeviceRows(const DrawableDC& dc, const BoxRec& box, int dibBits, int dibWidth, const void* bits);

// `gdiExtractPlane`: copies one plane of the area (source coordinates) into the depth-1 pixmap `destination`, or with
// plane 0 the whole area through the GC's plane mask into a pixmap of the source's depth. The GC's subwindow mode
// says whether a window's inferiors are read. False when a device context or bitmap cannot be had.
bool gdiExtractPlane(DrawableRec& source, Pixel plane, int x, int y, int width, int height, PixmapRec& destination,
                     GCRec& gc);

// `gdiRows24To8`: 3-byte DIB rows, bottom row first, to depth-8 X rows of the cells of the colormap that hold their
// colours, or the nearest cells.
void gdiRows24To8(std::span<const uint8_t> from, std::span<uint8_t> to, int width, int rows, ColormapRec& colormap);
// The colours of the cells, for `gdiRows8To24`.
CellColors CellColorsOf(const ColormapRec& colormap);
// The colormap of a drawable of a depth that is emulated, else null.
ColormapRec* EmulatedColormap(const DrawableRec& drawable);

// Boxes are in screen coordinates.

// The X pixels of the box, row after row, inferiors included; none when memory is short.
std::vector<Pixel> ReadPixels(DrawableRec& drawable, const BoxRec& box);
// One plane of the box, in memory; none when memory is short.
std::optional<Bitmap> ReadPlane(DrawableRec& drawable, const BoxRec& box, Pixel plane);

// Combines a bitmap with the drawable by a raster operation that takes it as its source, in the pass's colours.
void WriteBits(const DrawableDC& dc, Offset corner, const BitmapView& bits, const Pass& pass, DWORD rop);

}  // namespace xserver
