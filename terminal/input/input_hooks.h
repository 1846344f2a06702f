// What the keyboard asks of the script recorder, the event trace, running scripts, printing and settings documents.
#pragma once

#include <string>

#include "terminal/common/hook.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/input/executor.h"

namespace terminal {

struct InputHooks {
  // While recording, unless Scripts().recordingSuppressed: each key as it is run, and each byte as it is sent.
  Hook<void(Keystroke)> RecordKeyAction;
  Hook<void(std::uint8_t)> RecordCharacter;
  // The recorder is ending the session itself, or the user has confirmed the exit.
  Hook<bool()> MayExitWhileRecording;
  Hook<void(Keystroke)> TraceKey;
  Hook<void()> EndPrintJobOnClear;
  // Writes the part of the session that a linked document holds; false when it could not.
  Hook<bool(DocumentKind, const std::string& path)> SaveDocumentFile;
};

inline InputHooks& InputUp() {
  static constinit InputHooks hooks;
  return hooks;
}

}  // namespace terminal
