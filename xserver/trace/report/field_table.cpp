#include "xserver/trace/report/field_table.h"

#include <algorithm>
#include <string>

#include "xserver/trace/report/print_state.h"
#include "xserver/trace/report/string_printers.h"

namespace xserver::trace {
namespace {

int64_t CountOf(const Count& count, MessageView message) {
  switch (count.kind) {
    case Count::None:
      return 0;
    case Count::Fixed:
      return count.a;
    case Count::U8At:
      return int64_t{message.U8(count.a)} * (count.b ? count.b : 1);
    case Count::U16At:
      return message.U16(count.a);
    case Count::U32At:
      return message.U32(count.a);
    case Count::Product8:
      return int64_t{message.U8(count.a)} * message.U8(count.b);
    case Count::RequestLength:
      return (int64_t{message.U16(2)} - count.a) / (count.b ? count.b : 1);
    case Count::RequestBytes:
      return 4 * int64_t{message.U16(2)} - count.a;
    case Count::ReplyLength:
      return int64_t{message.U32(4)} * (count.b ? count.b : 1);
  }
  return 0;
}

// A count that comes out below zero, from a damaged length, counts nothing.
uint64_t CountOrNone(const Count& count, MessageView message) {
  return static_cast<uint64_t>(std::max<int64_t>(0, CountOf(count, message)));
}

uint64_t ItemSize(Item item) {
  switch (item) {
    case Item::Point:
      return 4;
    case Item::Segment:
    case Item::Rectangle:
    case Item::TimeCoord:
    case Item::FontProp:
    case Item::Rgb:
      return 8;
    case Item::Arc:
    case Item::ColorItem:
    case Item::CharInfo:
      return 12;
    case Item::Keycode:
      return 1;
    default:
      return 4;
  }
}

void PrintCharInfo(TracePrinter& printer, MessageView at) {
  printer.Field("left-side-bearing", "%d", at.I16(0));
  printer.Field("right-side-bearing", "%d", at.I16(2));
  printer.Field("character-width", "%d", at.I16(4));
  printer.Field("ascent", "%d", at.I16(6));
  printer.Field("descent", "%d", at.I16(8));
  printer.Field("attributes", "0x%04x", at.U16(10));
}

void PrintItem(TracePrinter& printer, Item item, NameTable table, MessageView at) {
  switch (item) {
    case Item::Point:
      printer.Field("x", "%d", at.I16(0));
      printer.Field("y", "%d", at.I16(2));
      break;
    case Item::Segment:
      printer.Field("x1", "%d", at.I16(0));
      printer.Field("y1", "%d", at.I16(2));
      printer.Field("x2", "%d", at.I16(4));
      printer.Field("y2", "%d", at.I16(6));
      break;
    case Item::Rectangle:
    case Item::Arc:
      printer.Field("x", "%d", at.I16(0));
      printer.Field("y", "%d", at.I16(2));
      printer.Field("width", "0x%04x", at.U16(4));
      printer.Field("height", "0x%04x", at.U16(6));
      if (item == Item::Arc) {
        printer.Field("angle1", "%d", at.I16(8));
        printer.Field("angle2", "%d", at.I16(10));
      }
      break;
    case Item::ColorItem:
      printer.Field("pixel", "0x%08x", at.U32(0));
      printer.Field("red", "0x%04x", at.U16(4));
      printer.Field("green", "0x%04x", at.U16(6));
      printer.Field("blue", "0x%04x", at.U16(8));
      printer.FieldText("component selector", MaskText(MaskKind::Color, at.U8(10)));
      break;
    case Item::TimeCoord:
      printer.FieldText("time", TraceValueName(printer, NameTable::Timestamp, at.U32(0)));
      printer.Field("x", "0x%04x", at.U16(4));
      printer.Field("y", "0x%04x", at.U16(6));
      break;
    case Item::FontProp:
      printer.FieldText("name", TraceValueName(printer, NameTable::AtomName, at.U32(0)));
      printer.Field("value", "%d", at.I32(4));
      break;
    case Item::CharInfo:
      PrintCharInfo(printer, at);
      break;
    case Item::Rgb:
      printer.Field("red", "0x%04x", at.U16(0));
      printer.Field("green", "0x%04x", at.U16(2));
      printer.Field("blue", "0x%04x", at.U16(4));
      break;
    case Item::Hex32:
      printer.Emit("0x%08x", at.U32(0));
      break;
    case Item::Keysym:
      printer.Emit("KYS 0x%08x", at.U32(0));
      break;
    case Item::NamedId:
      printer.Write(TraceValueName(printer, table, at.U32(0)));
      break;
    case Item::Keycode:
      printer.Write(KeycodeText(printer, at.U8(0)));
      break;
    case Item::Strings:
    case Item::Hosts:
      break;
  }
}

void PrintHost(TracePrinter& printer, MessageView host) {
  printer.FieldText("family", TraceValueName(printer, NameTable::HostFamily, host.U8(0)));
  const uint16_t length = host.U16(2);
  printer.Field("length of address", "0x%04x", length);
  if (length == 0) return;
  printer.ListHead("address", length);
  if (printer.detailLevel < 3) return;
  printer.Indent(1);
  for (uint64_t i = 0; i < length && host.Holds(4 + i, 1); ++i) {
    printer.Emit("0x%02x", host.U8(4 + i));
    printer.Separator();
  }
  printer.Indent(-1);
}

void PrintHostList(TracePrinter& printer, MessageView hosts, int64_t count) {
  if (count == 0) return;
  printer.ListHead("hosts", count);
  if (printer.detailLevel < 3) return;
  printer.Indent(1);
  uint64_t at = 0;
  for (int64_t i = 0; i < count && hosts.Holds(at, 4); ++i) {
    PrintHost(printer, hosts.From(at));
    printer.Separator();
    at += 4 + (uint64_t{hosts.U16(at + 2)} + 3) / 4 * 4;
  }
  printer.Indent(-1);
}

// Gives the offset where the list ends.
uint64_t PrintList(TracePrinter& printer, const Field& field, MessageView message, uint64_t start) {
  const int64_t count = CountOf(field.count, message);
  const MessageView items = message.From(start);
  if (field.item == Item::Strings) {
    PrintTraceStringList(printer, items, static_cast<int>(count), field.label);
    return start;
  }
  if (field.item == Item::Hosts) {
    PrintHostList(printer, items, count);
    return start;
  }
  const uint64_t size = ItemSize(field.item);
  if (count == 0) return start;
  printer.ListHead(field.label, count);
  if (count < 0) return start;
  const uint64_t fitting = items.Fitting(0, size, static_cast<uint64_t>(count));
  if (printer.detailLevel >= 3) {
    printer.Indent(1);
    for (uint64_t i = 0; i < fitting; ++i) {
      PrintItem(printer, field.item, field.table, items.From(i * size, size));
      printer.Separator();
    }
    printer.Indent(-1);
  }
  return start + static_cast<uint64_t>(count) * size;
}

void PrintOne(TracePrinter& printer, const Field& field, MessageView message, uint64_t& listEnd) {
  const char* label = field.label;
  const uint16_t at = field.offset;
  switch (field.form) {
    case Form::Begin:
    case Form::Nothing:
      return;
    case Form::Hex8:
      return printer.Field(label, "0x%02x", message.U8(at));
    case Form::Hex16:
      return printer.Field(label, "0x%04x", message.U16(at));
    case Form::Hex32:
      return printer.Field(label, "0x%08x", message.U32(at));
    case Form::Signed8:
      return printer.Field(label, "%d", message.I8(at));
    case Form::Signed16:
      return printer.Field(label, "%d", message.I16(at));
    case Form::Signed32:
      return printer.Field(label, "%d", message.I32(at));
    case Form::Float32:
      return printer.Field(label, "%f", double{message.F32(at)});
    case Form::Name:
      return printer.FieldText(
          label, TraceValueName(printer, field.table, IsWideTable(field.table) ? message.U32(at) : message.U8(at)));
    case Form::Name16:
      return printer.FieldText(label, TraceValueName(printer, field.table, message.U16(at)));
    case Form::Drawable:
      return printer.Field(label, "DWB 0x%08x", message.U32(at));
    case Form::GContext:
      return printer.Field(label, "GXC 0x%08x", message.U32(at));
    case Form::Fontable:
      return printer.Field(label, "FTB 0x%08x", message.U32(at));
    case Form::Keycode:
      return printer.FieldText(label, KeycodeText(printer, message.U8(at)));
    case Form::Mask8:
      return printer.FieldText(label, MaskText(field.mask, message.U8(at)));
    case Form::Mask16:
      return printer.FieldText(label, MaskText(field.mask, message.U16(at)));
    case Form::Mask32:
      return printer.FieldText(label, MaskText(field.mask, message.U32(at)));
    case Form::Values:
      return PrintValueLine(printer, label, field.values, message.From(at));
    case Form::Text:
      return PrintTraceString(printer, message.From(at), CountOrNone(field.count, message), label);
    case Form::Text16:
      return PrintTraceString16(printer, message.From(at), CountOrNone(field.count, message), label);
    case Form::Bytes: {
      const int64_t count = CountOf(field.count, message);
      if (count > 0) printer.ByteList(message.From(at), static_cast<uint64_t>(count), label);
      return;
    }
    case Form::List:
      listEnd = PrintList(printer, field, message, at == kAfterPrevious ? listEnd : at);
      return;
    case Form::Sequence:
      if (printer.detailLevel >= 3) printer.Field(label, "0x%04x", message.U16(at));
      return;
    case Form::Special:
      return field.special(printer, message);
  }
}

bool Shown(const TracePrinter& printer, const Field& field) {
  if ((field.flags & kDetail3) && printer.detailLevel < 3) return false;
  return !(field.flags & kFullOnly) || printer.dataMode != TraceDataMode::Partial;
}

}  // namespace

FieldTable::FieldTable(std::span<const Field> entries) {
  size_t i = 0;
  while (i < entries.size()) {
    const size_t firstBegin = i;
    while (i < entries.size() && entries[i].form == Form::Begin) ++i;
    const size_t firstField = i;
    while (i < entries.size() && entries[i].form != Form::Begin) ++i;
    for (size_t b = firstBegin; b < firstField; ++b) {
      rows_[entries[b].offset] = entries.subspan(firstField, i - firstField);
      begun_[entries[b].offset] = true;
    }
  }
}

void PrintRow(TracePrinter& printer, std::span<const Field> row, MessageView message, Head head) {
  size_t next = 0;
  uint64_t listEnd = 0;
  const auto byteOneField = [&] {
    if (next < row.size() && row[next].offset == 1 && row[next].form != Form::List) {
      if (Shown(printer, row[next])) PrintOne(printer, row[next], message, listEnd);
      ++next;
    }
  };
  switch (head) {
    case Head::Request:
    case Head::RequestList:
      if (printer.detailLevel >= 3) printer.Field("sequence number", "0x%04x", printer.requestSequence);
      byteOneField();
      if (head == Head::RequestList)
        printer.Field("request list", "0x%04x", message.U16(2));
      else if (printer.detailLevel >= 3)
        printer.Field("request length", "0x%04x", message.U16(2));
      break;
    case Head::Reply:
      byteOneField();
      if (printer.detailLevel >= 3) {
        printer.Field("sequence number", "0x%04x", message.U16(2));
        printer.Field("reply length", "0x%08x", message.U32(4));
      }
      break;
    case Head::Plain:
      break;
  }
  for (; next < row.size(); ++next) {
    if (Shown(printer, row[next])) PrintOne(printer, row[next], message, listEnd);
  }
}

}  // namespace xserver::trace
