/*
 * Turns the Windows error of a failed call into one of a few FileError values and keeps it until
 * the next failure, SetError or ClearError. Success leaves the kept value alone, so an old error
 * stays visible to a caller who did not clear it first.
 */
#include "terminal/companions/filk6x/file_error.h"

#include <windows.h>

#include <utility>

namespace terminal::filk {
namespace {

constexpr std::pair<DWORD, FileError> kSystemErrors[] = {
    {ERROR_ACCESS_DENIED, FileError::AccessDenied},
    {ERROR_FILE_EXISTS, FileError::Exists},
    {ERROR_ALREADY_EXISTS, FileError::Exists},
    {ERROR_WRITE_PROTECT, FileError::WriteProtected},
    {ERROR_PATH_NOT_FOUND, FileError::BadPath},
    {ERROR_INVALID_NAME, FileError::BadPath},
    {ERROR_INVALID_DRIVE, FileError::BadPath},
    {ERROR_BAD_PATHNAME, FileError::BadPath},
    {ERROR_DIRECTORY, FileError::BadPath},
    {ERROR_FILENAME_EXCED_RANGE, FileError::BadPath},
    {ERROR_FILE_NOT_FOUND, FileError::NotFound},
    {ERROR_SHARING_VIOLATION, FileError::InUse},
    {ERROR_LOCK_VIOLATION, FileError::InUse},
    {ERROR_DISK_FULL, FileError::DiskFull},
    {ERROR_HANDLE_DISK_FULL, FileError::DiskFull},
    {ERROR_TOO_MANY_OPEN_FILES, FileError::TooManyOpen},
    {ERROR_NOT_ENOUGH_MEMORY, FileError::OutOfMemory},
    {ERROR_NOT_READY, FileError::NotReady},
    {ERROR_NOT_SAME_DEVICE, FileError::OtherDrive},
};

FileError lastError = FileError::None;

}  // namespace

void ClearError() { lastError = FileError::None; }
FileError LastError() { return lastError; }
void SetError(FileError error) { lastError = error; }

bool Checked(bool succeeded) {
  if (succeeded) return true;
  // Failed stands for codes that the table lacks; a match below replaces it. The call under test
  // must be the last Windows call before Checked, or GetLastError may tell of another one.
  lastError = FileError::Failed;
  for (const auto& [system, error] : kSystemErrors) {
    if (system == GetLastError()) lastError = error;
  }
  return false;
}

}  // namespace terminal::filk
