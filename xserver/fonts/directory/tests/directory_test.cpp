/*
 * Checks the reading of fonts.dir and fonts.ali, the lookups in sorted and unsorted tables, the
 * listing of scaled names and the compiled form of a directory. Most directory tests write an
 * index text, parse it into a FontDirectory, sort that and then ask its tables for names. The
 * compiled form is checked by a round trip, by damaged input and with bytes put together by hand.
 * ParseFontsDir returns its fault, so a false result means that the text was read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/text.h"
#include "xserver/fonts/directory/compiled_directory.h"
#include "xserver/fonts/directory/index_files.h"
#include "xserver/fonts/directory/scaled_names.h"

namespace xserver {
namespace {

const XlfdContext kContext{FontResolution{}};

// The six size fields are pixel size, point size in tenths, the two resolutions, spacing, and
// average width in tenths of a pixel.
std::string Name(std::string_view sizes) { return "-a-b-medium-r-normal--" + std::string(sizes) + "-iso8859-1"; }

FontDirectory SampleDirectory() {
  FontDirectory directory("c:/fonts");
  // The lines mix both kinds of line end, leading blanks, a tab, an upper-case field and a name
  // with blanks inside and at its end.
  const std::string text = "3\r\nbig.pcf.Z " + Name("25-240-75-75-m-150") + "\r\n  courR12.pcf\t" +
                           Name("12-120-75-75-M-70") + "\nodd.bdf Two Words ";
  EXPECT_FALSE(ParseFontsDir(text, directory, kContext));
  directory.AddFileNameAliases();
  directory.Sort();
  return directory;
}

TEST(FontsDir, MakesBitmapsFamiliesAndFileNameAliases) {
  const FontDirectory directory = SampleDirectory();
  // Three fonts give six names, since each file name up to its first dot became an alias:
  // big.pcf.Z is known as big.
  EXPECT_EQ(
      directory.nonScalable.FindNames("*", 100),
      (FontNameList{Name("12-120-75-75-m-70"), Name("25-240-75-75-m-150"), "big", "courr12", "odd", "two words "}));
  EXPECT_EQ(directory.nonScalable.FindName("courr12")->resolved, Name("12-120-75-75-m-70"));
  EXPECT_EQ(directory.nonScalable.FindNames("-a-*", 1).size(), 1);

  // No font has 17 pixels; the name is found because its numbers match the zeros of the family.
  const FontEntry* family = directory.scalable.FindName(Name("17-170-75-75-m-100"));
  ASSERT_TRUE(family);
  EXPECT_EQ(family->name, Name("0-0-75-75-m-0"));
  EXPECT_EQ(family->fileName, "courR12.pcf");
  // Only the point size is asked for. At 75 dots per inch, 240 tenths of a point are 240 * 75 /
  // 722.7 = 24.9 pixels, which rounds to the 25 of big.pcf.Z.
  auto wanted = *ParseXlfdName(Name("0-240-0-0-m-0"));
  FontFileCompleteXLFD(wanted, family->defaults, kContext);
  EXPECT_EQ(family->FindScaledInstance(wanted, InstanceSearch::Exact)->bitmap->fileName, "big.pcf.Z");
}

// A pattern's sizes are corrected into tenths of points and pixels, unless it names a font exactly as it is.
TEST(FontsDir, AnExactNameOfAFontIsNotCorrected) {
  FontDirectory directory("c:/fonts");
  const std::string text = "2\r\nthin.pcf " + Name("12-12-75-75-c-7") + "\r\nwide.pcf " + Name("12-120-75-75-c-70");
  EXPECT_FALSE(ParseFontsDir(text, directory, kContext));
  directory.Sort();
  EXPECT_EQ(directory.nonScalable.FindNames(Name("12-12-75-75-c-7"), 10), FontNameList{Name("12-12-75-75-c-7")});
  // With a wildcard the pattern is no exact name, so point size 12 is taken as 120 and width 7 as
  // 70, which finds the other font.
  EXPECT_EQ(directory.nonScalable.FindNames("-a-*-medium-r-normal--12-12-75-75-c-7-iso8859-1", 10),
            FontNameList{Name("12-120-75-75-c-70")});
}

// Reading a directory, listing every name and looking each one up cost a few comparisons a font, however many the
// directory holds, also when most names begin alike.
TEST(FontsDir, ComparisonsGrowWithTheFonts) {
  constexpr size_t kSizes = 50;
  for (const size_t count : {1000, 8000}) {
    std::string text = std::to_string(count) + '\n';
    for (size_t i = 0; i < count; ++i) {
      // For 1000 fonts this makes 20 character sets with the sizes 1 to 50 each, and the sizes of
      // one set share a family.
      text +=
          base::Format("f%zu.pcf -a-b-medium-r-normal--%zu-0-75-75-c-60-iso8859-%zu\n", i, i % kSizes + 1, i / kSizes);
    }
    // The counter is not reset here, so each step takes the difference from a reading just before
    // it.
    size_t before = FontPattern::ComparisonCount();
    FontDirectory directory("d");
    ASSERT_FALSE(ParseFontsDir(text, directory, kContext));
    directory.AddFileNameAliases();
    directory.Sort();
    EXPECT_LE(FontPattern::ComparisonCount() - before, count) << count << " fonts read";
    EXPECT_EQ(directory.scalable.Size(), count / kSizes);

    before = FontPattern::ComparisonCount();
    FontNameList names;
    directory.nonScalable.AppendNames("*", 2 * count, names);
    EXPECT_EQ(names.size(), 2 * count);
    EXPECT_TRUE(std::ranges::is_sorted(names));
    EXPECT_LE(FontPattern::ComparisonCount() - before, 2 * count) << count << " fonts listed";

    before = FontPattern::ComparisonCount();
    for (const std::string& name : names) EXPECT_EQ(directory.nonScalable.FindName(name)->name, name);
    EXPECT_LE(FontPattern::ComparisonCount() - before, 2 * count) << count << " fonts looked up";
  }
}

// A bitmap joins the family of its own resolution, or else one that leaves the resolution open.
TEST(FontsDir, BitmapsJoinTheFirstFamilyTheyMatch) {
  FontDirectory directory("d");
  const std::string text = "4\nopen.pcf " + Name("0-0-0-0-m-0") + "\nat75.pcf " + Name("0-0-75-75-m-0") + "\nb75.pcf " +
                           Name("12-120-75-75-m-70") + "\nb100.pcf " + Name("12-120-100-100-m-70") + '\n';
  ASSERT_FALSE(ParseFontsDir(text, directory, kContext));
  directory.Sort();
  EXPECT_EQ(directory.scalable.Size(), 2);
  const FontEntry* open = directory.scalable.FindName(Name("0-0-0-0-m-0"));
  ASSERT_TRUE(open);
  // Both bitmaps are expected in the open family, b75.pcf too, although at75.pcf has the same
  // resolution.
  ASSERT_EQ(open->scaled.size(), 2);
  EXPECT_EQ(open->scaled[0].bitmap->fileName, "b75.pcf");
  EXPECT_EQ(open->scaled[1].bitmap->fileName, "b100.pcf");

  // The numbers of a name match the zeros of another, which sorts first.
  FontDirectory bitmaps("d");
  ASSERT_FALSE(ParseFontsDir("2\nexact.pcf " + Name("12-120-75-75-m-70") + "\nopen.pcf " + Name("12-120-0-0-m-70"),
                             bitmaps, kContext));
  bitmaps.Sort();
  EXPECT_EQ(bitmaps.nonScalable.FindName(Name("12-120-75-75-m-70"))->fileName, "open.pcf");
  EXPECT_EQ(bitmaps.nonScalable.FindName(Name("12-120-0-0-m-70"))->fileName, "open.pcf");
  // A number with a leading zero matches neither the 75 nor the 0. In the next line the width 7 is
  // not corrected to 70 either, as FindName takes the digits as they stand.
  EXPECT_FALSE(bitmaps.nonScalable.FindName(Name("12-120-075-75-m-70")));
  EXPECT_FALSE(bitmaps.nonScalable.FindName(Name("12-120-75-75-m-7")));
}

// A lookup finds the entry that holding its pattern against every entry in table order would find first.
TEST(FontsDir, LookupsAgreeWithThePatternMatcher) {
  std::mt19937 random(7);
  const auto field = [&] {
    // The zero makes open fields and the star makes names that are patterns themselves, two cases
    // in which a lookup by equal text alone would miss a match.
    constexpr const char* kFields[] = {"0", "7", "12", "75", "100", "05", "*"};
    return std::string(kFields[random() % std::size(kFields)]);
  };
  const auto name = [&] {
    return "-a-b" + std::to_string(random() % 2) + "-medium-r-normal--" + field() + '-' + field() + '-' + field() +
           '-' + field() + "-c-" + field() + "-iso8859-1";
  };
  for (int round = 0; round < 100; ++round) {
    const size_t count = 1 + random() % 40;
    std::string text = std::to_string(count) + '\n';
    for (size_t i = 0; i < count; ++i) text += base::Format("f%zu.pcf ", i) + name() + '\n';
    FontDirectory directory("d");
    ASSERT_FALSE(ParseFontsDir(text, directory, kContext));
    // The unsorted state has to come first, because the same directory is then sorted and asked
    // again.
    for (const bool sorted : {false, true}) {
      if (sorted) directory.Sort();
      for (const FontTable* table : {&directory.nonScalable, &directory.scalable}) {
        std::vector<const FontEntry*> order;
        for (const auto& entry : table->All()) order.push_back(entry.get());
        // Before sorting, the entry added first must win, so the expected order goes by serial
        // number.
        if (!sorted) std::ranges::sort(order, {}, &FontEntry::serial);
        for (int i = 0; i < 20; ++i) {
          // Odd turns ask for a random name, which may match nothing; even turns take the name of
          // an entry, if there is one.
          const std::string wanted = i % 2 || order.empty() ? name() : order[random() % order.size()]->name;
          // One lookup is one pattern: what it filled in for one name counts for the names after it.
          const FontPattern lookup(wanted);
          const auto first = std::ranges::find_if(order, [&](const FontEntry* entry) {
            return lookup.Matches(entry->name, FontFileCountDashes(entry->name));
          });
          ASSERT_EQ(table->FindName(wanted), first == order.end() ? nullptr : *first) << wanted << " sorted " << sorted;
        }
      }
    }
  }
}

TEST(FontsDir, OneBadLineIsNamed) {
  using Kind = FontsDirFault::Kind;
  // The count on the first line need not be a number. In the second case the empty third line is
  // the fault, although a good line follows it; in the last the suffix is refused because its case
  // counts.
  const std::tuple<const char*, Kind, int> kCases[] = {{"", Kind::NoFirstLine, 1},
                                                       {"x\na.pcf a\n\nb.pcf b\n", Kind::BadSyntax, 3},
                                                       {"1\na.pcf \n", Kind::BadSyntax, 2},
                                                       {"1\na.PCF a\n", Kind::NoRenderer, 2}};
  for (const auto& [text, kind, line] : kCases) {
    FontDirectory directory("d");
    const auto fault = ParseFontsDir(text, directory, kContext);
    ASSERT_TRUE(fault) << text;
    EXPECT_EQ(std::pair(fault->kind, fault->line), std::pair(kind, line)) << text;
  }
}

TEST(FontsAlias, ReadsQuotesCommentsAndTheKeyword) {
  const AliasFile file =
      ParseFontsAlias("! a \"b\r\n\r\nA\"b c\"d x\\ y  p q # r\r\nFILE_NAMES_ALIASES\r\nlone\r\nlate pair");
  ASSERT_EQ(file.aliases.size(), 2);
  EXPECT_EQ(file.aliases[0].name + '>' + file.aliases[0].resolved, "ab cd>x y");
  EXPECT_TRUE(file.fileNamesAliases);
  EXPECT_EQ(file.badLine, 5);
  EXPECT_EQ(ParseFontsAlias("a " + std::string(2000, 'b')).badLine, 1);
}

TEST(FontsAlias, AppendedNamesReadBack) {
  EXPECT_EQ(AppendToFontsAlias("a b", "two words", "x"), "a b\n\"two words\" x\n");
  const AliasFile file = ParseFontsAlias(AppendToFontsAlias("", "q\"uo te", "back\\"));
  EXPECT_EQ(file.aliases.at(0).name + '>' + file.aliases.at(0).resolved, "q\"uo te>back\\");
  EXPECT_EQ(AppendToFontsDir("1\r\nold.fon   x", 2, "fnt00002.fon", "Name"), "2\nold.fon   x\nfnt00002.fon   name\n");
  for (const char* name : {"", "a\nb", "a\x1A", "!comment"}) EXPECT_FALSE(IsStorableFontName(name));
}

TEST(ScaledNames, EchoTheRequestedSize) {
  const FontDirectory directory = SampleDirectory();
  // 20 pixels at 75 dots per inch are 20 * 722.7 / 75 = 192.7 tenths of a point, so that wildcard
  // becomes 193, while the width stays 0.
  EXPECT_EQ(ListWithScaledNames(directory, Name("20-*-*-*-*-*"), 10, kContext), FontNameList{Name("20-193-75-75-m-0")});
  EXPECT_EQ(ListWithScaledNames(directory, "-a-b-*", 10, kContext).back(), Name("0-0-75-75-m-0"));
  EXPECT_EQ(ListWithScaledNames(directory, Name("*-*-*-*-*-*"), 3, kContext).size(), 3);
}

TEST(CompiledDirectory, KeepsItsLayoutAndReadsBack) {
  FontDirectory directory = SampleDirectory();
  directory.aliasTime = 77;
  const base::ByteVector bytes = CompileFontDirectory(directory);
  base::ByteReader in(bytes);
  // The second word is the bytes 2, 4, 4 and 8 read with the lowest first, and the fourth is the
  // alias time set above.
  for (const uint32_t word : {6, 0x08040402, 0, 77, 6, 103, 1}) EXPECT_EQ(in.U32(), word);
  EXPECT_EQ(in.U16(), Name("12-120-75-75-m-70").size());
  // The name holds 14 dashes, and their number is stored after its length.
  EXPECT_EQ(in.U16(), 14);

  const auto copy = ParseCompiledFontDirectory(bytes, "c:/fonts");
  ASSERT_TRUE(copy);
  // The announced count is set by hand; after that the copy must compile to the same bytes.
  copy->announcedCount = directory.announcedCount;
  EXPECT_EQ(CompileFontDirectory(*copy), bytes);

  for (size_t size = 0; size < bytes.size(); ++size)
    EXPECT_FALSE(ParseCompiledFontDirectory(base::ByteSpan(bytes).first(size), "d"));
  for (const size_t position : {size_t{0}, size_t{7}, bytes.size() - 4}) {
    base::ByteVector changed = bytes;
    changed[position] = 2;
    EXPECT_FALSE(ParseCompiledFontDirectory(changed, "d")) << position;
  }
}

// A file name whose suffix no renderer serves reads back with no renderer; an entry of a type that has no fields
// beyond its name is read without them, and the entries after it are still found.
TEST(CompiledDirectory, ReadsEntriesWithoutRendererOrFields) {
  base::ByteWriter out;
  out.I32(6).U8(2).U8(4).U8(4).U8(8).I32(1).I32(2);
  out.I32(3).I32(3).I32(1);
  out.U16(1).U16(0).CString("a").I32(2).I32(1).I32(5).CString("a.xyz");
  // No enumerator has the value 1, so just the name, the type and one more word are read. The
  // reader must stop exactly there to find c.
  out.U16(1).U16(0).CString("b").I32(1).I32(0);
  out.U16(1).U16(0).CString("c").I32(2).I32(1).I32(5).CString("c.pcf");
  out.I32(0).I32(0).I32(0);
  const auto directory = ParseCompiledFontDirectory(out.Take(), "c:/fonts");
  ASSERT_TRUE(directory);
  const FontTable::Entries entries = directory->nonScalable.All();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0]->fileName, "a.xyz");
  EXPECT_FALSE(entries[0]->renderer);
  EXPECT_EQ(entries[1]->type, FontEntryType{1});
  EXPECT_EQ(entries[1]->fileName, "");
  EXPECT_EQ(entries[2]->renderer, FontRenderer::Pcf);
}

TEST(CompiledDirectory, AStringOfLengthMinusOneIsNone) {
  base::ByteWriter out;
  out.I32(6).U8(2).U8(4).U8(4).U8(8).I32(1).I32(2);
  out.I32(1).I32(1).I32(1);  // one entry: an alias without its resolved name
  // The length -1 has no bytes after it, and the name that the alias stands for comes out empty.
  out.U16(5).U16(0).CString("fixed").I32(3).I32(0).I32(-1);
  out.I32(0).I32(0).I32(0);
  const auto directory = ParseCompiledFontDirectory(out.Take(), "c:/fonts");
  ASSERT_TRUE(directory);
  ASSERT_EQ(directory->nonScalable.Size(), 1);
  const FontEntry& alias = *directory->nonScalable.All().front();
  EXPECT_EQ(alias.name, "fixed");
  EXPECT_EQ(alias.type, FontEntryType::Alias);
  EXPECT_EQ(alias.resolved, "");
}

}  // namespace
}  // namespace xserver
