// Where a recording goes when the user stops it: the Stop Recording dialog, the file name that it proposes, and the
// toolbar button that can run the new script.
#pragma once

#include <string>

#include "terminal/script/recorder/recorder.h"

namespace terminal {

enum class StopChoice { Save = 1, Resume = 2, Discard = 20345 };

struct RecordingOutput {
  static constexpr size_t kLongestDescription = 32;

  std::string file;
  RecordingTarget target = RecordingTarget::Inner;
  bool openInEditor = false;
  bool addToolbarButton = false;
  bool copyToClipboard = false;
  bool connectionScript = false;
  std::string description;  // the file's name without folder and extension
};

// `connected` tells that a connection was made during the recording.
StopChoice StopRecordingDialog(RecordingOutput& output, bool connected);

// The settings file's name, or else a name made from the connection; ".nbs" follows. Empty when there is none.
std::string SuggestScriptName();

// A button on the standard toolbar, or else on the first visible toolbar of the user's, that runs the script.
bool AddScriptToolbarButton(const std::string& file, const std::string& description);
// Whether a toolbar exists that AddScriptToolbarButton would use.
bool HasToolbarForScripts();

}  // namespace terminal
