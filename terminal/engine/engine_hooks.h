// What the emulator needs of the layers above it.
#pragma once

#include <string>
#include <string_view>

#include "terminal/common/hook.h"
#include "terminal/engine/memory/cell.h"
#include "terminal/engine/screen/text_range.h"

namespace terminal {

// A BASIC script sent by the host, with LF between its lines.
struct HostScript {
  std::string text;
  bool replyWanted = false;
  bool suppressErrors = false;
  int replyTag = 0;
  // The reply ends with a carriage return.
  bool appendReturn = false;
};

enum class HostCommandKind { Plain = 0, ForceReply = 1, NoReply = 2 };

struct EngineHooks {
  // Connection: sends a report to the host.
  Hook<void(std::string_view bytes)> Transmit;
  // Connection: the host has begun a Zmodem download.
  Hook<void()> ZmodemAutoStart;

  // Window.
  Hook<void()> TerminalBeep;
  // Display memory could not be brought to its configured size; it keeps what it has.
  Hook<void()> ShowOutOfMemory;
  Hook<void()> ResetAnsiPalette;
  // The rows, the columns or the number of status and label rows have changed.
  Hook<void()> GeometryChanged;

  // Printing: a byte of printer controller mode, or a control character that ends a printed line.
  Hook<void(Cell cell)> PrintCell;
  // Printing: lines of display memory, with CR LF between them but not after the last.
  Hook<void(const TextRange& lines)> PrintLineRange;
  Hook<void()> PrintScreen;
  Hook<void()> ClosePrinterOutput;

  // Scripts. `fedLocally` tells that the program itself put the sequence through the parser.
  Hook<void(std::string_view text, HostCommandKind kind, bool fedLocally)> YclHostCommand;
  // Gives the reply for the host, if any.
  Hook<std::string(const HostScript& script)> NbRunHostScript;
};

}  // namespace terminal
