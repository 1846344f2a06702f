// The description of the server and its screen that every admitted client receives.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "xserver/core/protocol/setup.h"

namespace xserver {

// What the block says of the input devices.
struct InputFacts {
  KeyCode minKeyCode = 0;
  KeyCode maxKeyCode = 0;
  uint32_t motionBufferSize = 0;
};

// In the server's byte order, without the fields that differ between clients.
extern std::vector<uint8_t> connectionInfo;

// Describes the screen.
std::vector<uint8_t> BuildConnectionBlock(std::string_view vendor, const InputFacts& input);

// The offset of the first screen description.
size_t ConnBlockScreenStart(std::span<const uint8_t> block);
// Fills in the client's id range and the events that are selected on each root.
void PersonalizeConnectionBlock(std::span<uint8_t> block, XID idBase);
void SwapConnSetupInfo(std::span<uint8_t> block);

}  // namespace xserver
