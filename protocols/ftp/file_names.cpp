/*
 * Splits a name at its last dot and builds on that one split to find the extension, to squeeze a
 * name into 8.3 form and to number a copy. Looking up an extension first drops a VMS version,
 * while shortening and numbering take the name as given. Wildcard matching stands apart and
 * compares the whole name. Nothing here keeps state between calls.
 */
#include "protocols/ftp/file_names.h"

#include "protocols/ftp/listing.h"
#include "protocols/ftp/words.h"

namespace ftp {
namespace {

constexpr std::size_t kShortStem = 8;
constexpr std::size_t kShortExtension = 3;

// A leading dot belongs to the stem.
std::size_t StemLength(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == name.npos || dot == 0 ? name.size() : dot;
}

// Bytes beyond ASCII are replaced too: cutting the name could split a double-byte character.
std::string Shortened(std::string_view text, std::size_t length) {
  constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
  std::string result;
  for (const char c : text) {
    if (c == ' ' || c == '.') continue;
    result += base::IsLetter(c) || base::IsDigit(c) || kPunctuation.find(c) != kPunctuation.npos ? c : '_';
  }
  return result.substr(0, length);
}

}  // namespace

std::string_view FileTypeOf(std::string_view name) {
  name = WithoutVersion(name);
  // Without a dot the stem is the whole name, and the position behind the dot would lie past the
  // end, where substr throws. The minimum turns that case into an empty type.
  return name.substr(std::min(name.size(), StemLength(name) + 1));
}

bool HasListedExtension(std::string_view name, std::string_view extensions) {
  const std::string_view extension = FileTypeOf(name);
  const std::string_view wanted = extension.empty() ? "<none>" : extension;
  return std::ranges::any_of(base::SplitWords(extensions, ","),
                             [&](auto listed) { return base::EqualsIgnoringCase(base::Trim(listed), wanted); });
}

bool HasWildcards(std::string_view pattern) { return pattern.find_first_of("*?") != pattern.npos; }

bool MatchesWildcards(std::string_view name, std::string_view pattern, bool ignoreCase) {
  const auto same = [&](char a, char b) { return ignoreCase ? base::ToUpper(a) == base::ToUpper(b) : a == b; };
  std::size_t next = 0;
  std::size_t star = pattern.npos;
  std::size_t resume = 0;
  for (std::size_t i = 0; i < name.size();) {
    if (next < pattern.size() && pattern[next] == '*') {
      star = next++;
      resume = i;
    } else if (next < pattern.size() && (pattern[next] == '?' || same(pattern[next], name[i]))) {
      ++next;
      ++i;
    } else if (star != pattern.npos) {
      // Only the latest star is remembered. On a mismatch it swallows one more character and
      // matching restarts behind it: for "aab" and "*ab", the 'b' fails at the second 'a',
      // `resume` becomes 1 and "ab" then fits.
      next = star + 1;
      i = ++resume;
    } else {
      return false;
    }
  }
  return pattern.find_first_not_of('*', next) == pattern.npos;
}

bool IsShortName(std::string_view name) { return ToShortName(name) == name; }

std::string ToShortName(std::string_view name) {
  const std::size_t stemLength = StemLength(name);
  const std::string stem = Shortened(name.substr(0, stemLength), kShortStem);
  // The dot is passed along too, and Shortened drops it: "archive.tar.gz" gives "archivet.gz".
  const std::string extension = Shortened(name.substr(stemLength), kShortExtension);
  return (stem.empty() ? "_" : stem) + (extension.empty() ? "" : '.' + extension);
}

std::string UniqueName(std::string_view name, bool keepShort, const std::function<bool(const std::string&)>& taken) {
  const std::string_view stem = name.substr(0, StemLength(name));
  for (int number = 2;; ++number) {
    const std::string suffix = '_' + std::to_string(number);
    // The number takes its room from the stem: "longname.txt" becomes "longna_2.txt", and "_10"
    // leaves five characters. The extension is copied unchanged, so the result is 8.3 only if the
    // extension already was.
    std::string candidate{keepShort ? stem.substr(0, kShortStem - suffix.size()) : stem};
    candidate.append(suffix).append(name.substr(stem.size()));
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace ftp
