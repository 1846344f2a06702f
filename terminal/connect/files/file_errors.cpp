/*
 * Records why a file operation failed, in the application's command status and, for errors of the
 * file services, in keptError. KeepFileError translates such an error into a message and a status
 * and hands both to ReportFileError, which also serves failures found by other checks.
 */
#include "terminal/connect/files/file_errors.h"

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using filk::FileError;

constexpr std::string_view kDevices[] = {"prn", "con", "lpt1", "lpt2", "lpt3", "com1", "com2", "com3", "com4"};

FileError keptError = FileError::None;

}  // namespace

CommandStatus FileErrorToStatus(FileError error) {
  switch (error) {
    case FileError::Exists:
      return CommandStatus::FileExists;
    case FileError::BadPath:
    case FileError::NotFound:
      return CommandStatus::FileNotFound;
    case FileError::AccessDenied:
    case FileError::WriteProtected:
    case FileError::InUse:
    case FileError::DiskFull:
    case FileError::NotReady:
    case FileError::OtherDrive:
      return CommandStatus::ReadOnlyFile;
    default:
      return CommandStatus::Failed;
  }
}

FileError KeptFileError() { return keptError; }

// Leaves keptError alone, so when called directly it does not change what KeptFileError gives.
bool ReportFileError(bool report, unsigned messageId, CommandStatus status, const std::string& name) {
  App().commandErrorStatus = status;
  if (report) {
    Shell().TerminalBeep();
    ShowMessage(messageId, kError, {name});
  }
  return false;
}

bool KeepFileError(bool report, const std::string& name, FileError error) {
  // None would read as success later, so a failure without a known error is kept as Failed.
  keptError = error == FileError::None ? FileError::Failed : error;
  // The message texts lie in the order of FileError: a new error needs its text at the same
  // offset.
  return ReportFileError(report, IDS_FILE_ERRORS + base::ToNumber(keptError), FileErrorToStatus(keptError), name);
}

bool CheckFileNameUsable(const std::string& name, bool report) {
  const std::string_view file = base::FileNameOf(name);
  // Everything from the first dot is ignored, so "PRN.txt" is compared as "prn" and refused, while
  // "printer.txt" passes the device test.
  const std::string stem = base::ToLower(file.substr(0, file.find('.')));
  if (std::ranges::count(kDevices, stem) == 0 && filk::IsValidName(name)) return true;
  return ReportFileError(report, IDS_FILE_NAME_UNUSABLE, CommandStatus::CannotCreate, name);
}

}  // namespace terminal
