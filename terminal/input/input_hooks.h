// What the keyboard asks of the script recorder, the event trace, running scripts and printing.
#pragma once

#include "terminal/common/hook.h"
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
};

inline InputHooks& InputUp() {
  static constinit InputHooks hooks;
  return hooks;
}

}  // namespace terminal
