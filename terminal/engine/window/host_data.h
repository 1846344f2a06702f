// Putting text on the terminal: what the host has sent, and what the program has to show.
#pragma once

#include <string_view>

#include "terminal/common/hook.h"
#include "terminal/engine/local_road.h"

namespace terminal {

// Feeds the receive buffer to the emulator and paints. It stops early while the screen is held, after
// a scroll that must be seen, and when the window's messages have waited long enough; the main loop
// calls again while bytes are left. During a flood
// painting is put off for a few milliseconds, and a timer sees to the last of it.
void ProcessHostData();
// The same road for bytes that a wait or a read has taken from the buffer. Gives the number of bytes
// left unprocessed: all of them while the screen is held.
size_t ProcessHostBuffer(std::string_view bytes);
// Whether host data has to wait, because the screen is held.
bool IsHostDataHeld();
void SetScreenHold(bool hold);

// Shows text that is in the host's character set already, without sending it; raw text goes straight to the parser.
void DisplayLocalText(std::string_view text, LocalRoad road = LocalRoad::Input);
// The same for text in the local character set.
void DisplayLocalHostText(std::string_view text);

// The script recorder's view of the host's bytes, while it records.
inline Hook<void(std::string_view bytes)> RecordReceivedBytes;

}  // namespace terminal
