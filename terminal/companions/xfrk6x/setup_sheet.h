// The transfer setup dialog.
#pragma once

#include "terminal/companions/xfrk6x/api/service_block.h"

namespace terminal::xfer {

// On OK and Apply the block's values become the session's settings; a cancel leaves both as they were.
bool RunSetupSheet(HWND owner, TransferServiceBlock& block);

}  // namespace terminal::xfer
