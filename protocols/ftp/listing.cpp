/*
 * Turns the text of a directory listing into entries by trying the UNIX, DOS and VMS styles in
 * that order on each line, so one listing may mix them. Lines are cut into words that are views
 * into the line, and the UNIX and DOS parsers use the position of a word to reach the name behind
 * it. Entries copy what they keep, and hold sizes and times both as shown and as parsed values. A
 * line that no style accepts, such as a "total" line, yields nothing.
 */
#include "protocols/ftp/listing.h"

#include "protocols/ftp/words.h"

namespace ftp {
namespace {

using Kind = ListingEntry::Kind;
using Words = std::vector<std::string_view>;

constexpr std::size_t kPermissionsLength = 10;
constexpr std::uint64_t kVmsBlockSize = 512;
constexpr std::string_view kVmsDirectoryType = ".DIR";
constexpr std::string_view kLinkArrow = " -> ";

bool IsNumber(std::string_view word) { return !word.empty() && std::ranges::all_of(word, base::IsDigit); }

std::string_view After(std::string_view line, std::string_view word) {
  // The position comes from the pointers, so `word` has to be a view into `line` and not a copy.
  return line.substr(static_cast<std::size_t>(word.data() + word.size() - line.data()));
}

bool IsPermissions(std::string_view word) {
  // Only the first ten characters are checked, so a sign behind them, as in "-rw-r--r--+", does no
  // harm.
  return word.size() >= kPermissionsLength && std::string_view{"-dlbcpsD"}.find(word[0]) != word.npos &&
         word.substr(1, kPermissionsLength - 1).find_first_not_of("-rwxsStTlL") == word.npos;
}

// How many words from `first` on look like a date of ls, in whatever language; zero for none.
std::size_t UnixDateLength(const Words& words, std::size_t first) {
  const auto isClock = [](std::string_view word) { return base::IsDigit(word[0]) && word.find(':') != word.npos; };
  // Three characters leave room for punctuation, as in a day written "5.".
  const auto isDay = [](std::string_view word) { return word.size() <= 3 && base::IsDigit(word[0]); };
  const std::size_t left = words.size() - first;
  // Takes dates such as "1997-03-05 14:30". Here and below, at least one more word must follow, so
  // that there is a name.
  if (left > 2 && std::ranges::count(words[first], '-') == 2 && isClock(words[first + 1])) return 2;
  if (left <= 3) return 0;
  const std::string_view last = words[first + 2];
  if (!isClock(last) && !(last.size() == 4 && IsNumber(last))) return 0;
  const bool monthThenDay = !IsNumber(words[first]) && isDay(words[first + 1]);
  const bool dayThenMonth = isDay(words[first]) && !IsNumber(words[first + 1]);
  return monthThenDay || dayThenMonth ? 3 : 0;
}

// drwxr-xr-x   2 owner  group   4096 Mar  5 14:30 name
std::optional<ListingEntry> ParseUnix(std::string_view line, const Words& words, const ListingTime& today) {
  if (!IsPermissions(words[0])) return std::nullopt;
  for (std::size_t date = 2; date < words.size(); ++date) {
    // The number of columns before the date varies, so the date is searched for, with a word in
    // front that starts with a digit as the size. In the line above, "owner group 4096" behind the
    // 2 is no date, as "group" is no day; "Mar 5 14:30" behind 4096 is. The first match wins, so a
    // date within the name is not reached.
    const std::size_t length = base::IsDigit(words[date - 1][0]) ? UnixDateLength(words, date) : 0;
    if (length == 0) continue;
    ListingEntry entry;
    entry.attributes = words[0];
    entry.kind = words[0][0] == 'd' ? Kind::Directory : words[0][0] == 'l' ? Kind::Link : Kind::File;
    entry.SetSize(words[date - 1]);
    entry.SetTime(Spanning(words[date], words[date + length - 1]), today);
    // One blank sets the name off; any further ones belong to it.
    const std::string_view name = After(line, words[date + length - 1]).substr(1);
    entry.name = entry.kind == Kind::Link ? name.substr(0, name.find(kLinkArrow)) : name;
    return entry;
  }
  return std::nullopt;
}

// 03-05-97  02:30PM       <DIR>          name
std::optional<ListingEntry> ParseDos(std::string_view line, const Words& words, const ListingTime& today) {
  if (words.size() < 4 || !base::IsDigit(words[0][0]) || words[1].find(':') == words[1].npos) return std::nullopt;
  // A separate "PM" moves the size from word 2 to word 3, while "02:30PM" leaves it at 2. Four
  // words are enough for either index.
  const std::size_t size = base::EqualsIgnoringCase(words[2], "AM") || base::EqualsIgnoringCase(words[2], "PM") ? 3 : 2;
  const bool directory = base::EqualsIgnoringCase(words[size], "<DIR>");
  if (!directory && !base::IsDigit(words[size][0])) return std::nullopt;
  ListingEntry entry;
  entry.kind = directory ? Kind::Directory : Kind::File;
  if (!directory) entry.SetSize(words[size]);
  entry.SetTime(Spanning(words[0], words[size - 1]), today);
  entry.name = base::Trim(After(line, words[size]));
  return entry;
}

bool HasVersion(std::string_view name) { return WithoutVersion(name).size() != name.size(); }

// NAME.TXT;3   12/16   5-MAR-1997 14:30:00  [GROUP,OWNER]  (RWED,RWED,RE,)
std::optional<ListingEntry> ParseVms(const Words& words, const ListingTime& today) {
  if (!HasVersion(words[0])) return std::nullopt;
  ListingEntry entry;
  entry.name = words[0];
  const std::string_view plain = WithoutVersion(words[0]);
  if (base::ToUpper(plain).ends_with(kVmsDirectoryType)) {
    entry.kind = Kind::Directory;
    // A directory loses both ".DIR" and its version, so "SUB.DIR;1" is named "SUB".
    entry.name = plain.substr(0, plain.size() - kVmsDirectoryType.size());
  }
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word.starts_with('(')) {
      entry.attributes = word;
    } else if (base::IsDigit(word[0]) && word.find('-') != word.npos) {
      // A clock behind the date is taken along, and the increment keeps the loop from visiting it
      // again. A date without a clock stands alone.
      const bool clock = i + 1 < words.size() && base::IsDigit(words[i + 1][0]);
      // `word` was fetched before `i` moves, so the span still starts at the date.
      entry.SetTime(Spanning(word, words[clock ? ++i : i]), today);
    } else if (const auto blocks = base::ParseNumber<std::uint32_t>(word.substr(0, word.find('/'))); blocks && i == 1) {
      entry.sizeText = word;
      entry.size = *blocks * kVmsBlockSize;
      entry.sizeInBytes = false;
    }
  }
  return entry;
}

