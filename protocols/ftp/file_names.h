// Rules for the names of transferred files: extensions, wildcards, the 8.3 form and unique names.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ftp {

// Without the dot and without a VMS version; empty when there is none.
std::string_view FileTypeOf(std::string_view name);
// Whether a comma-separated list of extensions holds the name's, whatever the case.
bool HasListedExtension(std::string_view name, std::string_view extensions);

bool HasWildcards(std::string_view pattern);
// "*" stands for any text, "?" for any character.
bool MatchesWildcards(std::string_view name, std::string_view pattern, bool ignoreCase);

bool IsShortName(std::string_view name);
// At most eight characters, a dot and three more, of those that DOS allows.
std::string ToShortName(std::string_view name);

// "name_2.ext", "name_3.ext" and so on: the first that is not taken. With `keepShort` it stays 8.3.
std::string UniqueName(std::string_view name, bool keepShort, const std::function<bool(const std::string&)>& taken);

}  // namespace ftp
