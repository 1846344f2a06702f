/*
 * Checks the text parsers of the FTP client with literal inputs and no network. Listings are
 * flattened by Describe into one line per entry, so that a whole result compares as a string.
 * Learn marks fields in a sample line and yields the rule that the listing tests then apply to
 * other lines. Dates without a year are judged against the fixed kToday, which keeps the results
 * independent of the day of the run.
 */
#include <gtest/gtest.h>

#include "protocols/ftp/file_names.h"
#include "protocols/ftp/listing_rule.h"
#include "protocols/ftp/remote_path.h"
#include "protocols/ftp/reply.h"

namespace ftp {
namespace {

// Expected years hang on this date: Mar 11 is tomorrow and stays in 2001, while Mar 12 becomes
// 2000.
constexpr ListingTime kToday{2001, 3, 10};

// "name|kind|size|year-month-day hour:minute" for each entry; a text where there is no number, and "~" before a size
// that is not counted in bytes.
std::string Describe(const std::vector<ListingEntry>& entries) {
  std::ostringstream out;
  for (const ListingEntry& entry : entries) {
    // The letters follow the numeric order of the entry kinds: file, directory, link.
    out << entry.name << '|' << "fdl"[static_cast<int>(entry.kind)] << '|';
    out << (entry.size && !entry.sizeInBytes ? "~" : "") << (entry.size ? std::to_string(*entry.size) : entry.sizeText)
        << '|';
    if (const auto& time = entry.time) {
      out << time->year << '-' << time->month << '-' << time->day << ' ' << time->hour << ':' << time->minute;
    } else {
      out << entry.timeText;
    }
    out << '\n';
  }
  return out.str();
}

TEST(Replies, AreCutWhereverTheBytesArrive) {
  // Covers a foreign code and a repeated "220-" inside a reply, neither of which ends it, and a
  // last line that ends in LF alone.
  const std::string wire = "220-Hello\r\n230 not the end\r\n220-more\r\n220 Ready\r\n331 Password\n";
  ReplyParser parser;
  std::vector<Reply> replies;
  // Feeding single bytes puts a break at every possible place, including between CR and LF.
  for (const char c : wire) {
    parser.Feed({&c, 1});
    if (auto reply = parser.Next()) replies.push_back(*reply);
  }
  ASSERT_EQ(replies.size(), 2);
  EXPECT_EQ(replies[0].Message(), "Hello\r\n230 not the end\r\nmore\r\nReady");
  EXPECT_EQ(replies[1].code, ReplyCode::NeedPassword);
}

TEST(Replies, RubbishAndEndlessOnesFail) {
  // The first has no reply code. The second has no line end and exceeds the limit by the four
  // characters of "220-".
  for (const std::string& wire : {std::string{"SSH-2.0\r\n"}, "220-" + std::string(ReplyParser::kLongestReply, 'x')}) {
    ReplyParser parser;
    parser.Feed(wire);
    EXPECT_FALSE(parser.Next());
    EXPECT_TRUE(parser.Failed());
  }
}

TEST(Replies, CarryValues) {
  EXPECT_EQ(ParsePassivePort("Entering Passive Mode (10,0,0,1,4,1)."), 1025);
  EXPECT_EQ(ParsePassivePort("=10,0,0,1,0,21"), 21);
  // 256 does not fit in a byte, so the group is rejected rather than wrapped.
  EXPECT_FALSE(ParsePassivePort("(10,0,0,1,256,1)"));
  EXPECT_EQ(ParseQuotedPath(R"(257 "/a ""b""" is current)"), "/a \"b\"");
  EXPECT_FALSE(ParseQuotedPath("257 \"/open"));
  // The last parentheses count, not those in the file name, and the size needs more than 32 bits.
  EXPECT_EQ(ParseAnnouncedSize("Opening for (9 bytes) (5000000000 bytes)."), 5000000000);
  EXPECT_FALSE(ParseAnnouncedSize("Opening for (9 bytes).txt"));
  EXPECT_EQ(MaskSecrets("pass a b"), "pass ********");
}

TEST(Listings, ReadEachStyle) {
  // The cases include names with blanks or with a date inside. "Okt" and February 30 are
  // unreadable as dates, so their text is kept. VMS sizes count blocks of 512 bytes: 2 blocks give
  // ~1024.
  const std::pair<const char*, const char*> cases[] = {
      {"total 8\r\ndrwxr-xr-x 2 0 0 4096 Mar 05 14:30 .\r\n", ""},
      {"-rw-r--r-- 1 ftp ftp 5000000000 Mar 11 14:30  two  blanks ", " two  blanks |f|5000000000|2001-3-11 14:30\n"},
      {"drwxr-xr-x+ 2 ftp 4096 Mar 12 09:05 Jan 1 1999 x", "Jan 1 1999 x|d|4096|2000-3-12 9:5\n"},
      {"lrwxrwxrwx 1 0 0 7 Dec 31  1999 bin -> usr/bin", "bin|l|7|1999-12-31 0:0\n"},
      {"-rw-r--r-- 1 a b 12 Okt 3 1998 datei", "datei|f|12|Okt 3 1998\n"},
      {"-rw-r--r-- 1 a b 1.5K 1998-02-28 23:59 iso", "iso|f|1.5K|1998-2-28 23:59\n"},
      {"03-05-97  12:30AM       <DIR>          My Files", "My Files|d||1997-3-5 0:30\n"},
      {"02-30-2000  02:30PM   1,234 a.txt", "a.txt|f|1234|02-30-2000  02:30PM\n"},
      {"Directory DISK:[A]\r\n\r\nSUB.DIR;1  1/3  5-MAR-1997 14:30:00 [G,O] (RWE,,,)\r\nTotal of 1 file.",
       "SUB|d|~512|1997-3-5 14:30\n"},
      {"A_LONG_NAME.TXT;12\r\n     2  15-JAN-2000 01:02", "A_LONG_NAME.TXT;12|f|~1024|2000-1-15 1:2\n"},
  };
  for (const auto& [listing, expected] : cases) EXPECT_EQ(Describe(ParseListing(listing, kToday)), expected) << listing;
}

// The marks follow the order of ListingField, name first; fields left out at the end stay
// undefined.
ListingRule Learn(const std::vector<std::string>& samples, std::initializer_list<std::string_view> marks) {
  ListingRule rule;
  int field = 0;
  for (const std::string_view mark : marks)
    rule.Mark(ListingField{field++}, samples, 0, samples[0].find(mark), mark.size());
  // The detour through text makes every use of Learn also test storing. An unreadable text throws
  // here and fails the test.
  return ListingRule::FromText(rule.ToText()).value();
}

TEST(ListingRules, GeneraliseFromOneLine) {
  // The marked name is one word, yet "my notes" must come out whole without shifting the other
  // fields.
  EXPECT_EQ(Describe(Learn({"docs 0 1999/01/02 DIR"}, {"docs", "0", "1999/01/02", "DIR"})
                         .Parse("my notes 123 2000/03/04 FILE\r\nsub 0 2000/03/05 DIR", kToday)),
            "my notes|f|~123|2000-3-4 0:0\nsub|d|~0|2000-3-5 0:0\n");
  EXPECT_EQ(Describe(Learn({"F|12|a b"}, {"a b", "12"}).Parse("F|7|c", kToday)), "c|f|~7|\n");
  // Counting words would fail here: "first" is the third word of its line, but the third word of
  // the other is "one". Both names start at column 8, which the blanks shared by the two lines
  // reveal.
  const std::vector<std::string> ragged{"  10 x  first", "2000    second one two"};
  EXPECT_EQ(Describe(Learn(ragged, {"first", "10"}).Parse(ragged[1], kToday)), "second one two|f|~2000|\n");
}

TEST(RemotePaths, FollowTheServersForm) {
  EXPECT_EQ(JoinRemotePath("/", "pub"), "/pub");
  EXPECT_EQ(JoinRemotePath("/pub", "/etc"), "/etc");
  EXPECT_EQ(JoinRemotePath("C:\\A", "B"), "C:\\A\\B");
  EXPECT_EQ(JoinRemoteFile("DISK:[A]", "B.TXT"), "DISK:[A]B.TXT");
  using Levels = std::vector<PathLevel>;
  // Brackets after a slash are an ordinary UNIX name.
  EXPECT_EQ(SplitRemotePath("/pub/[x]"), (Levels{{"/", "/"}, {"/pub", "pub"}, {"/pub/[x]", "[x]"}}));
  EXPECT_EQ(SplitRemotePath("D:[A.B]"), (Levels{{"D:[000000]", "D:[000000]"}, {"D:[A]", "A"}, {"D:[A.B]", "B"}}));
  EXPECT_EQ(SplitRemoteFile("/a").directory, "/");
  EXPECT_EQ(SplitRemoteFile("a/b/c").directory, "a/b");
  EXPECT_EQ(SplitRemoteFile("[draft] a.txt").name, "[draft] a.txt");
}

TEST(FileNames, Rules) {
  EXPECT_TRUE(HasListedExtension("A.TXT;3", "bat,txt,"));
  // A name without a dot has no extension, even if it equals one.
  EXPECT_FALSE(HasListedExtension("txt", "txt,"));
  EXPECT_TRUE(HasListedExtension("README", "<none>"));
  EXPECT_TRUE(MatchesWildcards("a.b.TXT", "*.t?t", true));
  // The pattern must cover the whole name, not just a part of it.
  EXPECT_FALSE(MatchesWildcards("a.txt.bak", "*.txt", false));
  // The blank is dropped, the plus becomes an underscore, and the parts are cut to eight and three
  // characters.
  EXPECT_EQ(ToShortName("my long+name.tar.html"), "mylong_n.htm");
  // The stem shrinks to six characters so that "_2" still fits into eight; as that name is taken,
  // the number moves on to 3.
  EXPECT_EQ(UniqueName("abcdefgh.txt", true, [](const std::string& name) { return name == "abcdef_2.txt"; }),
            "abcdef_3.txt");
}

}  // namespace
}  // namespace ftp
