/*
 * Works out how many values a GL name stands for and how many bytes an image takes in memory.
 * Parameter names are looked up in tables of ranges. Image sizes start in RowsOf, which checks the
 * pixel-store modes, format and type and measures a row; ImageBytes adds up the rows to the last
 * byte touched, and PaddedImageBytes extends that to whole rows. An unknown name gives a count of
 * 0, except in GetParamCount, while an image that cannot be measured gives no value.
 */
#include "xserver/ext/glx/gl_counts.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace xserver::glx {
namespace {

// Both ends belong to the range, so a single name has `first` equal to `last`.
struct NameRange {
  uint32_t first;
  uint32_t last;
  uint32_t count;
};

// The first range that holds the name decides, so overlapping ranges would depend on their order.
uint32_t CountIn(std::initializer_list<NameRange> ranges, uint32_t name, uint32_t otherwise) {
  for (const NameRange& range : ranges)
    if (name >= range.first && name <= range.last) return range.count;
  return otherwise;
}

// The state names that stand for 4, 3, 2 or 1 values; every other name stands for 16, which a
// matrix takes, so that a reply always has room for what GL writes. Every single value of GL 1.1
// is here (raster distance, client attribute stacks, the colour logic op, feedback and selection
// buffers, clip planes, lights, polygon offset, texture bindings, the vertex array switch): a
// client's library copies as many values as the reply counts into a variable made for one.
constexpr NameRange kStateCounts[] = {
    {0x0B00, 0x0B00, 4}, {0x0B01, 0x0B01, 1}, {0x0B02, 0x0B02, 3}, {0x0B03, 0x0B04, 4}, {0x0B05, 0x0B05, 1},
    {0x0B06, 0x0B07, 4}, {0x0B08, 0x0B08, 1}, {0x0B09, 0x0B09, 1}, {0x0B10, 0x0B11, 1}, {0x0B12, 0x0B12, 2},
    {0x0B13, 0x0B13, 1}, {0x0B20, 0x0B21, 1}, {0x0B22, 0x0B22, 2}, {0x0B23, 0x0B26, 1}, {0x0B30, 0x0B33, 1},
    {0x0B40, 0x0B40, 2}, {0x0B41, 0x0B46, 1}, {0x0B50, 0x0B52, 1}, {0x0B53, 0x0B53, 4}, {0x0B54, 0x0B57, 1},
    {0x0B60, 0x0B65, 1}, {0x0B66, 0x0B66, 4}, {0x0B70, 0x0B70, 2}, {0x0B71, 0x0B74, 1}, {0x0B80, 0x0B80, 4},
    {0x0B90, 0x0B98, 1}, {0x0BA0, 0x0BA1, 1}, {0x0BA2, 0x0BA2, 4}, {0x0BA3, 0x0BA5, 1}, {0x0BB0, 0x0BB0, 1},
    {0x0BB1, 0x0BB1, 1}, {0x0BC0, 0x0BC2, 1}, {0x0BD0, 0x0BD0, 1}, {0x0BE0, 0x0BE2, 1}, {0x0BF0, 0x0BF1, 1},
    {0x0BF2, 0x0BF2, 1}, {0x0C00, 0x0C02, 1}, {0x0C10, 0x0C10, 4}, {0x0C11, 0x0C11, 1}, {0x0C20, 0x0C21, 1},
    {0x0C22, 0x0C23, 4}, {0x0C30, 0x0C33, 1}, {0x0C40, 0x0C40, 1}, {0x0C50, 0x0C54, 1}, {0x0C60, 0x0C63, 1},
    {0x0C70, 0x0C79, 1}, {0x0CB0, 0x0CB9, 1}, {0x0CF0, 0x0CF5, 1}, {0x0D00, 0x0D05, 1}, {0x0D10, 0x0D1F, 1},
    {0x0D30, 0x0D39, 1}, {0x0D3A, 0x0D3A, 2}, {0x0D3B, 0x0D3B, 1}, {0x0D50, 0x0D5B, 1}, {0x0D70, 0x0D70, 1},
    {0x0D80, 0x0D80, 1}, {0x0D90, 0x0D98, 1}, {0x0DB0, 0x0DB8, 1}, {0x0DD0, 0x0DD0, 2}, {0x0DD1, 0x0DD1, 1},
    {0x0DD2, 0x0DD2, 4}, {0x0DD3, 0x0DD3, 2}, {0x0DE0, 0x0DE1, 1}, {0x0DF1, 0x0DF2, 1}, {0x0DF4, 0x0DF4, 1},
    {0x2A00, 0x2A02, 1}, {0x3000, 0x3005, 1}, {0x4000, 0x4007, 1}, {0x8037, 0x8038, 1}, {0x8068, 0x8069, 1},
    {0x8074, 0x8074, 1}, {0x8075, 0x807C, 1}, {0x807E, 0x807F, 1}, {0x8081, 0x8083, 1}, {0x8085, 0x8086, 1},
    {0x8088, 0x808A, 1}, {0x808C, 0x808C, 1}};
constexpr uint32_t kOtherStateCount = 16;

// Negative values must be refused here, because RowsOf converts them to unsigned, where -1 would
// become an enormous length.
bool ValidStore(const PixelStore& store) {
  const bool alignment = store.alignment == 1 || store.alignment == 2 || store.alignment == 4 || store.alignment == 8;
  return alignment && store.rowLength >= 0 && store.skipRows >= 0 && store.skipPixels >= 0;
}

// The 0 for an unknown format is what makes RowsOf refuse the image.
uint32_t FormatComponents(uint32_t format) {
  switch (format) {
    case kGlColorIndex:
    case kGlStencilIndex:
    case kGlDepthComponent:
    case kGlRed:
    case kGlGreen:
    case kGlBlue:
    case kGlAlpha:
    case kGlLuminance:
      return 1;
    case kGlLuminanceAlpha:
      return 2;
    case kGlRgb:
    case kGlBgr:
      return 3;
    case kGlRgba:
    case kGlBgra:
      return 4;
    default:
      return 0;
  }
}

// An image's rows: the bytes of one, and of the part of the last that GL touches.
struct Rows {
  uint64_t rowBytes;
  uint64_t lastRowBytes;
};

std::optional<Rows> RowsOf(const PixelStore& store, uint32_t format, uint32_t type, int64_t width) {
  if (!ValidStore(store) || width < 0) return std::nullopt;
  const uint32_t components = FormatComponents(format);
  if (components == 0) return std::nullopt;
  // A row length of 0 means that rows are as long as the image is wide.
  const uint64_t length = store.rowLength > 0 ? uint64_t(store.rowLength) : uint64_t(width);
  const uint64_t alignment = uint64_t(store.alignment);
  if (type == kGlBitmap) {
    if (components != 1) return std::nullopt;
    // Bits are rounded up to whole alignment units: 10 pixels at alignment 4 give (10 + 31) / 32 *
    // 4 = 4 bytes. The last row needs only the bytes reached: with 3 pixels skipped, (3 + 10 + 7)
    // / 8 = 2.
    const uint64_t rowBytes = (length + 8 * alignment - 1) / (8 * alignment) * alignment;
    return Rows{rowBytes, (uint64_t(store.skipPixels) + uint64_t(width) + 7) / 8};
  }
  const uint64_t size = TypeSize(type);
  // The comparison relies on the numeric order of the GL types; it also shuts out doubles, whose
  // value lies above that of floats.
  if (size == 0 || type > kGlFloat) return std::nullopt;  // the list-name types are no pixel types
  const uint64_t group = components * size;
  uint64_t rowBytes = group * length;
  // Components at least as large as the alignment already fill multiples of it. Five RGB pixels of
  // one byte a component take 15 bytes, and alignment 4 makes the row 16; the last row still
  // counts 15.
  if (size < alignment) rowBytes = (rowBytes + alignment - 1) / alignment * alignment;
  return Rows{rowBytes, (uint64_t(store.skipPixels) + uint64_t(width)) * group};
}

}  // namespace

