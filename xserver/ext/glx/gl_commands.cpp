#include "xserver/ext/glx/gl_commands.h"

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

namespace xserver::glx {
namespace {

template <class T>
T ReadField(std::span<const uint8_t> fields, size_t& offset) {
  T value;
  std::memcpy(&value, fields.data() + offset, sizeof value);  // GLX doubles are unaligned
  offset += sizeof value;
  return value;
}

// A command whose fields are the parameters of one GL function, in order.
template <auto Function, class... Params>
struct Call {
  static void Run([[maybe_unused]] std::span<const uint8_t> fields) {
    [[maybe_unused]] size_t offset = 0;
    const std::tuple<Params...> arguments{ReadField<Params>(fields, offset)...};
    std::apply(Function, arguments);
  }
};

void RunCallLists(std::span<const uint8_t> fields) {
  size_t offset = 0;
  const auto n = ReadField<GLsizei>(fields, offset);
  const auto type = ReadField<GLenum>(fields, offset);
  glCallLists(n, type, fields.data() + offset);
}

constexpr size_t kOpcodeLimit = 256;

struct Executor {
  uint16_t opcode;
  void (*run)(std::span<const uint8_t> fields);
};

constexpr Executor kExecutors[] = {
    {2, &RunCallLists},
#define GL_COMMAND(opcode, name, function, ...) {opcode, &Call<&function __VA_OPT__(, ) __VA_ARGS__>::Run},
#include "xserver/ext/glx/gl_command_list.inc"
#undef GL_COMMAND
};

}  // namespace

void ExecuteGlCommand(uint16_t opcode, std::span<const uint8_t> fields) {
  static const auto kByOpcode = [] {
    std::array<void (*)(std::span<const uint8_t>), kOpcodeLimit> runs{};
    for (const Executor& row : kExecutors) runs[row.opcode] = row.run;
    return runs;
  }();
  if (opcode < kOpcodeLimit && kByOpcode[opcode]) kByOpcode[opcode](fields);
}

}  // namespace xserver::glx
