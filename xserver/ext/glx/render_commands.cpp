#include "xserver/ext/glx/render_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace xserver::glx {
namespace {

// The GL types that the fields have, by their wire widths.
namespace gl_types {
using GLbyte = int8_t;
using GLubyte = uint8_t;
using GLboolean = uint8_t;
using GLint = int32_t;
using GLuint = uint32_t;
using GLsizei = int32_t;
using GLenum = uint32_t;
using GLbitfield = uint32_t;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;
}  // namespace gl_types

using namespace gl_types;

constexpr size_t kHeaderBytes = 4;
constexpr size_t kOpcodeLimit = 256;  // the commands that the server carries out are numbered below it

// The list-name types of CallLists.
enum ListType : uint32_t {
  kByte = 0x1400,
  kUnsignedByte = 0x1401,
  kShort = 0x1402,
  kUnsignedShort = 0x1403,
  kInt = 0x1404,
  kUnsignedInt = 0x1405,
  kFloat = 0x1406,
  kTwoBytes = 0x1407,
  kThreeBytes = 0x1408,
  kFourBytes = 0x1409,
};

template <class... Fields>
struct FieldSizes {
  static constexpr std::array<uint8_t, sizeof...(Fields)> kSizes{sizeof(Fields)...};
};

template <class T>
T Read(std::span<const uint8_t> bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

void Reverse(uint8_t* field, size_t size) { std::reverse(field, field + size); }

// A type that GL refuses counts as one byte a name, so that the length still bounds the count.
size_t ListNameSize(uint32_t type) {
  switch (type) {
    case kShort:
    case kUnsignedShort:
    case kTwoBytes:
      return 2;
    case kThreeBytes:
      return 3;
    case kInt:
    case kUnsignedInt:
    case kFloat:
    case kFourBytes:
      return 4;
    default:
      return 1;
  }
}

int64_t CallListsBytes(std::span<const uint8_t> fixed) {
  const auto n = Read<int32_t>(fixed, 0);
  if (n < 0) return -1;
  return int64_t{n} * static_cast<int64_t>(ListNameSize(Read<uint32_t>(fixed, 4)));
}

// Only the names of 2 and 4 bytes are numbers; the byte forms are strings of bytes.
void SwapCallLists(std::span<uint8_t> fields) {
  const auto n = Read<int32_t>(fields, 0);
  const auto type = Read<uint32_t>(fields, 4);
  const size_t size = ListNameSize(type);
  if (type == kTwoBytes || type == kThreeBytes || type == kFourBytes || size == 1) return;
  for (int32_t i = 0; i < n; ++i) Reverse(fields.data() + 8 + static_cast<size_t>(i) * size, size);
}

constexpr std::array<uint8_t, 2> kCallListsFields{4, 4};

constexpr GlCommandLayout kCommands[] = {
    {2, "CallLists", kCallListsFields, &CallListsBytes, &SwapCallLists},
#define GL_COMMAND(opcode, name, function, ...) {opcode, #name, FieldSizes<__VA_ARGS__>::kSizes},
#include "xserver/ext/glx/gl_command_list.inc"
#undef GL_COMMAND
};

}  // namespace

size_t GlCommandLayout::FixedBytes() const { return std::accumulate(fieldSizes.begin(), fieldSizes.end(), size_t{0}); }

// Every command is looked up, so the rows are found by opcode in one step.
const GlCommandLayout* FindGlCommand(uint16_t opcode) {
  static const auto kByOpcode = [] {
    std::array<const GlCommandLayout*, kOpcodeLimit> rows{};
    for (const GlCommandLayout& row : kCommands) rows[row.opcode] = &row;
    return rows;
  }();
  return opcode < kOpcodeLimit ? kByOpcode[opcode] : nullptr;
}

bool PrepareCommand(const GlCommandLayout& command, std::span<uint8_t> fields, bool swapped) {
  const size_t fixed = command.FixedBytes();
  if (fields.size() < fixed) return false;
  if (swapped) {
    size_t offset = 0;
    for (const uint8_t size : command.fieldSizes) {
      Reverse(fields.data() + offset, size);
      offset += size;
    }
  }
  if (!command.variableBytes) return true;
  const int64_t variable = command.variableBytes(fields.first(fixed));
  if (variable < 0 || static_cast<uint64_t>(variable) > fields.size() - fixed) return false;
  if (swapped && command.swapVariable) command.swapVariable(fields);
  return true;
}

RenderResult WalkRenderCommands(std::span<uint8_t> commands, bool swapped, const CommandExecutor& execute) {
  while (!commands.empty()) {
    if (commands.size() < kHeaderBytes) return RenderResult::BadCommand;
    auto length = Read<uint16_t>(commands, 0);
    auto opcode = Read<uint16_t>(commands, 2);
    if (swapped) {
      length = static_cast<uint16_t>(__builtin_bswap16(length));
      opcode = static_cast<uint16_t>(__builtin_bswap16(opcode));
    }
    if (length < kHeaderBytes || length % 4 != 0 || length > commands.size()) return RenderResult::BadCommand;
    const GlCommandLayout* command = FindGlCommand(opcode);
    const std::span<uint8_t> fields = commands.subspan(kHeaderBytes, length - kHeaderBytes);
    if (!command || !PrepareCommand(*command, fields, swapped)) return RenderResult::BadCommand;
    execute(*command, fields);
    commands = commands.subspan(length);
  }
  return RenderResult::Done;
}

}  // namespace xserver::glx
