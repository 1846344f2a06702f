// How a transfer ends, and what happens to a file that is already there. Scripts see the numbers.
#pragma once

#include <cstdint>

namespace terminal::xfer {

enum class Status : std::uint8_t {
  Ok = 0,
  Cancelled = 1,
  LocalFileMissing = 2,
  InternalError = 3,
  OutOfMemory = 4,
  LinkFailed = 5,
  NoResponse = 6,
  TooManyErrors = 7,
  HostError = 8,
  LocalFileExists = 9,
  CannotCreate = 10,
  ProtocolError = 11,
  WriteFailed = 12,
  NoMatchingFiles = 13,
  CannotOpen = 14,
  ReadFailed = 15,
  HostRefusedFile = 16,
  UnsafeName = 17,
  DirectionForbidden = 18,
  NotNewer = 19,
  LibraryMissing = 21,
  CannotStartHost = 22,
  IncompatibleHost = 23,
  CannotOpenSession = 26,
  CannotConnect = 27,
  CannotLogIn = 28,
  HostFileMissing = 29,
  CannotOpenHostFile = 30,
  LogInCancelled = 31,
  CannotUpdate = 32,
  HostFileExists = 33,
};

enum class Disposition : std::uint16_t {
  Cancel = 0,
  Purge = 1,
  Append = 2,
  Overwrite = 3,
  Delete = 4,
  AskUser = 5,
  Skip = 6,
  Update = 7,
  Rename = 8,
  Resume = 9,
  UseRemote = 10,
};

}  // namespace terminal::xfer
