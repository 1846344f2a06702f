// Moves the transfer settings between the session and a service block.
#pragma once

#include <memory>

#include "terminal/companions/xfrk6x/api/service_block.h"

namespace terminal {

// A block with the session's present settings and the terminal's services, but no line yet.
std::unique_ptr<xfer::TransferServiceBlock> NewTransferServiceBlock();
// Fills the fixed part of a zero-filled block, and its records, from the session's settings and what the earlier
// transfers kept; the block's owner and flags are set first.
void InitTransferServiceBlock(xfer::TransferServiceBlock& block, bool hostStarted);
// Records A, B and C of the block, from the built-in protocol's transfer settings.
void FillTransferSetup(xfer::TransferServiceBlock& block);
void StoreTransferOptions(const xfer::TransferServiceBlock& block);
void ResetTransferCategory(xfer::TransferServiceBlock& block, xfer::Category category);
// Changes the options that follow from one that has been changed.
void ApplyPresetSideEffects(xfer::TransferServiceBlock& block, SettingId changed);

// Whether a list of extensions may become that of the setting: entries of up to three characters, none of them twice or
// in another list. The other lists are the block's, or else the session's.
bool MatchTransferFileType(std::string_view list, SettingId id, const xfer::TransferServiceBlock* block = nullptr);
bool IsExtensionList(SettingId id);

}  // namespace terminal
