// The performance tuner ztprf beside the server, and the question at a first start whether to run it.
#pragma once

namespace xserver {

// Reports what stops it.
bool StartPerformanceTuner(bool firstStart);
// True when the user agrees to tune now.
bool AskTuneNow();
void InstallPerformanceTuner();

}  // namespace xserver
