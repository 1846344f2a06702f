// Starting further sessions, each a process of this program or of one of its siblings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminal/common/suite_program.h"

namespace terminal {

// This program comes first.
std::vector<SuiteProgram> ListSuitePrograms();
std::optional<std::string> GetProgramNameById(int id);
// The sibling program whose documents have the file's extension.
std::optional<std::string> FindProgramForExtension(const std::string& fileName);

// `arguments` are quoted already. After a failure GetLastError says why.
bool StartNewSession(const std::string& program, const std::string& arguments, bool reportFailure = true);
// The arguments that open a document, whatever its name looks like.
std::string SettingsArguments(const std::string& document);
// A new name for a temporary document that hands a connection to a new session, which deletes it.
std::string HandOverPath();
bool IsHandOverPath(const std::string& path);
// Asks which program when there is more than one.
void StartSessionOfSameProgram();

}  // namespace terminal
