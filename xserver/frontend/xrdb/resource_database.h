// Resource database files: the preprocessor that selects lines by the properties of the display, and the parsing of
// "name: value" lines into entries, as the RESOURCE_MANAGER property holds them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xserver {

struct DisplaySymbols {
  int32_t width = 0;
  int32_t height = 0;
  int32_t xResolution = 0;  // pixels a metre
  int32_t yResolution = 0;
  int32_t planes = 0;
  int32_t visualClass = 0;
  int32_t release = 7;

  // From the screen's size in pixels and millimetres, rounded.
  static int32_t Resolution(int32_t pixels, int32_t millimetres);
};

enum class PreprocessError : uint8_t {
  None,
  Syntax,
  TooManyConditions,  // more than 32 open at once
  TokenTooLong,
};

struct PreprocessResult {
  std::string text;  // the selected lines, each ended by "\n"
  PreprocessError error = PreprocessError::None;
  int errorLine = 0;  // counted from 1
};

inline constexpr size_t kMostOpenConditions = 32;
inline constexpr size_t kLongestToken = 999;  // characters; a longer one ends the preprocessing

// Lines inside a condition are kept when the innermost open condition holds; enclosing ones are not consulted.
// After an error, the lines selected until then are kept.
PreprocessResult PreprocessResourceFile(std::string_view file, const DisplaySymbols& symbols);

struct ResourceEntry {
  std::string name;
  std::string value;
  int line = 0;  // 0 for entries of the property
};

enum class EntryWarning : uint8_t { MissingColon, Duplicate };

struct EntryNotice {
  EntryWarning warning;
  int line;  // of the line without a colon, or of the earlier definition
  std::string name;
};

struct ParsedEntries {
  std::vector<ResourceEntry> entries;
  std::vector<EntryNotice> notices;
};

// `fromFile` counts lines and takes "# N" and "# line N" markers; otherwise "#" lines are entries like any other.
// A line without a colon ends the parse. A later definition of a name replaces the earlier one in its place.
ParsedEntries ParseResourceEntries(std::string_view text, bool fromFile);

// "name:\tvalue\n" for each entry.
std::string FormatResourceEntries(const std::vector<ResourceEntry>& entries);

}  // namespace xserver
