// The wire records of connection set-up.
#pragma once

#include "xserver/core/protocol/constants.h"
#include "xserver/core/protocol/wire.h"

namespace xserver {

inline constexpr uint16_t kProtocolMajor = 11;
inline constexpr uint16_t kProtocolMinor = 0;
inline constexpr uint8_t kBigEndianMark = 'B';
inline constexpr uint8_t kLittleEndianMark = 'l';

enum class SetupResult : uint8_t { Failed, Accepted, Authenticate };

// Followed by the authorization name and data, each padded.
struct ConnClientPrefix {
  uint8_t byteOrder{};
  Pad<1> unused{};
  uint16_t majorVersion{};
  uint16_t minorVersion{};
  uint16_t authNameLength{};
  uint16_t authDataLength{};
  Pad<2> unused2{};
};

struct ConnSetupPrefix {
  SetupResult result{};
  uint8_t reasonLength{};
  uint16_t majorVersion = kProtocolMajor;
  uint16_t minorVersion = kProtocolMinor;
  uint16_t length{};  // of what follows, in units
};

// Followed by the padded vendor text, the pixmap formats and the roots.
struct ConnSetup {
  uint32_t release{};
  XID idBase{};
  XID idMask{};
  uint32_t motionBufferSize{};
  uint16_t vendorLength{};
  uint16_t maxRequestLength{};
  uint8_t rootCount{};
  uint8_t formatCount{};
  BitOrder imageByteOrder{};
  BitOrder bitmapBitOrder{};
  uint8_t bitmapScanlineUnit{};
  uint8_t bitmapScanlinePad{};
  KeyCode minKeyCode{};
  KeyCode maxKeyCode{};
  Pad<4> unused{};
};

struct PixmapFormat {
  uint8_t depth{};
  uint8_t bitsPerPixel{};
  uint8_t scanlinePad{};
  Pad<5> unused{};
};

// Followed by its depths.
struct SetupRoot {
  XID window{};
  XID defaultColormap{};
  Pixel whitePixel{};
  Pixel blackPixel{};
  Mask currentInputMask{};
  uint16_t width{};
  uint16_t height{};
  uint16_t mmWidth{};
  uint16_t mmHeight{};
  uint16_t minInstalledMaps{};
  uint16_t maxInstalledMaps{};
  VisualID rootVisual{};
  BackingStore backingStore{};
  uint8_t saveUnders{};
  uint8_t rootDepth{};
  uint8_t depthCount{};
};

// Followed by its visuals.
struct SetupDepth {
  uint8_t depth{};
  Pad<1> unused{};
  uint16_t visualCount{};
  Pad<4> unused2{};
};

struct SetupVisual {
  VisualID id{};
  VisualClass visualClass{};
  uint8_t bitsPerRgb{};
  uint16_t colormapEntries{};
  Pixel redMask{};
  Pixel greenMask{};
  Pixel blueMask{};
  Pad<4> unused{};
};

}  // namespace xserver
