// The wire records of the core requests and replies about
// colormaps and colours.
#pragma once

#include "xserver/core/protocol/constants.h"
#include "xserver/core/protocol/headers.h"
#include "xserver/core/protocol/opcodes.h"

namespace xserver {

// The field order is the wire layout, so it cannot change. The byte between opcode and length
// carries `alloc` here; requests with nothing to put there pad it. `length` counts four-byte
// units, header included: these 16 bytes make 4.
struct CreateColormapReq {
  static constexpr Opcode kOpcode = Opcode::CreateColormap;
  uint8_t opcode;
  ColormapAlloc alloc;
  uint16_t length;
  XID colormap;
  XID window;
  VisualID visual;
};

struct FreeColormapReq {
  static constexpr Opcode kOpcode = Opcode::FreeColormap;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID colormap;
};

// The new id, chosen by the client, comes first and the existing colormap second. Read the other
// way round, the lookup would use an id that does not exist yet.
struct CopyColormapAndFreeReq {
  static constexpr Opcode kOpcode = Opcode::CopyColormapAndFree;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID colormap;
  XID srcColormap;
};

struct InstallColormapReq {
  static constexpr Opcode kOpcode = Opcode::InstallColormap;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID colormap;
};

struct UninstallColormapReq {
  static constexpr Opcode kOpcode = Opcode::UninstallColormap;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID colormap;
};

struct ListInstalledColormapsReq {
  static constexpr Opcode kOpcode = Opcode::ListInstalledColormaps;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID window;
};

// The fixed part is 1 + 1 + 2 + 4 + 2 + 22 = 32 bytes, and `length` counts only the units after
// it. Three installed colormaps give `count` 3 and `length` 3, one unit per id.
struct ListInstalledColormapsReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  uint16_t count{};
  Pad<22> unused2{};
};

struct AllocColorReq {
  static constexpr Opcode kOpcode = Opcode::AllocColor;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID colormap;
  Rgb color;
  Pad<2> unused2;
};

struct AllocColorReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  // The colour actually allocated, which may differ from the one asked for.
  Rgb color{};
  Pad<2> unused2{};
  Pixel pixel{};
  Pad<12> unused3{};
};

struct AllocNamedColorReq {
  static constexpr Opcode kOpcode = Opcode::AllocNamedColor;
  using Tail = uint8_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID colormap;
  // Needed because the name is padded to a multiple of four: a 5-byte name takes 8 bytes, so
  // `length` alone cannot tell 5 from 8.
  uint16_t nameLength;
  Pad<2> unused2;
};

struct AllocNamedColorReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  Pixel pixel{};
  Rgb exact{};
  Rgb screen{};
  Pad<8> unused2{};
};

struct AllocColorCellsReq {
  static constexpr Opcode kOpcode = Opcode::AllocColorCells;
  uint8_t opcode;
  // Held as a byte, so a value other than 0 or 1 can be read and checked.
  uint8_t contiguous;
  uint16_t length;
  XID colormap;
  uint16_t colors;
  uint16_t planes;
};

// The pixels come first after the record, then the masks, so both counts are needed to find where
// one list ends.
struct AllocColorCellsReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  uint16_t pixelCount{};
  uint16_t maskCount{};
  Pad<20> unused2{};
};

struct AllocColorPlanesReq {
  static constexpr Opcode kOpcode = Opcode::AllocColorPlanes;
  uint8_t opcode;
  uint8_t contiguous;
  uint16_t length;
  XID colormap;
  uint16_t colors;
  uint16_t reds;
  uint16_t greens;
  uint16_t blues;
};

struct AllocColorPlanesReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  uint16_t pixelCount{};
  Pad<2> unused2{};
  Pixel redMask{};
  Pixel greenMask{};
  Pixel blueMask{};
  Pad<8> unused3{};
};

// There is no count: the pixels are what `length` leaves after the 12 fixed bytes. A `length` of 5
// means 5 - 3 = 2 pixels.
struct FreeColorsReq {
  static constexpr Opcode kOpcode = Opcode::FreeColors;
  using Tail = Pixel;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID colormap;
  Pixel planeMask;
};

// Each item takes 12 bytes, or three units, after a fixed part of two. A `length` of 8 therefore
// holds (8 - 2) / 3 = 2 items.
struct StoreColorsReq {
  static constexpr Opcode kOpcode = Opcode::StoreColors;
  using Tail = ColorItem;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID colormap;
};

struct StoreNamedColorReq {
  static constexpr Opcode kOpcode = Opcode::StoreNamedColor;
  using Tail = uint8_t;
  uint8_t opcode;
  // `ColorFlag` bits choosing which of red, green and blue are stored.
  uint8_t flags;
  uint16_t length;
  XID colormap;
  Pixel pixel;
  uint16_t nameLength;
  Pad<2> unused;
};

struct QueryColorsReq {
  static constexpr Opcode kOpcode = Opcode::QueryColors;
  using Tail = Pixel;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID colormap;
};

// The padding brings each entry to 8 bytes, so `QueryColorsReply::length` is twice its `count`.
struct QueriedColor {
  Rgb color{};
  Pad<2> unused{};
};

struct QueryColorsReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  uint16_t count{};
  Pad<22> unused2{};
};

struct LookupColorReq {
  static constexpr Opcode kOpcode = Opcode::LookupColor;
  using Tail = uint8_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID colormap;
  uint16_t nameLength;
  Pad<2> unused2;
};

// Unlike AllocNamedColorReply it has no pixel, since a lookup allocates no cell.
struct LookupColorReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  Rgb exact{};
  Rgb screen{};
  Pad<12> unused2{};
};

}  // namespace xserver