// Here 0 marks a name that the family does not have, in contrast to the generous default of
// GetParamCount.
uint32_t FamilyCount(ParamFamily family, uint32_t name) {
  switch (family) {
    case ParamFamily::Fog:
      return CountIn({{0x0B61, 0x0B65, 1}, {0x0B66, 0x0B66, 4}}, name, 0);
    case ParamFamily::Light:
      return CountIn({{0x1200, 0x1203, 4}, {0x1204, 0x1204, 3}, {0x1205, 0x1209, 1}}, name, 0);
    case ParamFamily::LightModel:
      return CountIn({{0x0B51, 0x0B52, 1}, {0x0B53, 0x0B53, 4}}, name, 0);
    case ParamFamily::Material:
      return CountIn(
          {{0x1200, 0x1202, 4}, {0x1600, 0x1600, 4}, {0x1601, 0x1601, 1}, {0x1602, 0x1602, 4}, {0x1603, 0x1603, 3}},
          name, 0);
    case ParamFamily::TexParameter:
      return CountIn({{0x1004, 0x1004, 4}, {0x2800, 0x2803, 1}, {0x8066, 0x8067, 1}}, name, 0);
    case ParamFamily::TexEnv:
      return CountIn({{0x2200, 0x2200, 1}, {0x2201, 0x2201, 4}}, name, 0);
    case ParamFamily::TexGen:
      return CountIn({{0x2500, 0x2500, 1}, {0x2501, 0x2502, 4}}, name, 0);
  }
  return 0;
}

