// The GL commands whose parameters are a fixed set of values, and the dispatch of every command to its printer.
#include <map>
#include <vector>

#include "xserver/ext/glx/gl_wire_types.h"
#include "xserver/trace/report/gl_render_printers.h"
#include "xserver/trace/report/glx_records.h"
#include "xserver/trace/report/print_state.h"

namespace xserver::trace {
namespace {

// One printed value of a command. The offset counts bytes from the start of the command's data,
// after its header.
struct Param {
  const char* label;
  GlParam type;
  uint16_t offset;
};

struct ParamCommand {
  uint16_t opcode;
  std::vector<Param> params;
};

using enum GlParam;

// The commands of the server's command list, with the lines of their fields.
struct ListedField {
  const char* label;
  GlParam type;
  // Bytes the field takes in the command, even when its type is None, because the offsets of later
  // fields are summed from it.
  uint16_t size;
};

template <class T>
constexpr ListedField Listed(const char* label, GlParam type) {
  return {label, type, sizeof(T)};
}

struct ListedCommand {
  uint16_t opcode;
  std::vector<ListedField> fields;
};

using namespace glx::wire;
using glx::Matrixd;
using glx::Matrixf;

// The macros below turn each entry of the included list into an opcode with its fields and drop
// the name and the function; optional commands expand like the others.
const ListedCommand kListedCommands[] = {
#define GL_FIELD(type, label, line) Listed<type>(#label, line)
#define GL_COMMAND(opcode, name, function, ...) {opcode, {__VA_ARGS__}},
#define GL_OPTIONAL_COMMAND GL_COMMAND
#include "xserver/ext/glx/gl_command_list.inc"
#undef GL_OPTIONAL_COMMAND
#undef GL_COMMAND
#undef GL_FIELD
};

// The commands that the trace prints although the server does not carry them out.
// clang-format off
const ParamCommand kForeignCommands[] = {
  {194, {{"c[0]", SignedByte, 0}}},
  {4096, {{"red", F32, 0}, {"green", F32, 4}, {"blue", F32, 8}, {"alpha", F32, 12}}},
  {4097, {{"mode", X32, 0}}},
};
// clang-format on

struct Dispatch {
  std::map<uint32_t, std::vector<Param>> params;
  std::map<uint32_t, GlPrinter> printers;
};

const Dispatch& Commands() {
  // Built once, on the first call, and only read afterwards.
  static const Dispatch dispatch = [] {
    Dispatch made;
    for (const ListedCommand& command : kListedCommands) {
      std::vector<Param>& params = made.params[command.opcode];
      uint16_t at = 0;
      for (const ListedField& field : command.fields) {
        // A None field gets no line but still moves the offset: for F32, a None of 4 bytes and
        // F32, the printed offsets are 0 and 8.
        if (field.type != None) params.push_back({field.label, field.type, at});
        at = static_cast<uint16_t>(at + field.size);
      }
    }
    // Assignment replaces the lines of an opcode that the server's list also holds, where
    // push_back would add to them.
    for (const ParamCommand& command : kForeignCommands) made.params[command.opcode] = command.params;
    for (const GlPrinterRow& row : GlListPrinters()) made.printers[row.opcode] = row.printer;
    return made;
  }();
  return dispatch;
}

}  // namespace

void PrintGlParam(TracePrinter& printer, const char* label, GlParam type, MessageView data, uint64_t at) {
  const bool swap = printer.glxSwapped != 0;
  switch (type) {
    case Byte:
      return printer.Field(label, "0x%02x", data.U8(at));
    case SignedByte:
      // The widened sign shows in the output: 0x05 prints as 0x05, but 0xff as 0xffffffff.
      return printer.Field(label, "0x%02x", static_cast<unsigned>(static_cast<int>(data.I8(at))));
    case I16: {
      // The shifts work in int, so the cast drops the bits above 16: 0x1234 becomes 0x3412.
      const uint16_t value = swap ? static_cast<uint16_t>(data.U16(at) >> 8 | data.U16(at) << 8) : data.U16(at);
      // 0xffff prints as -1 here and as 65535 under U16.
      return printer.Field(label, "%d", static_cast<int16_t>(value));
    }
    case U16: {
      const uint16_t value = swap ? static_cast<uint16_t>(data.U16(at) >> 8 | data.U16(at) << 8) : data.U16(at);
      return printer.Field(label, "%d", value);
    }
    case I32:
      return printer.Field(label, "%d", static_cast<int32_t>(GlWord(printer, data, at)));
    case X32:
      return printer.Field(label, "0x%08x", GlWord(printer, data, at));
    case F32:
      // The word is reversed as an integer first; only then do its bits stand for the client's
      // float.
      return printer.Field(label, "%f", double{std::bit_cast<float>(GlWord(printer, data, at))});
    case F64: {
      const uint64_t value = swap ? __builtin_bswap64(data.U64(at)) : data.U64(at);
      return printer.Field(label, "%f", std::bit_cast<double>(value));
    }
    case None:
      return;
  }
}

uint32_t GlWord(const TracePrinter& printer, MessageView data, uint64_t at) {
  return printer.glxSwapped ? __builtin_bswap32(data.U32(at)) : data.U32(at);
}

void PrintGlRenderCommand(TracePrinter& printer, uint32_t opcode, MessageView data) {
  // Only the low 16 bits choose the printer: 0x10001 prints like opcode 1.
  opcode &= 0xFFFF;
  const Dispatch& commands = Commands();
  // A command's own printer wins over the fixed lines, so an opcode in both maps is printed once.
  if (const auto printer_ = commands.printers.find(opcode); printer_ != commands.printers.end())
    return printer_->second(printer, data);
  const auto params = commands.params.find(opcode);
  // An opcode in neither map adds no parameter lines; its heading comes from the caller.
  if (params == commands.params.end()) return;
  for (const Param& param : params->second) PrintGlParam(printer, param.label, param.type, data, param.offset);
}

}  // namespace xserver::trace
