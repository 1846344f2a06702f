// The dates and times of directory listings.
#pragma once

#include <optional>
#include <string_view>

namespace ftp {

// As the server shows it: no time zone is known.
struct ListingTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;

  auto operator<=>(const ListingTime&) const = default;
};

// Reads "Mar 5 14:30", "Mar 5 1997", "5-MAR-1997 14:30:00", "03-05-97 02:30PM" and "1997-03-05 14:30".
// A date without a year lies in the twelve months that end just after `today`.
std::optional<ListingTime> ParseListingTime(std::string_view text, const ListingTime& today);

}  // namespace ftp
