// The table form of the core formatters. A table is one flat array: a row begins with one or more Begin entries (the
// codes that share it) and holds its fields in print order. One routine prints any row; what the protocol lays out
// irregularly is a named printer that a field calls.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "xserver/trace/report/message_view.h"
#include "xserver/trace/report/value_names.h"

namespace xserver::trace {

class TracePrinter;

enum class Form : uint8_t {
  Begin,
  Hex8,
  Hex16,
  Hex32,
  Signed8,
  Signed16,
  Signed32,
  Float32,
  Name,    // 8 bits, or 32 for the id, time and atom tables
  Name16,  // a 16-bit field of a small table
  Drawable,
  GContext,
  Fontable,
  Keycode,
  Mask8,
  Mask16,
  Mask32,
  Values,  // a value list from the offset on
  Text,
  Text16,
  Bytes,
  List,
  Sequence,  // of an event or error, at level 3
  Nothing,   // the whole row of a code that has only the common head
  Special,
};

enum FieldFlag : uint8_t {
  kDetail3 = 0x1,   // only at level 3 and above
  kFullOnly = 0x2,  // only in traces of full message data
};

// How many characters, bytes or elements a field has.
struct Count {
  enum Kind : uint8_t {
    None,
    Fixed,          // `a`
    U8At,           // the byte at `a`, times `b` when b is not 0
    U16At,          // the 16-bit field at `a`
    U32At,          // the 32-bit field at `a`
    Product8,       // the bytes at `a` and `b` multiplied
    RequestLength,  // (request length - a) / b, of the 16-bit length at 2
    RequestBytes,   // 4 × request length - a
    ReplyLength,    // the reply length at 4, times `b` when b is not 0
  } kind = None;
  int16_t a = 0;
  int16_t b = 0;
};

enum class Item : uint8_t {
  Point,
  Segment,
  Rectangle,
  Arc,
  ColorItem,
  TimeCoord,
  FontProp,
  CharInfo,
  Rgb,
  Hex32,
  Keysym,
  NamedId,
  Keycode,
  Strings,
  Hosts,
};

inline constexpr uint16_t kAfterPrevious = 0xFFFF;

using SpecialPrinter = void (*)(TracePrinter&, MessageView message);

struct Field {
  const char* label = "";
  uint16_t offset = 0;
  Form form = Form::Hex8;
  uint8_t flags = 0;
  NameTable table = NameTable::Bool;
  MaskKind mask = MaskKind::Event;
  ValueListKind values = ValueListKind::WindowAttributes;
  Count count{};
  Item item = Item::Hex32;
  SpecialPrinter special = nullptr;
};

// Builders, so that a row reads like the protocol.
constexpr Field Begin(uint8_t code) { return {.offset = code, .form = Form::Begin}; }
constexpr Field H2(const char* label, uint16_t at, uint8_t flags = 0) { return {label, at, Form::Hex8, flags}; }
constexpr Field H4(const char* label, uint16_t at, uint8_t flags = 0) { return {label, at, Form::Hex16, flags}; }
constexpr Field H8(const char* label, uint16_t at, uint8_t flags = 0) { return {label, at, Form::Hex32, flags}; }
constexpr Field D8(const char* label, uint16_t at) { return {label, at, Form::Signed8}; }
constexpr Field D(const char* label, uint16_t at) { return {label, at, Form::Signed16}; }
constexpr Field D32(const char* label, uint16_t at) { return {label, at, Form::Signed32}; }
constexpr Field F(const char* label, uint16_t at) { return {label, at, Form::Float32}; }
constexpr Field T(const char* label, uint16_t at, NameTable table, uint8_t flags = 0) {
  return {.label = label, .offset = at, .form = Form::Name, .flags = flags, .table = table};
}
constexpr Field T16(const char* label, uint16_t at, NameTable table) {
  return {.label = label, .offset = at, .form = Form::Name16, .table = table};
}
constexpr Field Dwb(const char* label, uint16_t at) { return {label, at, Form::Drawable}; }
constexpr Field Gxc(const char* label, uint16_t at) { return {label, at, Form::GContext}; }
constexpr Field Ftb(const char* label, uint16_t at) { return {label, at, Form::Fontable}; }
constexpr Field Kc(const char* label, uint16_t at) { return {label, at, Form::Keycode}; }
constexpr Field M8(const char* label, uint16_t at, MaskKind mask) {
  return {.label = label, .offset = at, .form = Form::Mask8, .mask = mask};
}
constexpr Field M16(const char* label, uint16_t at, MaskKind mask) {
  return {.label = label, .offset = at, .form = Form::Mask16, .mask = mask};
}
constexpr Field M32(const char* label, uint16_t at, MaskKind mask) {
  return {.label = label, .offset = at, .form = Form::Mask32, .mask = mask};
}
constexpr Field Vl(const char* label, uint16_t at, ValueListKind kind) {
  return {.label = label, .offset = at, .form = Form::Values, .values = kind};
}
constexpr Field Str(const char* label, uint16_t at, Count count, uint8_t flags = 0) {
  return {.label = label, .offset = at, .form = Form::Text, .flags = flags, .count = count};
}
constexpr Field Str16(const char* label, uint16_t at, Count count) {
  return {.label = label, .offset = at, .form = Form::Text16, .count = count};
}
constexpr Field Bytes(const char* label, uint16_t at, Count count, uint8_t flags = 0) {
  return {.label = label, .offset = at, .form = Form::Bytes, .flags = flags, .count = count};
}
constexpr Field ListOf(const char* label, uint16_t at, Count count, Item item, uint8_t flags = 0,
                       NameTable table = NameTable::Bool) {
  return {
      .label = label, .offset = at, .form = Form::List, .flags = flags, .table = table, .count = count, .item = item};
}
constexpr Field OnlyHead() { return {.form = Form::Nothing}; }
constexpr Field Seq() { return {"sequence number", 2, Form::Sequence}; }
constexpr Field Call(SpecialPrinter special, uint8_t flags = 0) {
  return {.form = Form::Special, .flags = flags, .special = special};
}

constexpr Count Fixed(int16_t n) { return {Count::Fixed, n}; }
constexpr Count U8At(int16_t at, int16_t times = 0) { return {Count::U8At, at, times}; }
constexpr Count U16At(int16_t at) { return {Count::U16At, at}; }
constexpr Count U32At(int16_t at) { return {Count::U32At, at}; }

// Rows by code; a code without a row is null.
class FieldTable {
 public:
  explicit FieldTable(std::span<const Field> entries);
  std::span<const Field> Row(uint8_t code) const { return rows_[code]; }
  bool Has(uint8_t code) const { return !rows_[code].empty() || begun_[code]; }

 private:
  std::array<std::span<const Field>, 256> rows_{};
  std::array<bool, 256> begun_{};
};

enum class Head : uint8_t { Request, RequestList, Reply, Plain };

// Prints the fields of a row with the common head of its kind.
void PrintRow(TracePrinter& printer, std::span<const Field> row, MessageView message, Head head);

}  // namespace xserver::trace
