// The render commands of GLX as the wire holds them: each one's fields, the checks of its length
// and of the counts that it carries, and its byte swapping. The executor is the GL module's; both
// read their rows from one command list.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace xserver::glx {

struct GlCommandLayout {
  uint16_t opcode;
  std::string_view name;
  std::span<const uint8_t> fieldSizes;  // of the fixed fields, in order, each swapped by its size
  uint32_t fixedBytes;
  // For commands whose fields go on after the fixed ones: the bytes that those take, or -1 when
  // their own counts are wrong. Given every field, the fixed ones in the server's byte order.
  int64_t (*variableBytes)(std::span<const uint8_t> fields) = nullptr;
  void (*swapVariable)(std::span<uint8_t> fields) = nullptr;
};

// DrawArrays: n vertices, m arrays and the primitive, then m descriptions, then the vertices, each
// holding one element of every array in the order of the descriptions, padded to 4 bytes.
enum ArrayKind : uint32_t {
  kVertexArray = 0x8074,
  kNormalArray = 0x8075,
  kColorArray = 0x8076,
  kIndexArray = 0x8077,
  kTexCoordArray = 0x8078,
  kEdgeFlagArray = 0x8079,
};

struct ArrayDescription {
  uint32_t type;
  uint32_t values;
  uint32_t kind;
};

inline constexpr size_t kDrawArraysFixedBytes = 12;
inline constexpr size_t kArrayDescriptionBytes = 12;

// The description at index i of prepared fields; the caller has bounded i.
ArrayDescription ArrayAt(std::span<const uint8_t> fields, size_t i);
// One vertex's element of the array, padded.
uint64_t PaddedElementBytes(const ArrayDescription& array);
// What GL accepts for the kind: an array that GL would refuse keeps an older pointer enabled.
bool ValidVertexArray(const ArrayDescription& array);

// The render opcodes run below this; the texture and vertex-array commands are numbered from 4096.
inline constexpr uint16_t kRenderOpcodeLimit = 4123;

// Null for an opcode that the server does not carry out.
const GlCommandLayout* FindGlCommand(uint32_t opcode);

// Checks the fields against the bytes that the command holds, and turns them into the server's
// byte order for a client of the other order. False when the command does not hold what it claims.
bool PrepareCommand(const GlCommandLayout& command, std::span<uint8_t> fields, bool swapped);

enum class RenderResult { Done, BadCommand };

inline constexpr size_t kRenderHeaderBytes = 4;

// The length and opcode of the command at the buffer's start, in the server's byte order.
struct RenderCommandHeader {
  uint16_t length;
  uint16_t opcode;
};

inline RenderCommandHeader ReadRenderHeader(std::span<const uint8_t> commands, bool swapped) {
  RenderCommandHeader header;
  std::memcpy(&header, commands.data(), sizeof header);
  if (swapped) {
    header.length = static_cast<uint16_t>(header.length >> 8 | header.length << 8);
    header.opcode = static_cast<uint16_t>(header.opcode >> 8 | header.opcode << 8);
  }
  return header;
}

// Walks a GLXRender buffer and hands each command, prepared, to `execute` (layout, fields); stops
// at the first that is cut short, unknown or does not hold what it claims.
template <class Execute>
RenderResult WalkRenderCommands(std::span<uint8_t> commands, bool swapped, Execute&& execute) {
  while (!commands.empty()) {
    if (commands.size() < kRenderHeaderBytes) return RenderResult::BadCommand;
    const RenderCommandHeader header = ReadRenderHeader(commands, swapped);
    if (header.length < kRenderHeaderBytes || header.length % 4 != 0 || header.length > commands.size())
      return RenderResult::BadCommand;
    const GlCommandLayout* command = FindGlCommand(header.opcode);
    const std::span<uint8_t> fields = commands.subspan(kRenderHeaderBytes, header.length - kRenderHeaderBytes);
    if (!command || !PrepareCommand(*command, fields, swapped)) return RenderResult::BadCommand;
    execute(*command, std::span<const uint8_t>(fields));
    commands = commands.subspan(header.length);
  }
  return RenderResult::Done;
}

}  // namespace xserver::glx
