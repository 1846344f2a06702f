// The names of GLX requests by minor opcode and of GL render commands by render opcode. Both give their name in one
// shared buffer, which the next call of either overwrites: a caller that keeps a name copies it.
#pragma once

#include <cstdint>

namespace xserver::trace {

const char* GlxRequestName(uint32_t minorOpcode);
const char* GlRenderOpName(uint32_t renderOpcode);
// Whether the render opcode has a name, and so a heading of its own.
bool IsKnownRenderOpcode(uint32_t renderOpcode);

}  // namespace xserver::trace
