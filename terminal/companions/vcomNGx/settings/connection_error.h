// The results of the communications library. Scripts see the numbers, so they are fixed.
#pragma once

#include <string_view>

namespace terminal::vcom {

enum class Error {
  None = 0,
  NetworkUnavailable = 1,
  HostUnknown = 2,
  Refused = 3,
  TimedOut = 4,
  Unreachable = 5,
  ConnectionLost = 6,
  PortUnusable = 7,
  PortInUse = 8,
  NoHostName = 9,
  NotSetUp = 10,
  NotConnected = 11,
  SessionLimit = 12,
  BadPassword = 18,
  TransportUnavailable = 42,
  Cancelled = 44,
  ModemNotResponding = 50,
  ModemUnavailable = 51,
  LineBusy = 52,
  NoCarrier = 53,
  UnknownType = 54,
  NoDialTone = 55,
  NoAnswer = 56,
  ModemRefused = 57,
  UnknownKeyword = 58,
  InvalidValue = 59,
  NoNumber = 60,
  MissingValue = 61,
  ValueReadOnly = 63,
  TypeReadOnly = 64,
  DirectoryNotFound = 68,
  DirectoryNotWritable = 69,
  KeywordNotForType = 74,
};

// A sentence for the user; empty for Error::None.
std::string_view ErrorText(Error error);

}  // namespace terminal::vcom
