// The waits that a recording writes before a typed line: what the script waits for so that it types at the moment
// the user did. The wait is for the host's last line, cut to its shortest end that the host sent only once since the
// last statement; digits, and what stands with them, vary from one run to the next and are never waited for.
#pragma once

#include <string>
#include <vector>

#include "terminal/script/recorder/script/host_history.h"

namespace terminal::recording {

enum class WaitLineKind {
  NotUniqueComment,  // the text before was seen more than once, so that the script waits for a longer one
  DigitsComment,     // the text before held digits, which the script does not wait for
  CommentedWait,     // a wait for the text as it came, left to the reader to turn on
  Wait,
};

struct WaitLine {
  WaitLineKind kind;
  std::string text;

  bool operator==(const WaitLine&) const = default;
};

struct HistoryWaits {
  std::vector<WaitLine> lines;
  // The host's last line was a modem's answer to a dial.
  bool connectSeen = false;
};

HistoryWaits WaitsFromHistory(const HostHistory& history);

}  // namespace terminal::recording
