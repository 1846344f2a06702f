// The executor of the render commands: the GL function of each row of the command list.
#pragma once

#include <cstdint>
#include <span>

namespace xserver::glx {

// On the GL thread, with the command's context current; the fields are prepared.
void ExecuteGlCommand(uint16_t opcode, std::span<const uint8_t> fields);

}  // namespace xserver::glx
