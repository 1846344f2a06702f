// How many values a GL parameter name stands for, how big a GL type is, and how many bytes an image
// takes under the pixel-store modes: what bounds the render commands and sizes the single replies.
#pragma once

#include <cstdint>
#include <optional>

namespace xserver::glx {

// The GL constants that the counts speak of.
enum GlConstant : uint32_t {
  kGlByte = 0x1400,
  kGlUnsignedByte = 0x1401,
  kGlShort = 0x1402,
  kGlUnsignedShort = 0x1403,
  kGlInt = 0x1404,
  kGlUnsignedInt = 0x1405,
  kGlFloat = 0x1406,
  kGl2Bytes = 0x1407,
  kGl3Bytes = 0x1408,
  kGl4Bytes = 0x1409,
  kGlDouble = 0x140A,
  kGlBitmap = 0x1A00,
  kGlColorIndex = 0x1900,
  kGlStencilIndex = 0x1901,
  kGlDepthComponent = 0x1902,
  kGlRed = 0x1903,
  kGlGreen = 0x1904,
  kGlBlue = 0x1905,
  kGlAlpha = 0x1906,
  kGlRgb = 0x1907,
  kGlRgba = 0x1908,
  kGlLuminance = 0x1909,
  kGlLuminanceAlpha = 0x190A,
  kGlBgr = 0x80E0,
  kGlBgra = 0x80E1,
  kGlTexture1D = 0x0DE0,
  kGlCoeff = 0x0A00,
  kGlOrder = 0x0A01,
  kGlDomain = 0x0A02,
};

// The parameter-vector families of the render commands and their gets.
enum class ParamFamily : uint8_t { Fog, Light, LightModel, Material, TexParameter, TexEnv, TexGen };

// The values that a name of the family stands for; 0 for a name outside it.
uint32_t FamilyCount(ParamFamily family, uint32_t name);

// The values that glGet* answers for a state name: 16 for a name outside the table.
uint32_t GetParamCount(uint32_t name);

// Bytes of a GL component type (the display-list name types too); 0 for an unknown type.
uint32_t TypeSize(uint32_t type);

// Components of an evaluator map target (the one- and two-dimensional ones); 0 for another target.
uint32_t MapComponents(uint32_t target);
bool IsMap2Target(uint32_t target);

// The pixel-store modes of an image, for unpacking or packing.
struct PixelStore {
  int32_t rowLength = 0;
  int32_t skipRows = 0;
  int32_t skipPixels = 0;
  int32_t alignment = 4;
};

// The bytes from an image's start to the end of the last byte that GL touches, rows padded as the
// alignment asks; nullopt for an unknown format or type, or for modes that GL refuses.
// Nothing (0) for an empty image.
std::optional<uint64_t> ImageBytes(const PixelStore& store, uint32_t format, uint32_t type, int64_t width,
                                   int64_t height);

// The bytes of every whole row up to the image's last, for replies: at least ImageBytes.
std::optional<uint64_t> PaddedImageBytes(const PixelStore& store, uint32_t format, uint32_t type, int64_t width,
                                         int64_t height);

}  // namespace xserver::glx
