// The colour-name database, read once from a text file. Names are matched without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "xserver/core/allocator/allocator.h"
#include "xserver/core/protocol/types.h"

namespace xserver {

class ColorNames {
 public:
  ColorNames() = default;
  // The lines of a colour file; see ReadRgbText.
  explicit ColorNames(std::string_view text);

  // The first colour of a name wins. False when memory ran out.
  bool Add(std::string_view name, Rgb color);
  bool Empty() const { return colors_.empty(); }
  std::optional<Rgb> Find(std::string_view name) const;

 private:
  // By lowered name; the entries come from the server's allocator.
  std::unordered_map<std::string, Rgb, std::hash<std::string>, std::equal_to<>,
                     XAllocator<std::pair<const std::string, Rgb>>>
      colors_;
};

// The fields of one line of a colour file, read from its start: three numbers from 0 to 255, then the name, which
// runs to the end of the line. Gives how many were read: 4 when all were.
int ParseRgbLine(std::string_view line, Rgb& color, std::string& name);
// The next piece of a line from `position`: up to and including its line feed, or `size` characters. Carriage
// returns are dropped, and a NUL ends the data. Nothing when only the end of the data was left.
std::optional<std::string> ReadRgbBufferLine(size_t size, std::string_view data, size_t& position);
// Adds the colours of the lines, in pieces of at most 400 characters; lines without all four fields are skipped.
// -1 when memory ran out, with the colours made so far kept; else 0.
int ReadRgbText(std::string_view data, ColorNames& names);

// Reads the file once: 0, or -1 when memory ran out. Without the file there is a warning, and nine basic colours.
int ReadRgbDatabase(const std::string& path);
// Reads the file that the settings name unless the database is loaded, and tells whether it is. A partial read
// leaves the database unloaded until this runs again and takes what there is.
bool OsInitColors();
// At the first server generation.
void InitColorDatabase();
void FreeColorDatabase();
// Nothing while the database is not loaded.
std::optional<Rgb> OsLookupColor(std::string_view name);

}  // namespace xserver