std::optional<ListingEntry> ParseLine(std::string_view line, const ListingTime& today) {
  const Words words = base::SplitWords(line);
  // The parsers look at the first word, and at the first character of words, without checking, so
  // an empty line has to stop here.
  if (words.empty() || line.find('\0') != line.npos) return std::nullopt;
  if (auto entry = ParseUnix(line, words, today)) return entry;
  if (auto entry = ParseDos(line, words, today)) return entry;
  return ParseVms(words, today);
}

// VMS gives a long name a line of its own, and indents the rest on the next one.
bool IsWrappedVmsEntry(std::string_view line, std::string_view next) {
  return line.find_first_of(kBlanks) == line.npos && HasVersion(line) && next.find_first_of(kBlanks) == 0;
}

}  // namespace

void ListingEntry::SetSize(std::string_view text) {
  sizeText = text;
  std::string digits{text};
  // "1,234,567" is parsed as 1234567, while `sizeText` keeps the commas.
  std::erase(digits, ',');
  size = base::ParseNumber<std::uint64_t>(digits);
}

void ListingEntry::SetTime(std::string_view text, const ListingTime& today) {
  timeText = text;
  time = ParseListingTime(text, today);
}

bool ListingEntry::IsChild() const { return !name.empty() && name != "." && name != ".."; }

std::string_view WithoutVersion(std::string_view name) {
  const auto semicolon = name.rfind(';');
  // Only digits behind the last semicolon make a version: "A;B;3" becomes "A;B", but "A;B" and
  // "A;" stay whole.
  return semicolon != name.npos && IsNumber(name.substr(semicolon + 1)) ? name.substr(0, semicolon) : name;
}

std::vector<ListingEntry> ParseListing(std::string_view text, const ListingTime& today) {
  std::vector<ListingEntry> entries;
  const auto lines = SplitLines(text);
  entries.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::optional<ListingEntry> entry;
    if (i + 1 < lines.size() && IsWrappedVmsEntry(lines[i], lines[i + 1])) {
      // The second line keeps its leading blank, which parts the name from the size. The joined
      // text lives only until ParseLine returns, which is enough because the entry owns its
      // strings.
      entry = ParseLine(std::string{lines[i]}.append(lines[i + 1]), today);
      ++i;
    } else {
      entry = ParseLine(lines[i], today);
    }
    if (entry && entry->IsChild()) entries.push_back(*std::move(entry));
  }
  return entries;
}

}  // namespace ftp
