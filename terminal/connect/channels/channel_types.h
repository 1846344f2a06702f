// The numbers and kinds of the terminal's I/O channels. Scripts use the same numbers.
#pragma once

#include "terminal/common/flags.h"

namespace terminal {

inline constexpr int kChannelCount = 38;

// The channels that have a fixed use.
enum ChannelNumber : int {
  kHostChannel = 0,
  kPrinterChannel = 1,
  kLogChannel = 2,
  kOlderSettingsChannel = 3,
  kEventTraceChannel = 4,
  kTransferChannel = 5,
  kTextChannel = 8,
  kPrintFileChannel = 29,
  kNamelessChannel = 30,
  kRequestChannel = 31,
  kCompareChannel = 32,
};

enum class ChannelKind {
  Null = 0,
  Internal = 1,
  Host = 2,
  InternalUnflushed = 3,
  InternalPlain = 4,
  TextFile = 5,
  BinaryFile = 6,
  OlderSettingsFile = 7,
  EventTraceFile = 8,
  ProgramFile = 9,
  LogFile = 11,
};

enum class ChannelMode { Closed = 0, Output = 2, Input = 3 };

// With none of the three that concern an existing file, opening one for output fails.
enum class OpenFlag : unsigned {
  Buffered = 0x01,
  AskName = 0x02,
  ReportErrors = 0x04,
  AskBeforeReplacing = 0x10,
  Replace = 0x20,
  Append = 0x40,
  Translate = 0x100,  // between the local character set and the host's
};
TERMINAL_FLAGS(OpenFlags, OpenFlag);

}  // namespace terminal
