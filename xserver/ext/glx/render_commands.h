// The render commands of GLX as the wire holds them: each one's fields, the checks of its length
// and of the counts that it carries, and its byte swapping. The executor is the GL module's.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace xserver::glx {

struct GlCommandLayout {
  uint16_t opcode;
  std::string_view name;
  std::span<const uint8_t> fieldSizes;  // of the fixed fields, in order
  // For commands whose fields go on after the fixed ones: the bytes that those take, or -1 when
  // their own counts are wrong. The fixed fields are in the server's byte order by then.
  int64_t (*variableBytes)(std::span<const uint8_t> fixed) = nullptr;
  void (*swapVariable)(std::span<uint8_t> fields) = nullptr;

  size_t FixedBytes() const;
};

// Null for an opcode that the server does not carry out.
const GlCommandLayout* FindGlCommand(uint16_t opcode);

// Checks the fields against the bytes that the command holds, and turns them into the server's
// byte order for a client of the other order. False when the command does not hold what it claims.
bool PrepareCommand(const GlCommandLayout& command, std::span<uint8_t> fields, bool swapped);

enum class RenderResult { Done, BadCommand };

// Walks a GLXRender buffer and hands each command, prepared, to `execute`.
using CommandExecutor = std::function<void(const GlCommandLayout&, std::span<const uint8_t> fields)>;
RenderResult WalkRenderCommands(std::span<uint8_t> commands, bool swapped, const CommandExecutor& execute);

}  // namespace xserver::glx
