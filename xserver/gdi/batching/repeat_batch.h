// Recognises a client that draws a figure with one GC and erases it with another, again and again, and draws only some
// turns of that cycle.
#pragma once

#include "xserver/gdi/batching/pending_batch.h"

namespace xserver {

// True when the request was taken.
bool BatchDrawRequest(ClientRec& client, const DrawRequest& request);

// The drawing-turn table for a batch draw count and period: `drawn` turns of every `period`, spread as evenly as
// possible. None, and so no repeat batching, unless 1 <= drawn < period.
void BuildSpreadTable(int drawn, int period);
void FreeSpreadTable();
// When the settings are loaded.
void LoadRepeatBatchSettings();

}  // namespace xserver
