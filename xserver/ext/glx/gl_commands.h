// The render commands of GLX, one row each: opcode, name and fields. The one table serves the
// length check, the byte swapping and the executor.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace xserver::glx {

struct GlCommand {
  uint16_t opcode;
  std::string_view name;
  std::span<const uint8_t> fieldSizes;  // of the fixed fields, in order
  // Commands whose fields go on after the fixed ones: the bytes that those take, or -1 when their
  // own counts do not fit the command.
  int64_t (*variableBytes)(std::span<const uint8_t> fields, bool swapped) = nullptr;
  void (*swapVariable)(std::span<uint8_t> fields) = nullptr;  // after the fixed fields are turned
  void (*run)(std::span<const uint8_t> fields) = nullptr;

  size_t FixedBytes() const;
};

// Null for an opcode that the server does not carry out.
const GlCommand* FindGlCommand(uint16_t opcode);

// Turns the fixed fields of a command into the other byte order, in place.
void SwapFixedFields(const GlCommand& command, std::span<uint8_t> fields);

}  // namespace xserver::glx
