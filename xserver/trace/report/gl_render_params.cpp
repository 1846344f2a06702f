// The GL commands whose parameters are a fixed set of values, and the dispatch of every command to its printer.
#include <map>
#include <vector>

#include "xserver/trace/report/gl_render_printers.h"
#include "xserver/trace/report/glx_records.h"
#include "xserver/trace/report/print_state.h"

namespace xserver::trace {
namespace {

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

// clang-format off
const ParamCommand kNamedCommands[] = {
  {1, {{"list", X32, 0}}},
  {3, {{"base", X32, 0}}},
  {4, {{"mode", X32, 0}}},
  {77, {{"equation[0]", F64, 0}, {"equation[1]", F64, 8}, {"equation[2]", F64, 16}, {"equation[3]", F64, 24},
        {"plane", X32, 32}}},
  {78, {{"face", X32, 0}, {"mode", X32, 4}}},
  {79, {{"mode", X32, 0}}},
  {80, {{"pname", X32, 0}, {"param", F32, 4}}},
  {82, {{"pname", X32, 0}, {"param", I32, 4}}},
  {84, {{"mode", X32, 0}}},
  {85, {{"target", X32, 0}, {"mode", X32, 4}}},
  {86, {{"light", X32, 0}, {"pname", X32, 4}, {"param", F32, 8}}},
  {88, {{"light", X32, 0}, {"pname", X32, 4}, {"param", X32, 8}}},
  {90, {{"pname", X32, 0}, {"param", F32, 4}}},
  {92, {{"pname", X32, 0}, {"param", I32, 4}}},
  {94, {{"factor", I32, 0}, {"pattern", U16, 4}}},
  {95, {{"width", F32, 0}}},
  {96, {{"face", X32, 0}, {"pname", X32, 4}, {"param", F32, 8}}},
  {98, {{"face", X32, 0}, {"pname", X32, 4}, {"param", I32, 8}}},
  {100, {{"size", F32, 0}}},
  {101, {{"face", X32, 0}, {"mode", X32, 4}}},
  {103, {{"x", I32, 0}, {"y", I32, 4}, {"width", I32, 8}, {"height", I32, 12}}},
  {104, {{"mode", X32, 0}}},
  {105, {{"target", X32, 0}, {"pname", X32, 4}, {"param", F32, 8}}},
  {107, {{"target", X32, 0}, {"pname", X32, 4}, {"param", I32, 8}}},
  {111, {{"target", X32, 0}, {"pname", X32, 4}, {"param", F32, 8}}},
  {113, {{"target", X32, 0}, {"pname", X32, 4}, {"param", I32, 8}}},
  {115, {{"param", F64, 0}, {"coord", X32, 8}, {"pname", X32, 12}}},
  {117, {{"coord", X32, 0}, {"pname", X32, 4}, {"param", F32, 8}}},
  {119, {{"coord", X32, 0}, {"pname", X32, 4}, {"param", X32, 8}}},
  {122, {{"name", X32, 0}}},
  {123, {{"token", F32, 0}}},
  {125, {{"name", X32, 0}}},
  {126, {{"mode", X32, 0}}},
  {127, {{"mask", X32, 0}}},
  {128, {{"red", F32, 0}, {"green", F32, 4}, {"blue", F32, 8}, {"alpha", F32, 12}}},
  {129, {{"c", F32, 0}}},
  {130, {{"red", F32, 0}, {"green", F32, 4}, {"blue", F32, 8}, {"alpha", F32, 12}}},
  {131, {{"s", X32, 0}}},
  {132, {{"depth", F64, 0}}},
  {133, {{"mask", X32, 0}}},
  {134, {{"red", Byte, 0}, {"green", Byte, 1}, {"blue", Byte, 2}, {"alpha", Byte, 3}}},
  {135, {{"flag", Byte, 0}}},
  {136, {{"mask", X32, 0}}},
  {137, {{"op", X32, 0}, {"value", F32, 4}}},
  {142, {{"mask", X32, 0}}},
  {147, {{"u1", F64, 0}, {"u2", F64, 8}, {"un", I32, 16}}},
  {148, {{"un", X32, 0}, {"u1", F32, 4}, {"u2", F32, 8}}},
  {149, {{"u1", F64, 0}, {"u2", F64, 8}, {"v1", F64, 16}, {"v2", F64, 24}, {"un", I32, 32}, {"vn", I32, 36}}},
  {150, {{"un", I32, 0}, {"u1", F32, 4}, {"u2", F32, 8}, {"vn", I32, 12}, {"v1", F32, 16}, {"v2", F32, 20}}},
  {155, {{"mode", X32, 0}, {"i1", I32, 4}, {"i2", I32, 8}}},
  {156, {{"i", I32, 0}}},
  {157, {{"mode", X32, 0}, {"i1", I32, 4}, {"i2", I32, 8}, {"j1", I32, 12}, {"j2", I32, 16}}},
  {158, {{"i", I32, 0}, {"j", I32, 4}}},
  {159, {{"func", X32, 0}, {"ref", F32, 4}}},
  {160, {{"sfactor", X32, 0}, {"dfactor", X32, 4}}},
  {161, {{"opcode", X32, 0}}},
  {162, {{"func", X32, 0}, {"ref", I32, 4}, {"mask", X32, 8}}},
  {163, {{"fail", X32, 0}, {"zfail", X32, 4}, {"zpass", X32, 8}}},
  {164, {{"func", X32, 0}}},
  {165, {{"xfactor", F32, 0}, {"yfactor", F32, 4}}},
  {166, {{"pname", X32, 0}, {"param", F32, 4}}},
  {167, {{"pname", X32, 0}, {"param", I32, 4}}},
  {171, {{"mode", I32, 0}}},
  {172, {{"x", I32, 0}, {"y", I32, 4}, {"width", I32, 8}, {"height", I32, 12}, {"type", X32, 16}}},
  {174, {{"zNear", F64, 0}, {"zFar", F64, 8}}},
  {175, {{"left", F64, 0}, {"right", F64, 8}, {"bottom", F64, 16}, {"top", F64, 24}, {"zNear", F64, 32},
         {"zFar", F64, 40}}},
  {179, {{"mode", X32, 0}}},
  {182, {{"left", F64, 0}, {"right", F64, 8}, {"bottom", F64, 16}, {"top", F64, 24}, {"zNear", F64, 32},
         {"zFar", F64, 40}}},
  {185, {{"angle", F64, 0}, {"x", F64, 8}, {"y", F64, 16}, {"z", F64, 24}}},
  {186, {{"angle", F32, 0}, {"x", F32, 4}, {"y", F32, 8}, {"z", F32, 12}}},
  {187, {{"x", F64, 0}, {"y", F64, 8}, {"z", F64, 16}}},
  {188, {{"x", F32, 0}, {"y", F32, 4}, {"z", F32, 8}}},
  {189, {{"x", F64, 0}, {"y", F64, 8}, {"z", F64, 16}}},
  {190, {{"x", F32, 0}, {"y", F32, 4}, {"z", F32, 8}}},
  {191, {{"x", I32, 0}, {"y", I32, 4}, {"width", I32, 8}, {"height", I32, 12}}},
  {192, {{"factor", F32, 0}, {"units", F32, 4}}},
  {4096, {{"red", F32, 0}, {"green", F32, 4}, {"blue", F32, 8}, {"alpha", F32, 12}}},
  {4097, {{"mode", X32, 0}}},
  {4117, {{"target", X32, 0}, {"texture", X32, 4}}},
  {4119, {{"target", X32, 0}, {"level", I32, 4}, {"internalformat", X32, 8}, {"x", I32, 12}, {"y", I32, 16},
          {"width", I32, 20}, {"border", I32, 24}}},
  {4120, {{"target", X32, 0}, {"level", I32, 4}, {"internalformat", X32, 8}, {"x", I32, 12}, {"y", I32, 16},
          {"width", I32, 20}, {"height", I32, 24}, {"border", I32, 28}}},
  {4121, {{"target", X32, 0}, {"level", I32, 4}, {"xoffset", I32, 8}, {"x", I32, 12}, {"y", I32, 16},
          {"width", I32, 20}}},
  {4122, {{"target", X32, 0}, {"level", I32, 4}, {"xoffset", I32, 8}, {"yoffset", I32, 12}, {"x", I32, 16},
          {"y", I32, 20}, {"width", I32, 24}, {"height", I32, 28}}},
};
// clang-format on

// The vector commands: a row's name and components, and the opcode of each component type.
enum Component : uint8_t { kB, kD, kF, kI, kS, kUb, kUi, kUs, kComponents };

struct VectorRow {
  std::array<uint16_t, kComponents> opcodes;  // 0 where the row has no such command
  std::vector<const char*> labels;
};

const VectorRow kVectorRows[] = {
    {{6, 7, 8, 9, 10, 11, 12, 13}, {"v[0]", "v[1]", "v[2]"}},
    {{14, 15, 16, 17, 18, 19, 20, 21}, {"v[0]", "v[1]", "v[2]", "v[3]"}},
    {{0, 24, 25, 26, 27, 194, 0, 0}, {"c[0]"}},
    {{28, 29, 30, 31, 32, 0, 0, 0}, {"v[0]", "v[1]", "v[2]"}},
    {{0, 33, 34, 35, 36, 0, 0, 0}, {"v[0]", "v[1]"}},
    {{0, 37, 38, 39, 40, 0, 0, 0}, {"v[0]", "v[1]", "v[2]"}},
    {{0, 41, 42, 43, 44, 0, 0, 0}, {"v[0]", "v[1]", "v[2]", "v[3]"}},
    {{0, 45, 46, 47, 48, 0, 0, 0}, {"v1[0]", "v1[1]", "v2[0]", "v2[1]"}},
    {{0, 49, 50, 51, 52, 0, 0, 0}, {"v[0]"}},
    {{0, 53, 54, 55, 56, 0, 0, 0}, {"v[0]", "v[1]"}},
    {{0, 57, 58, 59, 60, 0, 0, 0}, {"v[0]", "v[1]", "v[2]"}},
    {{0, 61, 62, 63, 64, 0, 0, 0}, {"v[0]", "v[1]", "v[2]", "v[3]"}},
    {{0, 65, 66, 67, 68, 0, 0, 0}, {"v[0]", "v[1]"}},
    {{0, 69, 70, 71, 72, 0, 0, 0}, {"v[0]", "v[1]", "v[2]"}},
    {{0, 73, 74, 75, 76, 0, 0, 0}, {"v[0]", "v[1]", "v[2]", "v[3]"}},
    {{0, 151, 152, 0, 0, 0, 0, 0}, {"u[0]"}},
    {{0, 153, 154, 0, 0, 0, 0, 0}, {"u[0]", "u[1]"}},
};

constexpr uint16_t kColor3bv = 6, kIndexubv = 194, kColor3iv = 9, kColor4iv = 17;

GlParam ComponentParam(Component component, uint16_t opcode) {
  switch (component) {
    case kB:
      return opcode == kColor3bv ? Byte : SignedByte;
    case kUb:
      return opcode == kIndexubv ? SignedByte : Byte;
    case kS:
      return I16;
    case kUs:
      return U16;
    case kI:
      return opcode == kColor3iv || opcode == kColor4iv ? X32 : I32;
    case kUi:
      return X32;
    case kF:
      return F32;
    default:
      return F64;
  }
}

constexpr uint16_t kComponentSizes[] = {1, 8, 4, 4, 2, 1, 4, 2};

struct Dispatch {
  std::map<uint32_t, std::vector<Param>> params;
  std::map<uint32_t, GlPrinter> printers;
};

const Dispatch& Commands() {
  static const Dispatch dispatch = [] {
    Dispatch made;
    for (const ParamCommand& command : kNamedCommands) made.params[command.opcode] = command.params;
    for (const VectorRow& row : kVectorRows) {
      for (int c = 0; c < kComponents; ++c) {
        const uint16_t opcode = row.opcodes[c];
        if (opcode == 0) continue;
        std::vector<Param>& params = made.params[opcode];
        uint16_t at = 0;
        for (const char* label : row.labels) {
          params.push_back({label, ComponentParam(Component(c), opcode), at});
          at += kComponentSizes[c];
        }
      }
    }
    made.params[22] = {{"flag[0]", Byte, 0}};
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
      return printer.Field(label, "0x%02x", static_cast<unsigned>(static_cast<int>(data.I8(at))));
    case I16: {
      const uint16_t value = swap ? static_cast<uint16_t>(data.U16(at) >> 8 | data.U16(at) << 8) : data.U16(at);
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
      return printer.Field(label, "%f", double{std::bit_cast<float>(GlWord(printer, data, at))});
    case F64: {
      const uint64_t value = swap ? __builtin_bswap64(data.U64(at)) : data.U64(at);
      return printer.Field(label, "%f", std::bit_cast<double>(value));
    }
  }
}

uint32_t GlWord(const TracePrinter& printer, MessageView data, uint64_t at) {
  return printer.glxSwapped ? __builtin_bswap32(data.U32(at)) : data.U32(at);
}

void PrintGlRenderCommand(TracePrinter& printer, uint32_t opcode, MessageView data) {
  opcode &= 0xFFFF;
  const Dispatch& commands = Commands();
  if (const auto printer_ = commands.printers.find(opcode); printer_ != commands.printers.end())
    return printer_->second(printer, data);
  const auto params = commands.params.find(opcode);
  if (params == commands.params.end()) return;
  for (const Param& param : params->second) PrintGlParam(printer, param.label, param.type, data, param.offset);
}

}  // namespace xserver::trace
