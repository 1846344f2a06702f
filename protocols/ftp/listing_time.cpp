/*
 * Turns the date text of a listing into a ListingTime, or into nothing when it does not fit. The
 * first colon decides the path: the text around it is read as a clock, and what comes before that
 * as a date of two or three words. Without a colon the clock stays at 0:00. The helpers report a
 * bad word as kInvalid, which the later checks turn into failure.
 */
#include "protocols/ftp/listing_time.h"

#include <chrono>

#include "protocols/ftp/words.h"

namespace ftp {
namespace {

constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kEarliestYear = 1601;  // of a Windows file time
constexpr int kLatestYear = 9999;
constexpr int kCenturyPivot = 70;
constexpr int kNoon = 12;
constexpr int kInvalid = -1;

int NumberOf(std::string_view word) {
  const auto number = base::ParseNumber<std::uint16_t>(word);
  return number ? *number : kInvalid;
}

int MonthOf(std::string_view word) {
  const auto month =
      std::ranges::find_if(kMonths, [&](std::string_view name) { return base::EqualsIgnoringCase(name, word); });
  return month == std::end(kMonths) ? kInvalid : static_cast<int>(month - kMonths) + 1;
}

int YearOf(std::string_view word) {
  const int year = NumberOf(word);
  if (year == kInvalid || word.size() > 2) return year;
  // 97 becomes 1997, 05 becomes 2005, and the pivot 70 itself becomes 1970.
  return year + (year < kCenturyPivot ? 2000 : 1900);
}

bool ReadClock(std::string_view text, ListingTime& time) {
  const std::string_view suffix = text.substr(text.size() - std::min<std::size_t>(text.size(), 2));
  const bool afternoon = base::EqualsIgnoringCase(suffix, "PM");
  const bool twelveHours = afternoon || base::EqualsIgnoringCase(suffix, "AM");
  if (twelveHours) text.remove_suffix(suffix.size());
  // Splitting at blanks too lets "02:30 PM" through. Seconds, the third part, are ignored.
  const auto parts = base::SplitWords(text, ": ");
  if (parts.size() < 2) return false;
  time.hour = NumberOf(parts[0]);
  time.minute = NumberOf(parts[1]);
  if (time.hour == kInvalid || time.minute == kInvalid) return false;
  // Hour 12 wraps to 0 first: 12:30AM is 0:30, 12:30PM stays 12:30 and 02:30PM is 14:30.
  if (twelveHours) time.hour = time.hour % kNoon + (afternoon ? kNoon : 0);
  return time.hour < 24 && time.minute < 60;
}

// The server's clock and zone may be a day ahead of ours.
int RecentYear(const ListingTime& time, const ListingTime& today) {
  using namespace std::chrono;
  const year_month_day tomorrow{sys_days{year{today.year} / today.month / today.day} + days{1}};
  // If today is 2001-03-10, Mar 11 falls in 2001 but Mar 12 in 2000.
  const bool ahead = month(time.month) / time.day > tomorrow.month() / tomorrow.day();
  return static_cast<int>(tomorrow.year()) - (ahead ? 1 : 0);
}

bool ReadDate(const std::vector<std::string_view>& words, const ListingTime& today, ListingTime& time) {
  if (words.size() != 2 && words.size() != 3) return false;
  const bool yearFirst = words.size() == 3 && words[0].size() == 4;
  const std::string_view first = words[yearFirst ? 1 : 0];
  const std::string_view second = words[yearFirst ? 2 : 1];
  // A month name in second place means "5-MAR-1997"; otherwise the month comes first, so 03-05-97
  // is March 5.
  const bool dayFirst = MonthOf(second) != kInvalid;
  const std::string_view month = dayFirst ? second : first;
  time.month = base::IsDigit(month.front()) ? NumberOf(month) : MonthOf(month);
  time.day = NumberOf(dayFirst ? first : second);
  // Must come before RecentYear, which builds calendar values from both numbers.
  if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31) return false;
  time.year = words.size() == 2 ? RecentYear(time, today) : YearOf(words[yearFirst ? 0 : 2]);
  if (time.year < kEarliestYear || time.year > kLatestYear) return false;
  // Catches days up to 31 that the month lacks, such as February 30.
  return (std::chrono::year{time.year} / time.month / time.day).ok();
}

}  // namespace

std::optional<ListingTime> ParseListingTime(std::string_view text, const ListingTime& today) {
  ListingTime time;
  if (const auto colon = text.find(':'); colon != text.npos) {
    const auto blank = text.find_last_of(kBlanks, colon);
    if (blank == text.npos || !ReadClock(text.substr(blank + 1), time)) return std::nullopt;
    text = text.substr(0, blank);
  }
  if (!ReadDate(base::SplitWords(text, " \t-/,"), today, time)) return std::nullopt;
  return time;
}

}  // namespace ftp
