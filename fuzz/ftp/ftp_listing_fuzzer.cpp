// Listings, read by the built-in styles, by a learnt rule and by a stored one.
#include "base/byte_reader.h"
#include "protocols/ftp/listing_rule.h"
#include "protocols/ftp/words.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr ftp::ListingTime kToday{2001, 12, 31};
  base::ByteReader in{{data, size}};
  // The input's head gives two bytes for each listing field; the rest is the text, which also
  // serves as the learnt rule's samples.
  base::ByteReader marks = in.Slice(2 * ftp::kListingFieldCount);
  const std::string_view text = base::AsText(in.Rest());
  ftp::ParseListing(text, kToday);

  const auto lines = ftp::SplitLines(text);
  const std::vector<std::string> samples{lines.begin(), lines.end()};
  ftp::ListingRule rule;
  for (int field = 0; !marks.AtEnd(); ++field) {
    // Read in a statement of its own, because the order in which call arguments are evaluated is
    // not fixed.
    const size_t start = marks.U8();
    rule.Mark(ftp::ListingField{field}, samples, 0, start, marks.U8());
  }
  rule.Parse(text, kToday);
  // The same text is tried as a stored rule and, if accepted, parses itself.
  if (const auto stored = ftp::ListingRule::FromText(text)) stored->Parse(text, kToday);
  return 0;
}
