// The colour-name database, read once from a text file. Names are matched without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "xserver/core/protocol/types.h"

namespace xserver {

class ColorNames {
 public:
  // Lines of three numbers from 0 to 255 and a name; others are skipped. The first of a name wins.
  explicit ColorNames(std::string_view text);

  std::optional<Rgb> Find(std::string_view name) const;

 private:
  std::unordered_map<std::string, Rgb> colors_;  // by lowered name
};

// Reads the file that the settings name, unless it has been read. Without the file there is a
// warning, and nine basic colours.
void InitColorDatabase();
void FreeColorDatabase();
std::optional<Rgb> OsLookupColor(std::string_view name);

}  // namespace xserver
