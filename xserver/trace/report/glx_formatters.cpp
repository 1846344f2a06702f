/*
 * Prints the fields of GLX requests and replies whose layout is fixed by their minor opcode. A
 * request is looked up in a table of field rows, and a row may also call a function for what plain
 * fields can't express. A reply is tried first against a table of simple value lists and then
 * against a switch for the remaining layouts. The two directions share state in the printer: the
 * RenderMode request stores the mode it leaves, and its reply reads that mode to choose how the
 * returned data are printed, so the request has to be printed first.
 */
#include <string>
#include <vector>

#include "xserver/trace/report/field_table.h"
#include "xserver/trace/report/glx_records.h"
#include "xserver/trace/report/print_state.h"

namespace xserver::trace {
namespace {

// The render modes GL_FEEDBACK and GL_SELECT, the two whose data come back in a RenderMode reply:
// floats for the first, words for the second.
constexpr uint32_t kGlFeedback = 0x1C01;
constexpr uint32_t kGlSelect = 0x1C02;
constexpr uint8_t kRenderModeOp = 107;

// Called from the row of request 107. The current mode must be saved before it is overwritten:
// when a client in feedback mode asks for mode 0x1C00, the left mode becomes 0x1C01, and the reply
// then prints its data as feedback floats.
void RememberRenderMode(TracePrinter& printer, MessageView request) {
  printer.LeftRenderMode() = printer.RenderMode();
  printer.RenderMode() = request.U32(8);
}

// The count stands at byte 8 and the texture names follow it from byte 12, one word each.
void PrintTextureList(TracePrinter& printer, MessageView request) {
  printer.WordList(request.From(12), request.U32(8), "textures");
}

// clang-format off
constexpr Field kGlxRequests[] = {
  Begin(3), H8("context", 4), H8("visual", 8), H8("screen", 12), H8("share_list", 16), H2("is_direct", 20),
  Begin(4), Begin(6), H8("context", 4),
  Begin(5), H8("drawable", 4), H8("context", 8), H8("old context tag", 12),
  Begin(7), H8("client major version", 4), H8("client minor version", 8),
  Begin(8), Begin(9), Begin(102), Begin(108), Begin(115), Begin(142), H8("context tag", 4),
  Begin(10), H8("source context", 4), H8("destination context", 8), H8("mask", 12), H8("source context tag", 16),
  Begin(11), H8("context tag", 4), H8("drawable", 8),
  Begin(12), H8("context tag", 4), H8("font", 8), H8("first", 12), H8("count", 16), H8("list", 20),
  Begin(13), H8("screen", 4), H8("visual", 8), H8("pixmap", 12), H8("glx_pixmap", 16),
  Begin(14), Begin(18), H8("screen", 4),
  Begin(15), H8("glx_pixmap", 4),
  Begin(16), Begin(17), H8("vender-specific opcode", 4), H8("vender-specific data", 8),
  Begin(19), H8("screen", 4), H8("name", 8),
  Begin(20), H8("client major OpenGL version number", 4), H8("client minor OpenGL version number", 8),
    H8("number of bytes in extension_string", 12),
  Begin(101), H8("context tag", 4), H8("list", 8), H8("mode", 12),
  Begin(103), H8("context tag", 4), H8("list", 8), H8("range", 12),
  Begin(104), H8("context tag", 4), H8("range", 8),
  Begin(105), H8("context tag", 4), H8("size", 8), H8("type", 12),
  Begin(106), H8("context tag", 4), H8("size", 8),
  Begin(107), H8("context tag", 4), H8("mode", 8), Call(&RememberRenderMode),
  Begin(109), H8("context tag", 4), H8("pname", 8), F("param", 12),
  Begin(110), H8("context tag", 4), H8("pname", 8), H8("param", 12),
  Begin(111), H8("context tag", 4), H8("x", 8), H8("y", 12), H8("width", 16), H8("height", 20), H8("format", 24),
    H8("type", 28), H2("swap_bytes", 32), H2("lsb_first", 33),
  Begin(112), Begin(114), Begin(116), Begin(117), Begin(140), H8("context tag", 4), H8("pname", 8),
  Begin(113), H8("context tag", 4), H8("plane", 8),
  Begin(118), Begin(119), H8("context tag", 4), H8("light", 8), H8("pname", 12),
  Begin(120), Begin(121), Begin(122), H8("context tag", 4), H8("target", 8), H8("query", 12),
  Begin(123), Begin(124), H8("context tag", 4), H8("face", 8), H8("pname", 12),
  Begin(125), Begin(126), Begin(127), H8("context tag", 4), H8("map", 8),
  Begin(128), H8("context tag", 4), H2("lsb_first", 8),
  Begin(129), H8("context tag", 4), H8("name", 8),
  Begin(130), Begin(131), Begin(136), Begin(137), H8("context tag", 4), H8("target", 8), H8("pname", 12),
  Begin(132), Begin(133), Begin(134), H8("context tag", 4), H8("coord", 8), H8("pname", 12),
  Begin(135), H8("context tag", 4), H8("target", 8), H8("level", 12), H8("format", 16), H8("type", 20),
  Begin(138), Begin(139), H8("context tag", 4), H8("target", 8), H8("level", 12), H8("pname", 16),
  Begin(141), H8("context tag", 4), H8("list", 8),
  Begin(143), Begin(144), H8("context tag", 4), H8("number of textures", 8), Call(&PrintTextureList),
  Begin(145), H8("context tag", 4), H8("n", 8),
  Begin(146), H8("context tag", 4), H8("texture", 8),
};
// clang-format on

const FieldTable& GlxRequests() {
  // Built from the constant rows at the first lookup and shared by the later ones.
  static const FieldTable table{kGlxRequests};
  return table;
}

// The element type of a value list; it picks both the format of a single value and the list
// printer for several.
enum class ParamType : uint8_t { Byte, Short, Word, Float, Double };

// Ties a minor opcode to the element type of its reply and the label printed before the values.
struct ParameterReply {
  uint8_t minor;
  ParamType type;
  const char* label;
};

// Searched before the switch in PrintGlxOpReply, so a case added there for one of these opcodes
// would not be reached.
constexpr ParameterReply kParameterReplies[] = {
    {112, ParamType::Byte, "params"},  {114, ParamType::Double, "params"}, {116, ParamType::Float, "params"},
    {117, ParamType::Word, "params"},  {118, ParamType::Float, "params"},  {119, ParamType::Word, "params"},
    {120, ParamType::Double, "v"},     {121, ParamType::Float, "v"},       {122, ParamType::Word, "v"},
    {123, ParamType::Float, "params"}, {124, ParamType::Word, "params"},   {125, ParamType::Float, "values"},
    {126, ParamType::Word, "values"},  {127, ParamType::Short, "values"},  {130, ParamType::Float, "params"},
    {131, ParamType::Word, "params"},  {132, ParamType::Double, "params"}, {133, ParamType::Float, "params"},
    {134, ParamType::Word, "params"},  {136, ParamType::Float, "params"},  {137, ParamType::Word, "params"},
    {138, ParamType::Float, "params"}, {139, ParamType::Word, "params"},
};

// Handles the reply layout in which byte 12 holds the count n. A single value lies inside the
// 32-byte reply header at byte 16, while several values follow the header. A GetLightfv reply with
// n = 1 is therefore read at byte 16, and one with n = 4 as four floats from byte 32.
void PrintParameterReply(TracePrinter& printer, MessageView reply, const ParameterReply& row) {
  const uint32_t n = reply.U32(12);
  const MessageView data = reply.From(32);
  if (n == 0) return printer.FieldText("GL error", "");
  if (n == 1) {
    // Every element type returns from this switch, so the lists below are reached with n of 2 or
    // more.
    switch (row.type) {
      case ParamType::Byte:
        return printer.Field(row.label, "0x%02x", reply.U8(16));
      case ParamType::Short:
        return printer.Field(row.label, "0x%04x", reply.U16(16));
      case ParamType::Word:
        return printer.Field(row.label, "0x%08x", reply.U32(16));
      case ParamType::Float:
        return printer.Field(row.label, "%f", double{reply.F32(16)});
      case ParamType::Double:
        return printer.Field(row.label, "%f", reply.F64(16));
    }
  }
  switch (row.type) {
    case ParamType::Byte:
      return printer.ByteList(data, n, row.label);
    case ParamType::Short:
      return printer.ShortList(data, n, row.label);
    case ParamType::Word:
      return printer.WordList(data, n, row.label);
    case ParamType::Float:
      return printer.FloatList(data, n, row.label);
    case ParamType::Double:
      return printer.DoubleList(data, n, row.label);
  }
}

// Each visual is a run of 32-bit properties: the first 18 have fixed meanings and a label each,
// and the rest are pairs of a property name and its value. With 28 properties a visual takes 112
// bytes and ends in 5 pairs.
void PrintVisualConfigs(TracePrinter& printer, MessageView reply) {
  constexpr const char* kLabels[] = {
      "visual",           "class",         "rgba",           "red_size",         "green_size",
      "blue_size",        "alpha_size",    "accum_red_size", "accum_green_size", "accum_blue_size",
      "accum_alpha_size", "double_buffer", "stereo",         "buffer_size",      "depth_size",
      "stencil_size",     "aux_buffers",   "level"};
  const uint32_t visuals = reply.U32(8);
  const uint32_t properties = reply.U32(12);
  printer.Field("num_visual", "0x%08x", visuals);
  printer.Field("num_properties", "0x%08x", properties);
  // Without properties a visual takes no bytes, and the loop would count through the visuals with
  // nothing to print.
  if (properties == 0) return;
  const MessageView data = reply.From(32);
  // The 64-bit counter makes the offset product below 64 bits wide, since both counts come
  // straight from the reply.
  for (uint64_t v = 0; v < visuals; ++v) {
    const uint64_t base = v * properties * 4;
    // Stops at the first visual that the data do not hold in full, however many the reply
    // announces.
    if (!data.Holds(base, uint64_t{properties} * 4)) break;
    // A reply with fewer than 18 properties prints just the labels it has values for.
    for (uint32_t p = 0; p < std::size(kLabels) && p < properties; ++p)
      printer.Field(kLabels[p], "0x%08x", data.U32(base + 4 * p));
    // Keeps the unsigned subtraction below from wrapping when there are fewer than 18 properties.
    if (properties <= std::size(kLabels)) continue;
    // A last property without a partner is dropped: 21 properties give 1 pair.
    const uint32_t pairs = (properties - 18) / 2;
    for (uint32_t i = 0; i < pairs; ++i) {
      // For the second of two visuals with 28 properties, the first pair lies at 112 + 4 * 18 =
      // 184.
      const uint64_t at = base + 4 * (18 + 2 * uint64_t{i});
      printer.Emit("%s%#20x: %#x\n", printer.IndentText().c_str(), data.U32(at), data.U32(at + 4));
    }
  }
}

void PrintString(TracePrinter& printer, MessageView reply) {
  // The view is limited to the byte count at byte 12, so padding after the string stays out.
  const MessageView data = reply.From(32, reply.U32(12));
  std::string text(reinterpret_cast<const char*>(data.Bytes().data()), data.Size());
  // Cuts at the first NUL; without one, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\0'));
  printer.FieldText("string", text);
}

}  // namespace

void PrintGlxOpRequest(TracePrinter& printer, MessageView request, uint8_t minorOpcode) {
  // An opcode without a row prints no fields.
  if (GlxRequests().Has(minorOpcode)) PrintRow(printer, GlxRequests().Row(minorOpcode), request, Head::Plain);
}

// The length at byte 4 counts four-byte units after the 32-byte header. Some replies take their
// element count from n, others derive it from this length.
void PrintGlxOpReply(TracePrinter& printer, MessageView reply, uint8_t minorOpcode) {
  const uint32_t length = reply.U32(4);
  const uint32_t n = reply.U32(12);
  const MessageView data = reply.From(32);
  for (const ParameterReply& row : kParameterReplies) {
    if (row.minor == minorOpcode) return PrintParameterReply(printer, reply, row);
  }
  switch (minorOpcode) {
    case 5:
      return printer.Field("new context tag", "0x%08x", reply.U32(8));
    case 6:
      return printer.Field("is_direct", "0x%02x", reply.U8(8));
    case 7:
      printer.Field("server major version", "0x%08x", reply.U32(8));
      return printer.Field("server minor version", "0x%08x", reply.U32(12));
    case 14:
      return PrintVisualConfigs(printer, reply);
    case 18:
    case 19:
      printer.Field("n", "0x%08x", n);
      // Here n is a count of bytes, not of list elements.
      return printer.ByteList(data, n, minorOpcode == 18 ? "extension string" : "server string");
    case 104:
    case 140:
    case 141:
    case 146:
      return printer.Field("return value", "0x%08x", reply.U32(8));
    case kRenderModeOp:
      printer.Field("return value", "0x%08x", reply.U32(8));
      printer.Field("n", "0x%08x", n);
      printer.Field("new_mode", "0x%08x", reply.U32(16));
      // The data belong to the mode that the request left.
      if (printer.LeftRenderMode() == kGlFeedback) printer.FloatList(data, n, "feedback data");
      // After any mode other than feedback or selection, neither list is printed.
      if (printer.LeftRenderMode() == kGlSelect) printer.WordList(data, n, "selection data");
      return;
    case 111:
      // Widened before multiplying: a length of 0x40000000 would give 0 in 32 bits.
      return printer.ByteList(data, 4 * uint64_t{length}, "pixels");
    case 113:
      // Eight bytes per double: a plane equation of four doubles has length 8, and 4 * 8 / 8 gives
      // 4.
      return printer.DoubleList(data, 4 * uint64_t{length} / 8, "equation");
    case 115:
      return printer.Field("error", "0x%08x", reply.U32(8));
    case 128:
      // A polygon stipple is 32 by 32 bits, which makes 128 bytes.
      return printer.ByteList(data, 128, "stipple");
    case 129:
      return PrintString(printer, reply);
    case 135:
      // A reply without image data prints no width or height either.
      if (length == 0) return;
      printer.Field("width", "0x%08x", reply.U32(16));
      printer.Field("height", "0x%08x", reply.U32(20));
      return printer.ByteList(data, 4 * uint64_t{length}, "teximage");
    case 143:
      printer.Field("return value", "0x%08x", reply.U32(8));
      // One byte per texture, but the count comes from the padded length, so 3 textures print 4
      // bytes.
      return printer.ByteList(data, 4 * uint64_t{length}, "residences");
    case 145:
      // A texture name is one word, so the length in four-byte units is also the number of names.
      return printer.WordList(data, length, "textures");
    default:
      return;
  }
}

}  // namespace xserver::trace
