// The script recorder, which turns what happens in the session into a BASIC script.
#pragma once

#include <string>

namespace terminal {

// A script for the terminal's own engine, a program that drives the terminal from outside, or a command-language
// script. The recorder writes BASIC only: a command-language target is refused and the recording goes on.
enum class RecordingTarget { Inner = 1, Outer = 2, YclSource = 3 };

// A quiet recording captures a log-in, and ends by itself when the user takes over. An explicit recording shows the
// recorder toolbar unless `withToolbar` is off; then it stays hidden until the recording ends.
void RecorderStart(bool quiet = false, bool withToolbar = true);
bool IsRecorderOn();
bool IsRecorderPaused();
void RecorderTogglePause();
// The recorder toolbar's Pause button goes on with a paused recording.
void RecorderResume();
// Both are false while the recording goes on. The first asks the user where the script is to go; the second leaves
// the reason in App().commandErrorStatus.
bool RecorderStop();
bool RecorderStop(const std::string& file, RecordingTarget target, bool overwrite);
void RecorderFree();

void InstallRecorder();

}  // namespace terminal
