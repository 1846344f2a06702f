// The program's own copy of its command line. A restart hands it to the new server; a settings file that became a
// configuration is named there by that configuration, so that the new server takes it without importing anything.
#pragma once

#include <optional>
#include <string>

namespace xserver {

void KeepCommandLineCopy(const std::string& commandLine);
// Nothing before the copy is kept.
const std::optional<std::string>& CommandLineCopy();
// The first occurrence of the old text, matched with its case, gives way to the new text. False when there is no copy
// or no occurrence.
bool ReplaceInCommandLine(const std::string& oldText, const std::string& newText);

}  // namespace xserver
