// Program groups of the older Windows shell, made and listed through its Program Manager over DDE. The DDE instance
// lives only for the length of one operation.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace terminal {

// 0 when no instance exists.
DWORD ProgramGroupDdeInstance();
// True when the instance is ready; otherwise the user has been told.
bool InitDdeClient();
// Safe to call when there is no instance.
void EndDdeClient();

// The groups that the Program Manager lists; nothing when it cannot be asked.
std::optional<std::vector<std::string>> ListProgramGroups();
// Makes the group unless it exists, and adds an item that runs the command line under that name. A name or command
// line that the Program Manager's command syntax cannot quote is refused.
bool AddProgramGroupItem(const std::string& group, const std::string& commandLine, const std::string& name);

}  // namespace terminal
