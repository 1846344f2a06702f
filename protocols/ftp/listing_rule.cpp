/*
 * Learns from fields marked in sample lines where they stand, and reads further listings by those
 * places. Mark turns a marked stretch into a place counted in words or in columns, and Find
 * applies it to any line. Parse builds entries from the fields and needs at least a name for each.
 * ToText and FromText store and restore the same places, so their order of numbers has to agree.
 */
#include "protocols/ftp/listing_rule.h"

#include "protocols/ftp/words.h"

namespace ftp {
namespace {

constexpr std::string_view kDelimiters = "|;,";

std::string SeparatorsWith(unsigned delimiter) {
  return delimiter ? std::string(1, static_cast<char>(delimiter)) : std::string{kBlanks};
}

// `part` has to be a view into `line`, since the offset is the distance between their pointers.
unsigned OffsetIn(std::string_view line, std::string_view part) {
  return static_cast<unsigned>(part.data() - line.data());
}

unsigned DelimiterBeside(std::string_view line, std::string_view mark) {
  const std::string_view before = base::Trim(line.substr(0, OffsetIn(line, mark)));
  const std::string_view behind = base::Trim(line.substr(OffsetIn(line, mark) + mark.size()));
  // Blanks between the mark and the delimiter do not matter, and one side is enough, so the first
  // and last fields of a line are recognised too. If different delimiters stand on the two sides,
  // the order of kDelimiters decides.
  for (const char delimiter : kDelimiters) {
    if (before.ends_with(delimiter) || behind.starts_with(delimiter)) return static_cast<unsigned>(delimiter);
  }
  return 0;
}

bool WordCountsDiffer(std::span<const std::string> samples) {
  const auto count = [](const std::string& line) { return base::SplitWords(line).size(); };
  return std::ranges::any_of(samples, [&](const std::string& line) { return count(line) != count(samples[0]); });
}

bool IsGutter(std::span<const std::string> samples, std::size_t column) {
  // A line that ends before the column counts as blank there. So the search to the right in
  // PlaceByGutters stops at the end of the longest sample at the latest.
  return std::ranges::all_of(samples,
                             [&](const std::string& line) { return column >= line.size() || line[column] == ' '; });
}

}  // namespace

std::optional<ListingRule::Place> ListingRule::PlaceByWords(std::string_view line, std::string_view mark) {
  const unsigned delimiter = DelimiterBeside(line, mark);
  const auto words = base::SplitWords(line, SeparatorsWith(delimiter));
  // Compares positions, not text, so an equal word elsewhere in the line is not taken for the
  // mark. The mark must start and end with a word; half a word gives no place.
  const auto first = std::ranges::find_if(words, [&](auto word) { return base::Trim(word).data() == mark.data(); });
  const auto last = std::find_if(first, words.end(), [&](auto word) { return base::Trim(word).end() == mark.end(); });
  if (last == words.end()) return std::nullopt;
  return Place{Unit::Words, static_cast<unsigned>(first - words.begin()), static_cast<unsigned>(last - first + 1),
               static_cast<unsigned>(words.end() - last - 1), delimiter};
}

// Widens the mark to the columns that are blank in every sample.
std::optional<ListingRule::Place> ListingRule::PlaceByGutters(std::span<const std::string> samples,
                                                              std::string_view line, std::string_view mark) {
  // With the samples "12 a" and " 7 b" and the 7 marked, column 0 is filled in the first line and
  // column 2 is blank in both. The place becomes columns 0 and 1, wide enough for both numbers.
  unsigned start = OffsetIn(line, mark);
  auto end = static_cast<unsigned>(start + mark.size());
  while (start > 0 && !IsGutter(samples, start - 1)) --start;
  while (!IsGutter(samples, end)) ++end;
  // If widening drew in other text, the mark was only part of a field or the columns run together,
  // and the caller falls back on words or on the exact columns.
  if (base::Trim(line.substr(start, end - start)) != mark) return std::nullopt;
  const auto after = static_cast<unsigned>(base::Trim(line.substr(std::min<std::size_t>(end, line.size()))).size());
  return Place{Unit::Columns, start, end - start, after, 0};
}

// Counting words survives columns that shift from one listing to the next, so it comes first. Where
// the lines differ in their number of words, columns tell the fields apart better.
void ListingRule::Mark(ListingField field, std::span<const std::string> samples, std::size_t line, std::size_t start,
                       std::size_t length) {
  Place& place = places_[static_cast<std::size_t>(field)];
  // Clearing comes first, so a mark that is empty or out of range leaves the field unset instead
  // of keeping its old place.
  place = {};
  if (line >= samples.size() || start >= samples[line].size()) return;
  const std::string_view text = samples[line];
  const std::string_view mark = base::Trim(text.substr(start, length));
  if (mark.empty()) return;
  if (field == ListingField::DirectoryMarker) directoryMarker_ = mark;

  const auto byWords = PlaceByWords(text, mark);
  const bool preferColumns = !byWords || (byWords->delimiter == 0 && WordCountsDiffer(samples));
  const auto byGutters = preferColumns ? PlaceByGutters(samples, text, mark) : std::nullopt;
  // For columns it only matters whether this is zero: Find then reads to the end of the line, so
  // that a last field may be longer than in the sample.
  const auto after = static_cast<unsigned>(text.size() - OffsetIn(text, mark) - mark.size());
  const Place exactly{Unit::Columns, OffsetIn(text, mark), static_cast<unsigned>(mark.size()), after, 0};
  place = byGutters.value_or(byWords.value_or(exactly));
}

std::string_view ListingRule::Find(ListingField field, std::string_view line) const {
  const Place& place = PlaceOf(field);
  if (place.unit == Unit::Words) return FindWords(field, line);
  // The check against the length also keeps substr from throwing on a line that is too short.
  if (place.unit == Unit::None || place.first >= line.size()) return {};
  return base::Trim(line.substr(place.first, place.after == 0 ? line.npos : place.count));
}

// The name takes up any extra words, so the fields behind it are counted from the end of the line.
std::string_view ListingRule::FindWords(ListingField field, std::string_view line) const {
  const Place& place = PlaceOf(field);
  const Place& name = PlaceOf(ListingField::Name);
  const auto words = base::SplitWords(line, SeparatorsWith(place.delimiter));
  // A name needs just one word, however many it had in the sample. In all other fields the
  // sample's count is required.
  const std::size_t expected = std::size_t{place.first} + place.after + (field == ListingField::Name ? 1 : place.count);
  const bool behindName = name.unit == Unit::Words && place.first > name.first;
  const bool fromEnd = field == ListingField::Name || behindName;
  // The least number of words that keeps the indexes below in range; a shorter line has no such
  // field.
  const std::size_t needed = behindName ? std::size_t{place.count} + place.after
                             : fromEnd  ? expected
                                        : std::size_t{place.first} + place.count;
  if (words.size() < needed) return {};
  // If the sample was "name 4096 Mar", the size has one word behind it. In "my file 4096 Mar" the
  // end is 4 - 1 = 3 and the start 3 - 1 = 2, which is 4096 again; the name runs from word 0 to 4
  // - 2 = 2 and yields "my file".
  const std::size_t end = fromEnd ? words.size() - place.after : needed;
  const std::size_t first = behindName ? end - place.count : place.first;
  return base::Trim(Spanning(words[first], words[end - 1]));
}

std::vector<ListingEntry> ListingRule::Parse(std::string_view listing, const ListingTime& today) const {
  std::vector<ListingEntry> entries;
  for (const std::string_view line : SplitLines(listing)) {
    ListingEntry entry;
    entry.name = Find(ListingField::Name, line);
    if (!entry.IsChild() || line.find('\0') != line.npos) continue;
    const std::string_view marker = Find(ListingField::DirectoryMarker, line);
    // The marker has to match exactly, including its case. Without one, an entry stays a file.
    if (!marker.empty() && marker == directoryMarker_) entry.kind = ListingEntry::Kind::Directory;
    entry.SetSize(Find(ListingField::Size, line));
    // A rule does not know the unit of the size, so the number must not be taken for bytes.
    entry.sizeInBytes = false;
    entry.SetTime(Find(ListingField::Time, line), today);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string ListingRule::ToText() const {
  std::string text;
  for (const Place& place : places_) {
    for (const unsigned number :
         {static_cast<unsigned>(place.unit), place.first, place.count, place.after, place.delimiter})
      text += std::to_string(number) + ' ';
  }
  // The marker goes last and without an end sign, so it may contain blanks itself.
  return text + directoryMarker_;
}

std::optional<ListingRule> ListingRule::FromText(std::string_view text) {
  ListingRule rule;
  for (Place& place : rule.places_) {
    unsigned unit = 0;
    for (unsigned* target : {&unit, &place.first, &place.count, &place.after, &place.delimiter}) {
      const auto blank = text.find(' ');
      // Sixteen bits are plenty for a place and keep the sums of its numbers, as in FindWords,
      // from overflowing.
      const auto number = base::ParseNumber<std::uint16_t>(text.substr(0, blank));
      if (!number || blank == text.npos) return std::nullopt;
      *target = *number;
      text.remove_prefix(blank + 1);
    }
    place.unit = Unit{unit};
    // The number was converted to a Unit unchecked, so unknown values are refused here. A count of
    // zero is refused as well, because FindWords would then have no last word to read.
    if (place.unit > Unit::Words || (place.unit != Unit::None && place.count == 0)) return std::nullopt;
  }
  // Whatever is left after the numbers is the marker, blanks included.
  rule.directoryMarker_ = text;
  if (!rule.Usable()) return std::nullopt;
  return rule;
}

}  // namespace ftp
