// Directory listings in the styles of UNIX (ls -l), VMS and DOS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocols/ftp/listing_time.h"

namespace ftp {

struct ListingEntry {
  // A listing does not say whether a link leads to a file or to a directory.
  enum class Kind { File, Directory, Link };

  std::string name;  // a VMS file keeps its ";version"
  Kind kind = Kind::File;
  std::string attributes;
  std::string sizeText;
  std::optional<std::uint64_t> size;
  // False where the size is counted in blocks, or in a unit that a listing rule does not name.
  bool sizeInBytes = true;
  std::string timeText;
  std::optional<ListingTime> time;

  void SetSize(std::string_view text);
  void SetTime(std::string_view text, const ListingTime& today);
  // Has a name, and it is not "." or "..".
  bool IsChild() const;
};

// Each line shows its own style. Lines of no known style, "." and ".." are left out.
std::vector<ListingEntry> ParseListing(std::string_view text, const ListingTime& today);

// The name without a VMS ";version".
std::string_view WithoutVersion(std::string_view name);

}  // namespace ftp
