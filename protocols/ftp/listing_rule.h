// A rule for reading listings of an unknown style, learnt from fields that the user marks in one
// sample line each.
#pragma once

#include <array>
#include <span>

#include "protocols/ftp/listing.h"

namespace ftp {

// A line is a directory when its marker field reads as it did in the marked line.
enum class ListingField { Name, Size, Time, DirectoryMarker };
inline constexpr std::size_t kListingFieldCount = 4;

class ListingRule {
 public:
  // Defines the field by a selection in `samples[line]`. An empty selection undefines it.
  void Mark(ListingField field, std::span<const std::string> samples, std::size_t line, std::size_t start,
            std::size_t length);
  // The field's text inside any line; empty when the line has none.
  std::string_view Find(ListingField field, std::string_view line) const;
  bool Usable() const { return PlaceOf(ListingField::Name).unit != Unit::None; }

  std::vector<ListingEntry> Parse(std::string_view listing, const ListingTime& today) const;

  // One line of text, for storing.
  std::string ToText() const;
  static std::optional<ListingRule> FromText(std::string_view text);

 private:
  enum class Unit : unsigned { None, Columns, Words };

  struct Place {
    Unit unit = Unit::None;
    unsigned first = 0;
    unsigned count = 0;
    unsigned after = 0;      // what followed the field in the marked line
    unsigned delimiter = 0;  // the character that separates words besides blanks, if any
  };

  static std::optional<Place> PlaceByWords(std::string_view line, std::string_view mark);
  static std::optional<Place> PlaceByGutters(std::span<const std::string> samples, std::string_view line,
                                             std::string_view mark);
  std::string_view FindWords(ListingField field, std::string_view line) const;
  const Place& PlaceOf(ListingField field) const { return places_[static_cast<std::size_t>(field)]; }

  std::array<Place, kListingFieldCount> places_;
  std::string directoryMarker_;
};

}  // namespace ftp
