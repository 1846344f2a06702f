// The keyboard, modifier and button mappings, and their requests.
#pragma once

#include "xserver/core/input/device.h"

namespace xserver {

// Copies the rows of `source`, which lie inside `destination`, widening that when they are longer.
void SetKeySymsMap(KeySymsRec& destination, const KeySymsRec& source);
// Derives the key lists of the modifiers from the modifier map.
void InitModMap(KeyClassRec& keys);

// To every running client. The range matters for MappingKind::Keyboard only.
void SendMappingNotify(MappingKind kind, int firstKeyCode = 0, int count = 0);

void RegisterMappingRequests();

}  // namespace xserver