uint32_t GetParamCount(uint32_t name) {
  for (const NameRange& range : kStateCounts)
    if (name >= range.first && name <= range.last) return range.count;
  return kOtherStateCount;
}

// Bitmaps have no whole number of bytes per component and fall to 0, which is why RowsOf deals
// with them before it asks for a size.
uint32_t TypeSize(uint32_t type) {
  switch (type) {
    case kGlByte:
    case kGlUnsignedByte:
      return 1;
    case kGlShort:
    case kGlUnsignedShort:
    case kGl2Bytes:
      return 2;
    case kGl3Bytes:
      return 3;
    case kGlInt:
    case kGlUnsignedInt:
    case kGlFloat:
    case kGl4Bytes:
      return 4;
    case kGlDouble:
      return 8;
    default:
      return 0;
  }
}

// The 1D and 2D targets run in the same order from their own bases, so one table serves both:
// 0x0DB7 is entry 7, with 3 components. Any other target gives 0.
uint32_t MapComponents(uint32_t target) {
  constexpr uint32_t kComponents[] = {4, 1, 3, 1, 2, 3, 4, 3, 4};  // colour, index, normal, texture 1-4, vertex 3-4
  constexpr uint32_t kMap1 = 0x0D90;
  constexpr uint32_t kMap2 = 0x0DB0;
  if (target >= kMap1 && target < kMap1 + std::size(kComponents)) return kComponents[target - kMap1];
  if (target >= kMap2 && target < kMap2 + std::size(kComponents)) return kComponents[target - kMap2];
  return 0;
}

bool IsMap2Target(uint32_t target) { return target >= 0x0DB0 && target <= 0x0DB8; }

std::optional<uint64_t> ImageBytes(const PixelStore& store, uint32_t format, uint32_t type, int64_t width,
                                   int64_t height) {
  const std::optional<Rows> rows = RowsOf(store, format, type, width);
  // Modes, format and type are judged before the test for an empty image, so an empty image of
  // unknown format is still refused, while a valid one takes 0 bytes.
  if (!rows || height < 0) return std::nullopt;
  if (width == 0 || height == 0) return 0;
  uint64_t before = 0;
  // Skipped rows count in full, and height is at least 1 here, so the subtraction cannot wrap.
  // Three rows of 16 bytes whose last one ends after 15 give 2 * 16 + 15 = 47.
  if (__builtin_mul_overflow(uint64_t(store.skipRows) + uint64_t(height) - 1, rows->rowBytes, &before))
    return std::nullopt;
  uint64_t total = 0;
  if (__builtin_add_overflow(before, rows->lastRowBytes, &total)) return std::nullopt;
  return total;
}

std::optional<uint64_t> PaddedImageBytes(const PixelStore& store, uint32_t format, uint32_t type, int64_t width,
                                         int64_t height) {
  const std::optional<uint64_t> touched = ImageBytes(store, format, type, width, height);
  if (!touched || *touched == 0) return touched;
  // The same arguments have just passed RowsOf inside ImageBytes, so a value is certain to be
  // here.
  const std::optional<Rows> rows = RowsOf(store, format, type, width);
  uint64_t whole = 0;
  if (__builtin_mul_overflow(uint64_t(store.skipRows) + uint64_t(height), rows->rowBytes, &whole)) return std::nullopt;
  // Whole rows usually reach further, 48 against 47 in the example above. A row length below the
  // width can reverse this: one row of 8 bytes, from a row length of 2, whose 5 RGB pixels reach
  // 15 bytes, needs 15.
  return std::max(whole, *touched);
}

}  // namespace xserver::glx
