// The file services keep their last error: a caller clears it before an operation and reads it afterwards.
#pragma once

namespace terminal::filk {

// The numbers choose the messages that the user sees.
enum class FileError {
  None = 0,
  AccessDenied = 1,
  Exists = 2,
  WriteProtected = 4,
  BadPath = 5,
  NotFound = 6,
  InUse = 7,
  DiskFull = 8,
  TooManyOpen = 9,
  OutOfMemory = 10,
  NotReady = 11,
  OtherDrive = 12,
  Failed = 13,
};

void ClearError();
FileError LastError();
void SetError(FileError error);
// Passes on the result of a Windows call, keeping the system's error when it failed.
bool Checked(bool succeeded);

}  // namespace terminal::filk
