// Presets: named sets of transfer settings, kept as sections of an INI file. A preset may also name settings that a
// service block does not carry; those wait until the block is stored.
#pragma once

#include <string>
#include <vector>

#include "terminal/companions/xfrk6x/api/service_block.h"

namespace terminal {

// In English, as the settings hold them.
std::vector<std::string> PresetNames(TransferProtocol protocol);
std::string LocalizePresetName(const std::string& name);
// The English name of a name in the user's language; both are compared without what follows a "{".
std::string DelocalizePresetName(const std::string& name);

// Both are about the preset that the block names for its protocol.
bool PresetMatchesBlock(const xfer::TransferServiceBlock& block);
void ApplyPresetToBlock(xfer::TransferServiceBlock& block);

void ApplyPendingSettings();
void ClearPendingSettings();

}  // namespace terminal
