// The names of GLX requests by minor opcode and of GL render commands by render opcode.
#pragma once

#include <cstdint>
#include <string>

namespace xserver::trace {

std::string GlxRequestName(uint32_t minorOpcode);
std::string GlRenderOpName(uint32_t renderOpcode);
// Whether the render opcode has a name, and so a heading of its own.
bool IsKnownRenderOpcode(uint32_t renderOpcode);

}  // namespace xserver::trace
