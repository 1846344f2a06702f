// The file and folder commands of scripts. A failure keeps its error and status; `report` also shows a message.
#pragma once

#include <string>

namespace terminal {

// The path last transferred, whose name a file channel proposes when it is opened without one.
void SetTransferDirectories(const std::string& path);
std::string GetTransferDirectory(bool whole);
void ForgetWholeTransferPath();

std::string GetCurrentDirectoryLower();
// The same, without a trailing backslash unless it is a drive's root.
std::string GetCurrentDirectoryPath();
// Refuses to leave the current drive.
bool SetCurrentDirectoryPath(const std::string& path);
bool ChangeDrive(const std::string& drive);
unsigned DriveType(const std::string& root);

bool FileNameExists(const std::string& name);
bool DeleteFilePath(bool report, const std::string& name);
// Both ask for a name that is empty.
bool RenameFilePath(bool report, std::string from, std::string to);
// `from` may have wildcards, and `to` may be a folder with its trailing backslash.
bool CopyFiles(bool report, std::string from, std::string to);

}  // namespace terminal
