// The wire records of the core requests and replies about
// fonts and text.
#pragma once

#include "xserver/core/protocol/constants.h"
#include "xserver/core/protocol/headers.h"
#include "xserver/core/protocol/opcodes.h"

namespace xserver {

struct OpenFontReq {
  static constexpr Opcode kOpcode = Opcode::OpenFont;
  using Tail = uint8_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID font;
  // Length of the name without its padding. A 5-byte name follows the 12 fixed bytes as 8 bytes,
  // so `length` is 3 + 2 = 5.
  uint16_t nameLength;
  Pad<2> unused2;
};

struct CloseFontReq {
  static constexpr Opcode kOpcode = Opcode::CloseFont;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID font;
};

struct QueryFontReq {
  static constexpr Opcode kOpcode = Opcode::QueryFont;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  // May name a font or a graphics context, whose font is then used.
  XID fontable;
};

struct CharInfoWire {
  int16_t leftBearing{};
  int16_t rightBearing{};
  int16_t width{};
  int16_t ascent{};
  int16_t descent{};
  uint16_t attributes{};
};

struct FontPropertyWire {
  Atom name{};
  uint32_t value{};
};

// 48 bytes, shared by QueryFontReply and ListFontsWithInfoReply. The 4-byte gaps after the bounds
// belong to the wire layout.
struct FontInfoWire {
  CharInfoWire minBounds{};
  Pad<4> unused{};
  CharInfoWire maxBounds{};
  Pad<4> unused2{};
  uint16_t minCharOrByte2{};
  uint16_t maxCharOrByte2{};
  uint16_t defaultChar{};
  uint16_t propertyCount{};
  uint8_t drawDirection{};
  uint8_t minByte1{};
  uint8_t maxByte1{};
  uint8_t allCharsExist{};
  int16_t fontAscent{};
  int16_t fontDescent{};
};

// The record is 60 bytes, 28 more than the 32 that `length` leaves out, so `length` starts at 7.
// Properties add 2 units each and characters 3: 2 properties and 95 characters give 7 + 4 + 285 =
// 296.
struct QueryFontReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  FontInfoWire info{};
  uint32_t charInfoCount{};
};

struct QueryTextExtentsReq {
  static constexpr Opcode kOpcode = Opcode::QueryTextExtents;
  using Tail = Char2B;
  uint8_t opcode;
  // Two characters fill one unit, so this tells whether the last one is padding. With `length` 4
  // and `oddLength` set there are (4 - 2) * 2 - 1 = 3 characters.
  uint8_t oddLength;
  uint16_t length;
  XID fontable;
};

struct QueryTextExtentsReply {
  uint8_t type = kReplyType;
  uint8_t drawDirection{};
  uint16_t sequence{};
  uint32_t length{};
  int16_t fontAscent{};
  int16_t fontDescent{};
  int16_t overallAscent{};
  int16_t overallDescent{};
  int32_t overallWidth{};
  int32_t overallLeft{};
  int32_t overallRight{};
  Pad<4> unused{};
};

struct ListFontsReq {
  static constexpr Opcode kOpcode = Opcode::ListFonts;
  using Tail = uint8_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  uint16_t maxNames;
  uint16_t patternLength;
};

struct ListFontsReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  // The number of names. Each is preceded by its own length byte, so they must be walked in order.
  uint16_t count{};
  Pad<22> unused2{};
};

struct ListFontsWithInfoReq {
  static constexpr Opcode kOpcode = Opcode::ListFontsWithInfo;
  using Tail = uint8_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  uint16_t maxNames;
  uint16_t patternLength;
};

// One of these is sent per font. A reply with `nameLength` 0 ends the series, so a font entry
// needs a name that is not empty.
struct ListFontsWithInfoReply {
  uint8_t type = kReplyType;
  uint8_t nameLength{};
  uint16_t sequence{};
  uint32_t length{};
  FontInfoWire info{};
  // Only a hint of how many replies may follow; the end is found by `nameLength`.
  uint32_t repliesHint{};
};

struct SetFontPathReq {
  static constexpr Opcode kOpcode = Opcode::SetFontPath;
  using Tail = uint8_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  // Counts the path elements, not bytes; each element starts with a length byte.
  uint16_t count;
  Pad<2> unused2;
};

struct GetFontPathReq {
  static constexpr Opcode kOpcode = Opcode::GetFontPath;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

struct GetFontPathReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  uint16_t count{};
  Pad<22> unused2{};
};

// The tail is a run of text items of varying size, with no count. Each has its own length, and a
// special length marks a font change, so the items have to be parsed one after another until the
// request is used up.
struct PolyText8Req {
  static constexpr Opcode kOpcode = Opcode::PolyText8;
  using Tail = uint8_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID drawable;
  XID gc;
  int16_t x;
  int16_t y;
};

// The tail is still counted in bytes, since the item headers between the strings are single bytes.
struct PolyText16Req {
  static constexpr Opcode kOpcode = Opcode::PolyText16;
  using Tail = uint8_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID drawable;
  XID gc;
  int16_t x;
  int16_t y;
};

struct ImageText8Req {
  static constexpr Opcode kOpcode = Opcode::ImageText8;
  using Tail = uint8_t;
  uint8_t opcode;
  uint8_t count;
  uint16_t length;
  XID drawable;
  XID gc;
  int16_t x;
  int16_t y;
};

struct ImageText16Req {
  static constexpr Opcode kOpcode = Opcode::ImageText16;
  using Tail = Char2B;
  uint8_t opcode;
  // Counts characters, not bytes. Five characters take 10 bytes, padded to 12, so `length` is 4 +
  // 3 = 7. Being one byte, it allows at most 255.
  uint8_t count;
  uint16_t length;
  XID drawable;
  XID gc;
  int16_t x;
  int16_t y;
};

}  // namespace xserver
