// The numbers by which the transfer libraries know a setting's value. The terminal keeps its settings in its own
// numbering; what it hands a library in the service block is converted here, both ways, so that any library that
// serves the block reads the same codes.
#pragma once

#include <cstdint>

#include "terminal/common/settings/setting_id.h"

namespace terminal::xfer {

// A setting with a code table gives its code; a setting that is one bit of a word gives `current` with that bit set
// (value 1) or cleared (any other value); any other setting passes unchanged.
std::uint32_t ToTransferValue(SettingId setting, int value, std::uint32_t current = 0);
// The inverse: a code gives the setting's value, a word the setting's bit.
int FromTransferValue(SettingId setting, std::uint32_t code);

// The second disposition code, which record B of the block carries for the built-in protocol.
std::uint16_t SecondDispositionCode(int disposition);
// Record A's host kind for `systyp`: 2 HP3000 and HP1000, 1 VAX/VMS, 3 UNIX and OTHER.
std::uint16_t HostKindCode(int hostSystem);

}  // namespace terminal::xfer
