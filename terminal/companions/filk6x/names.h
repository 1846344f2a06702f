// Files and folders by name, and the texts of dates. Failures leave a LastError. The parts of a path are in
// base/path.h.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "terminal/companions/filk6x/file_error.h"

namespace terminal::filk {

// Without surrounding blanks and quotation marks, and with backslashes.
std::string CanonicalName(std::string_view name);
std::string FullName(std::string_view name);
// Whether the name means the same in any current folder.
bool IsFullName(std::string_view name);
bool IsValidName(std::string_view name);
bool HasWildcards(std::string_view name);
// The long form of a path that may be written in 8.3 names.
std::string LongName(const std::string& path);
// At most `length` characters: the middle of the path gives way to "...".
std::string ShortenedName(const std::string& path, size_t length);
// The path as seen from `folder` when it lies inside it; otherwise as it is.
std::string RelativeName(const std::string& path, const std::string& folder);

bool Exists(const std::string& name);
// The full name of an existing file that `name` means as seen from `folder` (a full name stands for itself);
// nothing when there is no such file.
std::optional<std::string> FullNameOfExisting(std::string_view folder, std::string_view name);
// The full path of a file that is at that name, or, for a bare name, where Windows looks for programs.
std::optional<std::string> SearchFile(const std::string& name);
// The names, without folder and in order, of the files that match a pattern.
std::vector<std::string> MatchingFiles(const std::string& pattern);
bool IsSameFile(const std::string& first, const std::string& second);

struct Attributes {
  bool readOnly;
  bool folder;
};

std::optional<Attributes> ReadAttributes(const std::string& name);

bool Delete(const std::string& name);
bool Rename(const std::string& from, const std::string& to);
bool MakeFolder(const std::string& path);
std::string CurrentFolder();
bool ChangeFolder(const std::string& path);

// Local time, and its texts in the user's regional format.
SYSTEMTIME Now();
std::string DateText(const SYSTEMTIME& time);
std::string TimeText(const SYSTEMTIME& time);

}  // namespace terminal::filk
