// Turns the errors of the file services into messages and into the command language's status.
#pragma once

#include <string>

#include "terminal/common/app_state.h"
#include "terminal/companions/filk6x/file_error.h"

namespace terminal {

CommandStatus FileErrorToStatus(filk::FileError error);
// The error that was kept last.
filk::FileError KeptFileError();

// Both keep the status, show a message when `report` is set, and give false, for the caller to pass on.
bool ReportFileError(bool report, unsigned messageId, CommandStatus status, const std::string& name);
bool KeepFileError(bool report, const std::string& name, filk::FileError error = filk::LastError());

// Refuses the names of devices, and names that cannot be a file's.
bool CheckFileNameUsable(const std::string& name, bool report);

}  // namespace terminal
