// Resource ids of a recorded client, moved into the range that the server gives its new connection.
#pragma once

#include <cstdint>
#include <vector>

namespace xserver::replay {

// Moves the resource ids of the request that lie in the old range into the new one: for a core request its id
// fields, with the ids of its value list, of PolyText's font shifts, of a sent event and of properties of id types;
// for an extension request every word in the old range.
void MoveResourceIds(std::vector<uint8_t>& request, uint32_t oldBase, uint32_t mask, uint32_t newBase);

}  // namespace xserver::replay
