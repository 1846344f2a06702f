// Settings files that a container hands over from the browser's cache came from the web: a setting decides whether
// such a file is loaded, or the user does.
#pragma once

#include <string>

namespace terminal::automation {

// Whether the file lies in the folder of the browser's cache, by the names that the system keeps for it.
bool IsInBrowserCache(const std::string& file);
// Whether a file that came from the web is loaded: always, never, or as the user answers.
bool MayLoadDownloadedFile(const std::string& file);

}  // namespace terminal::automation
