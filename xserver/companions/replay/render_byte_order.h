// The GL render commands of a client of the other byte order, which a trace file keeps in that client's order,
// turned into the server's, as the replay connects in the server's byte order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace xserver::replay {

// A Render request: each command in turn. A command that cannot be turned ends the request there, since what follows
// it cannot be framed.
void TurnRenderCommands(std::vector<uint8_t>& request);

// The pieces of a RenderLarge command, in order, once all of them are read: they are put together, turned and handed
// back. A command that cannot be turned stays as it is.
void TurnLargeCommand(std::span<std::vector<uint8_t>* const> pieces);

}  // namespace xserver::replay
