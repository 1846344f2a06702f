/*
 * Checks how font names are read, written, completed and matched, mostly by comparing results with
 * literal names. Name() supplies the surrounding fields, so that a case spells out just the six
 * from pixel size to average width. Parsed values feed the writing and completion tests, which
 * turn them back into names for comparison. The pattern tests depend on the state inside
 * FontPattern: a new object starts a new lookup, while a reused one carries over what it captured.
 */
#include <gtest/gtest.h>

#include "xserver/fonts/names/completion.h"
#include "xserver/fonts/names/font_name.h"
#include "xserver/fonts/names/pattern.h"

namespace xserver {
namespace {

// A name around "pixels-points-x-y-spacing-width".
std::string Name(std::string_view sizes) { return "-a-b-medium-r-normal--" + std::string(sizes) + "-iso8859-1"; }

const XlfdContext kAt75Dpi{FontResolution{}};

TEST(Xlfd, ReadsSizesMatricesAndRanges) {
  const auto plain = ParseXlfdName(Name("13-*-75-*-c-~60"));
  // A "*" as resolution reads as -1, but as a size it sets the wildcard flag; "~60" stands for
  // -60.
  EXPECT_EQ(
      std::tuple(plain->pixelSize, plain->point.wildcard, plain->xResolution, plain->yResolution, plain->averageWidth),
      std::tuple(13, true, 75, -1, -60));
  // Elements keep three significant digits, so 12.345 becomes 12.3. A leading plus and an exponent
  // are accepted.
  EXPECT_EQ(ParseXlfdName(Name("[12.345 0 ~2.5e0 +12]-0-0-0-p-0"))->pixel.matrix, (SizeMatrix{12.3, 0, -2.5, 12}));
  // In turn: text behind a number, three matrix elements, an infinite element, a field too few,
  // and a number too large for an int.
  for (const char* sizes :
       {"1x-0-0-0-p-0", "[1 2 3]-0-0-0-p-0", "[1 0 0 inf]-0-0-0-p-0", "0-0-0-0-p", "99999999999-0-0-0-p-0"}) {
    EXPECT_FALSE(ParseXlfdName(Name(sizes))) << sizes;
  }
  // 010 is octal 8 and 0x100 is 256; 65_69 and 70_90 touch, so they merge into 65 to 90.
  EXPECT_EQ(ParseCharRanges(Name("0-0-0-0-p-0") + "[0x100 70_90 65_69 010]"),
            (std::vector<CharRange>{{8, 8}, {65, 90}, {256, 256}}));
  // 70000 exceeds 65535, and one bad code empties the whole list.
  EXPECT_TRUE(ParseCharRanges(Name("0-0-0-0-p-0") + "[65_70000]").empty());
  EXPECT_EQ(LowerFontName("A\xC0\xD7\xDE\xDF"), "a\xE0\xD7\xFE\xDF");
}

TEST(Xlfd, WritesOnlyTheValuesThatAreSupplied) {
  const std::string request = Name("[1.5 0 ~1 2]-*-100-*-p-*") + "[65_90]";
  auto values = *ParseXlfdName(request);
  values.ranges = ParseCharRanges(request);
  // The request's wildcards leave 120, 75 and 60 standing. Its spacing "p" is not carried over
  // either, so "c" stays.
  EXPECT_EQ(XlfdWithValues(Name("13-120-75-75-c-60"), values, RangeList::Append),
            Name("[1.5 0 ~1 2]-120-100-75-c-60") + "[65_90]");
  EXPECT_EQ(XlfdWithValues(Name("13-120-75-75-c-60"), values, RangeList::Omit), Name("[1.5 0 ~1 2]-120-100-75-c-60"));
  EXPECT_EQ(XlfdZeroForm(request), Name("0-0-*-*-p-0"));
}

TEST(Xlfd, CompletesWhatANameLeavesOpen) {
  // At 75 dpi, 26 pixels are 26 * 72.27 / 75 = 25.05 points, written as 251 tenths. With 14 pixels
  // and 10 points given, the resolution follows instead: 14 * 72.27 / 10 = 101. A null second
  // entry means that the sizes contradict each other: 12 points at 75 dpi are about 12.5 pixels,
  // not 20.
  const std::pair<const char*, const char*> kCases[] = {
      {"0-0-0-0-p-0", "13-120-75-75-p-0"},  {"*-240-100-100-p-0", "33-240-100-100-p-0"},
      {"26-*-*-*-p-0", "26-251-75-75-p-0"}, {"14-100-*-*-p-0", "14-100-101-101-p-0"},
      {"20-120-75-75-p-0", nullptr},        {"[10 0 2 10]-*-*-*-p-0", "[10 0 2 10]-[9.64 0 1.93 9.64]-75-75-p-0"},
  };
  for (const auto& [given, completed] : kCases) {
    auto values = *ParseXlfdName(Name(given));
    ASSERT_EQ(FontFileCompleteXLFD(values, {}, kAt75Dpi), completed != nullptr) << given;
    if (completed) {
      EXPECT_EQ(XlfdWithValues(Name("0-0-0-0-p-0"), values, RangeList::Omit), Name(completed));
    }
  }
  // 12.5 points come out as 12 whole points, that is 120 tenths.
  auto halfPoint = *ParseXlfdName(Name("0-125-75-75-p-0"));
  FontFileCompleteXLFD(halfPoint, {}, kAt75Dpi);
  EXPECT_EQ(halfPoint.pointSize, 120);
}

TEST(Xlfd, OnlyASizeFreeAliasPassesSizesOn) {
  const auto request = *ParseXlfdName(Name("20-*-*-*-p-*"));
  const std::string alias = "-x-y-medium-r-normal--0-0-0-0-p-0-iso8859-1";
  EXPECT_EQ(TransferValuesToAlias(alias, Name("0-0-75-75-p-0"), request, kAt75Dpi), Name("20-0-75-75-p-0"));
  // The requested 20 pixels scale the target's matrix. The slant in points is 9.65, half of the
  // rounded 19.3, where converting 10 pixels directly would give 9.64.
  EXPECT_EQ(TransferValuesToAlias(alias, Name("[1 0 .5 1]-0-0-0-p-0"), request, kAt75Dpi),
            Name("[20 0 10 20]-[19.3 0 9.65 19.3]-75-75-p-0"));
  // An alias that is no 14-field name leaves the target as it was.
  EXPECT_EQ(TransferValuesToAlias("short", Name("0-0-75-75-p-0"), request, kAt75Dpi), Name("0-0-75-75-p-0"));
}

TEST(Xlfd, FieldValuesHoldNoSeparatorWildcardOrControl) {
  // The last two are a Latin-1 and a Shift-JIS face.
  for (const char* value : {"ms sans serif", "Tahoma", "b&h", "caf\xE9", "\x82\x6C\x82\x72 \x96\xBE\x92\xA9"}) {
    EXPECT_TRUE(IsXlfdFieldValue(value)) << value;
  }
  for (const char* value : {"", "\x9B???", "a?b", "a*b", "a-b", "a,b", "a\"b", "tab\tface", "\x7F"}) {
    EXPECT_FALSE(IsXlfdFieldValue(value)) << value;
  }
}

TEST(FontPattern, Matches) {
  // The size cases turn on capture: "12" may fill in a "0", but not in a name where a "*" also
  // passes over a real 75. The last case would backtrack exponentially without the limit on
  // attempts.
  const struct {
    std::string pattern;
    std::string name;
    bool matches;
  } kCases[] = {
      {"fi?e*", "fixed", true},
      {"*?x**d", "fixed", true},
      {"*e", "fixed", false},
      {"*-b-*-13-*", Name("13-120-75-75-c-60"), true},
      {"-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*", Name("13-120-75-75-c-60"), false},
      {Name("12-120-75-75-m-70"), Name("0-0-0-0-m-0"), true},
      {Name("12-120-75-75-m-70"), Name("0-0-100-100-m-0"), false},
      {Name("12-*-*-*-m-*"), Name("0-0-0-0-m-0"), true},
      {Name("12-*-*-*-m-*"), Name("0-0-75-75-m-0"), false},
      {Name("*-*-*-*-m-70"), Name("0-0-75-75-m-0"), false},
      {Name("12-120-75-75-m-70"), "-a-*-medium-r-normal--12-120-75-75-m-70-iso8859-1", true},
      {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a'), false},
  };
  // FontFileMatchName builds a new FontPattern per call, so no case influences the next.
  for (const auto& [pattern, name, matches] : kCases)
    EXPECT_EQ(FontFileMatchName(name, pattern), matches) << pattern << ' ' << name;
}

// A size filled in for one name of a lookup forbids passing over a real size in the names after it.
TEST(FontPattern, OneLookupKeepsWhatItCaptured) {
  // These strings must outlive the patterns, since FontPattern keeps only a view of its text.
  const std::string text = Name("12-*-*-*-m-*");
  const std::string zero = Name("0-0-0-0-m-0");
  const std::string sized = Name("12-120-75-75-m-70");
  EXPECT_TRUE(FontPattern(text).Matches(sized, FontFileCountDashes(sized)));
  const FontPattern lookup(text);
  EXPECT_TRUE(lookup.Matches(zero, FontFileCountDashes(zero)));
  EXPECT_FALSE(lookup.Matches(sized, FontFileCountDashes(sized)));
}

TEST(FontPattern, UnitsAreCorrected) {
  // 12 tenths of a point at 75 dpi are about 1.2 pixels, far below half of the 12 given, so a zero
  // is appended; a width of 7 lies within 1 to 19 and becomes 70.
  EXPECT_EQ(CorrectListingPattern(Name("12-12-75-75-m-7")), Name("12-120-75-75-m-70"));
  // Unchanged because, in turn, the width is a wildcard, 20 is above the limit for pixels, and no
  // pixel size is given to compare with.
  for (const char* sizes : {"12-120-*-*-m-*", "12-120-75-75-m-20", "*-12-75-75-m-7"}) {
    EXPECT_EQ(CorrectListingPattern(Name(sizes)), Name(sizes));
  }
  EXPECT_EQ(CorrectListingPattern("*" + Name("12-12-75-75-m-7")), "*" + Name("12-120-75-75-m-70"));
  EXPECT_EQ(CorrectListingPattern("x" + Name("12-12-75-75-m-7")), "x" + Name("12-12-75-75-m-7"));
}

}  // namespace
}  // namespace xserver
