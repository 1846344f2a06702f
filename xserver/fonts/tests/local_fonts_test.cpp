/*
 * Runs an X server on local font folders and checks opening, listing, scaling, caching and drawing
 * through real clients. The ShippedFonts tests use the fonts that come with the server, while
 * LocalFonts builds a folder of its own from the sample fonts and puts it before the shipped ones.
 * There a test writes its extra files, calls Start, which writes fonts.dir and launches the
 * server, and then connects clients. Changed settings are followed by a reset, and the clients of
 * the earlier state are closed before it. Glyphs are compared as pictures, and whole fonts by
 * their metrics.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "base/text.h"
#include "xserver/testing/fonts/font_client.h"

namespace xserver {
namespace {

using namespace samples;
using namespace std::string_literals;
using testing::XServer;

const Picture kLetterA = {"..#...", ".#.#..", "#####.", "#...#."};

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }

// Makes each pixel a block of two by two: "#." becomes "##..", and that row is inserted twice.
Picture Doubled(const Picture& picture) {
  Picture doubled;
  for (const std::string& row : picture) {
    doubled.insert(doubled.end(), 2, base::ReplaceAll(base::ReplaceAll(row, "#", "##"), ".", ".."));
  }
  return doubled;
}

// A server whose configured path begins with a folder of the test's own, below a base folder with a blank in its name.
class LocalFonts : public testing::Test {
 protected:
  LocalFonts() {
    Write("term.bdf", TerminalBdf());
    // With a left bearing of -2 the "A" begins two pixels left of its origin, so that text drawn
    // after another glyph can reach back.
    Write("wide.bdf", WideBdf(-2));
    // The link lies in "my fonts", which has to exist first; the two files written above see to
    // that.
    std::filesystem::create_directory_symlink(testing::DistPath("fonts/misc"), folder_.Path("my fonts/misc"));
  }

  void Write(const std::string& name, std::string_view contents) const {
    folder_.Write("my fonts/own/" + name, contents);
  }
  std::string Path(const std::string& name) const { return folder_.Path("my fonts/own/" + name); }

  // Writes the index and starts a server, ending one that still runs. Files that the index names
  // should be written before. The count in the first line stays 2 when more fonts are added, and
  // the tests that add some open them nonetheless.
  void Start(std::map<Setting, int> numbers = {}, const std::string& moreFonts = {}) {
    Write("fonts.dir", "2\nterm.bdf "s + kTerminalName + "\nwide.bdf " + kWideName + '\n' + moreFonts);
    server_.emplace(
        testing::XServerOptions{.numbers = std::move(numbers),
                                .strings = {{StringSetting::FontBaseDirectory, folder_.WindowsPath("my fonts")},
                                            {StringSetting::FontPath, "own;misc"},
                                            {StringSetting::FontCacheDirectory, folder_.WindowsPath("cache")}}});
  }

  // Members are destroyed in reverse order, so the server ends before its folder is removed. This
  // order must be kept.
  testing::TempFolder folder_;
  std::optional<XServer> server_;
};

TEST(ShippedFonts, AllOpenAndServeOrdinaryClients) {
  const XServer server;
  const FontClient client(server);
  // The name is in capitals, while fonts.ali and client programs write it in lower case: case does
  // not matter.
  const auto fixed = client.Query(client.OpenFont("FIXED"));
  EXPECT_EQ(std::tuple(fixed->font_ascent, fixed->font_descent, fixed->max_bounds.character_width),
            std::tuple(11, 2, 6));
  EXPECT_TRUE(Contains(server.Run("xlsfonts -ll -fn fixed").output, "ascent:\t\t11"));

  const std::vector<std::string> names = client.List("*");
  EXPECT_GT(names.size(), 800);
  // Listing with information has to read the fonts, so equal counts show that none was dropped as
  // unreadable.
  EXPECT_EQ(client.ListWithInfo("*").size(), names.size());
  for (const std::string& name : names) {
    const xcb_font_t font = client.NewId();
    // Asking for the error waits for the opening, so one font is finished before it is closed and
    // the next is begun.
    EXPECT_EQ(client.ErrorOf(client.StartOpening(name, font)), 0) << name;
    xcb_close_font(client, font);
  }
  EXPECT_EQ(client.List("*", 150).size(), 150);
  // The stars alone would match any name, so it is the length of 300 that makes the list empty.
  EXPECT_TRUE(client.List(std::string(300, '*')).empty());
  EXPECT_TRUE(Contains(server.Log(), "(ZT2778)"));
}

// Replies wait while the client does not read, so a slow reader of long listings costs the server little memory.
TEST(ShippedFonts, ListingWithInformationWaitsForASlowReader) {
  constexpr int kListings = 100;
  // 16 << 20 is 16 MiB, for a hundred listings that are all waiting to be read.
  constexpr int64_t kMostGrowth = 16 << 20;
  const XServer server;
  testing::RawClient slow = server.ConnectRaw();
  const FontClient other(server);
  const size_t fonts = other.ListWithInfo("*").size();
  // Taken after a complete listing, so that what the server loads for the first one does not count
  // as growth.
  const int64_t before = server.Process().CurrentUsage().memoryBytes;
  for (int i = 0; i < kListings; ++i) {
    slow.Send(XCB_LIST_FONTS_WITH_INFO, 0, slow.Body().U16(UINT16_MAX).U16(1).Text("*"));
  }
  // These listings go through while the slow client still reads nothing, so its waiting replies
  // must not block others.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(other.ListWithInfo("*").size(), fonts);
  EXPECT_LT(server.Process().CurrentUsage().memoryBytes - before, kMostGrowth);

  for (int listing = 0; listing < kListings; ++listing) {
    size_t listed = 0;
    for (testing::XPacket reply = slow.Read(); reply.IsReply() && reply.U8(1) != 0; reply = slow.Read()) ++listed;
    // Reading at last must yield all hundred listings in full: replies were held back, not thrown
    // away.
    ASSERT_EQ(listed, fonts) << listing;
  }
}

// A shipped bitmap of 13 pixels is 12 points at 75 dots per inch, which would be 12.5 pixels; twice it is 26.
TEST(ShippedFonts, ScaleByTheirPixelSize) {
  const XServer server{{.numbers = {{Setting::ScaleFonts, 1}}}};
  const FontClient client(server);
  const std::string family = "-misc-fixed-medium-r-semicondensed--";
  const xcb_font_t small = client.OpenFont(family + "13-120-75-75-c-60-iso8859-1");
  const xcb_font_t large = client.OpenFont(family + "26-*-*-*-*-*-iso8859-1");
  EXPECT_EQ(client.Query(large)->font_ascent, 2 * client.Query(small)->font_ascent);
  // Three characters of 6 pixels are 18 wide and the ascent is 11; both are doubled for the large
  // font. Comparing with the doubled picture demands exact pixels, not just the right size.
  EXPECT_EQ(client.ImageText(large, "Ag&", 36, 22), Doubled(client.ImageText(small, "Ag&", 18, 11)));
}

// A matrix of the font's own size copies it, and the copy is drawn through a Windows font.
TEST(ShippedFonts, DrawTheSameOnceConverted) {
  const XServer server;
  const FontClient client(server);
  std::string text;
  // The 95 codes from blank to "~" are each joined by the one with the high bit set, 190
  // characters in all. That fits into one text item, whose length must stay below 255.
  for (char code = ' '; code <= '~'; ++code) text += {code, static_cast<char>(code | 0x80)};
  for (const std::string& name : client.List("-adobe-*-medium-*--12-*-iso8859-1")) {
    // The name begins with "-", so field 0 is empty, and fields 7, 8, 10 and 12 are the pixel
    // size, the point size, the vertical resolution and the average width.
    std::vector<std::string_view> fields = base::Split(name, '-');
    // Point sizes are in tenths, and an inch has 72.27 points. A size of 120 at 75 dots per inch
    // gives 120 * 75 / 722.7 = 12.4533 pixels.
    const std::string size =
        base::Format("%g", std::stoi(std::string(fields[8])) * std::stoi(std::string(fields[10])) / 722.7);
    const std::string matrix = '[' + size + " 0 0 " + size + ']';
    // The fields are views into the name and the matrix, so both strings must live until the
    // fields are joined. The point size and the average width become "*" because they could
    // contradict the matrix.
    fields[7] = matrix;
    fields[8] = fields[12] = "*";
    const xcb_font_t converted =
        client.OpenFont(base::Join(std::vector<std::string>(fields.begin(), fields.end()), "-"));
    const xcb_font_t bitmap = client.OpenFont(name);
    // Comparing inside EXPECT_TRUE keeps pictures 4000 pixels wide out of the message of a
    // failure, which gives the font's name instead.
    EXPECT_TRUE(client.ImageText(converted, text, 4000, 24) == client.ImageText(bitmap, text, 4000, 24)) << name;
    const std::string item = std::string{static_cast<char>(text.size()), 0} + text;
    EXPECT_TRUE(client.PolyText(converted, item, 4000, 24) == client.PolyText(bitmap, item, 4000, 24)) << name;
  }
}

TEST_F(LocalFonts, EveryFileFormatGivesTheSameFontAndCorruptOnesAnError) {
  // Makes a plain and a compressed PCF file from each BDF file, then cuts one file of each kind
  // short. "bad.fon" is a complete PCF file under the wrong extension.
  testing::RunCommand("cd " + testing::ShellQuote(Path("")) + R"(
    for font in term wide; do bdftopcf -t -o $font.pcf $font.bdf; compress -c $font.pcf >$font.pcf.Z; done
    head -c 700 term.pcf >bad.pcf; head -c 300 term.bdf >bad.bdf; head -c 200 term.pcf.Z >bad.pcf.Z; cp term.pcf bad.fon)");
  std::string index;
  for (const std::string file :
       {"term.pcf", "term.pcf.Z", "wide.pcf", "wide.pcf.Z", "bad.pcf", "bad.bdf", "bad.pcf.Z", "bad.fon"}) {
    // Each file is its own font name, so the tests below can open a certain format directly.
    index += file + ' ' + file + '\n';
  }
  Start({}, index);
  const FontClient client(*server_);

  EXPECT_EQ(client.ImageText(client.OpenFont(kTerminalName), "A", 6, 4), kLetterA);
  for (const auto& [bdf, stem] : {std::pair{kTerminalName, "term"s}, {kWideName, "wide"}}) {
    const xcb_font_t expected = client.OpenFont(bdf);
    for (const char* suffix : {".pcf", ".pcf.Z"}) {
      const xcb_font_t font = client.OpenFont(stem + suffix);
      EXPECT_EQ(client.Metrics(font), client.Metrics(expected)) << stem << suffix;
      // No sample font has a "z", so the text also checks that the default character "?" survives
      // each format.
      EXPECT_EQ(client.ImageText(font, "B?Az", 30, 8), client.ImageText(expected, "B?Az", 30, 8)) << stem << suffix;
    }
  }
  for (const char* name : {"bad.pcf", "bad.bdf", "bad.pcf.Z"})
    EXPECT_EQ(client.ErrorOfOpening(name), XCB_ALLOC) << name;
  // A file of the wrong kind is reported differently from one that is cut short: a value error
  // instead of an allocation error.
  EXPECT_EQ(client.ErrorOfOpening("bad.fon"), XCB_VALUE);
  EXPECT_TRUE(Contains(server_->Log(), "bad.fon (ZT2755)"));
  // Three names match, but "bad.pcf" cannot be read and is left out.
  EXPECT_EQ(client.ListWithInfo("*.pcf").size(), 2);
}

TEST_F(LocalFonts, AliasesAndTheDefaultFont) {
  // "one" leads over two more aliases to a pattern in another case, "ping" and "pong" lead to each
  // other, "lost" leads to no font, and "later" to one in the next folder of the path.
  Write("fonts.ali",
        "one two\ntwo three\nthree \"-TEST-term-*\"\nping pong\npong ping\nlost -no-such-b-c-d--1-1-1-1-c-1-e-f\nlater "
        "5x7\n");
  Start();
  {
    const FontClient client(*server_);
    EXPECT_EQ(client.FontProperty(client.OpenFont("one")), kTerminalName);
    for (const char* name : {"nosuch", "ping", "lost", ""}) EXPECT_EQ(client.ErrorOfOpening(name), XCB_NAME) << name;
    using Listed = std::vector<std::pair<std::string, int>>;
    // The alias is listed under its own name, with the ascent of the font it leads to.
    EXPECT_EQ(client.ListWithInfo("one"), (Listed{{"one", 11}}));
    EXPECT_EQ(client.ListWithInfo("later"), (Listed{{"later", 6}}));
    // Both names that match are in the circle, so neither has a font to describe. The listing must
    // end and be empty.
    EXPECT_EQ(client.ListWithInfo("p?ng"), Listed{});
    EXPECT_EQ(client.ListWithInfo("*", 3).size(), 3);
  }
  XServer::Set(Setting::SubstituteDefaultFont, 1);
  // The setting was changed while the server ran; the reset makes it count.
  server_->Reset();
  const FontClient client(*server_);
  for (const char* name : {"nosuch", ""})
    EXPECT_EQ(client.Metrics(client.OpenFont(name)), client.Metrics(client.OpenFont("fixed")));
  // The substitute stands in for unknown names, not for an alias that goes round in a circle.
  EXPECT_EQ(client.ErrorOfOpening("ping"), XCB_NAME);
}

TEST_F(LocalFonts, TextItemsSwitchFontsAndAreChecked) {
  Start();
  const FontClient client(*server_);
  const xcb_font_t term = client.OpenFont(kTerminalName);
  const xcb_font_t wide = client.OpenFont(kWideName);
  const std::string toWide(base::AsText(base::ByteWriter(base::ByteOrder::Big).U8(255).U32(wide).View()));
  // The first "A" starts at 1 and advances by 6 to 7. The second item adds 2, which makes 9, and
  // the bearing of -2 puts its ink at columns 7 to 11, hence a picture 12 wide. The offset applies
  // after the font switch.
  EXPECT_EQ(client.PolyText(term, "\1\1A" + toWide + "\1\2A", 12, 4),
            (Picture{"...#........", "..#.#..#...#", ".#####..###.", ".#...#.#...#"}));
  EXPECT_EQ(client.PolyText(wide, "\1\0\1A"s, 3, 4, true), WideGlyphs().back().picture);

  const xcb_char2b_t text[] = {{0, 'A'}, {1, 'A'}, {9, 9}};
  // "A" advances by 9 and 0x141 by 5. The character in row 9 does not exist, so the default "?"
  // adds its 2.
  EXPECT_EQ(client.Reply(xcb_query_text_extents_reply, xcb_query_text_extents(client, wide, 3, text))->overall_width,
            9 + 5 + 2);

  testing::RawClient raw = server_->ConnectRaw(base::ByteOrder::Big);
  const xcb_gcontext_t gc = client.CreateGC(client.Root(), {{XCB_GC_FONT, term}});
  // The raw client uses this GC over a connection of its own, so the GC must exist before that
  // client's first request.
  ASSERT_TRUE(client.Sync());
  const auto polyText = [&](std::string_view items) {
    return raw.Check(XCB_POLY_TEXT_8, 0, raw.Body().U32(raw.Root()).U32(gc).U32(0).Text(items));
  };
  // The four bytes after 255 are the font 0x00000102, and the error names the one that does not
  // exist.
  EXPECT_EQ(polyText("\xFF\0\0\1\2"s).ErrorValue(), 0x102);
  // The item claims five characters, but the request ends after two.
  EXPECT_EQ(polyText("\5\0ab"s).ErrorCode(), XCB_LENGTH);
  // A GC can be queried like a font, and bytes 52 and 53 of the reply are the font ascent. 11
  // shows that the refused texts left "term" in the GC.
  EXPECT_EQ(raw.Ask(XCB_QUERY_FONT, 0, raw.Body().U32(gc)).U16(52), 11);
}

// The bounds are those of the characters that exist: a character whose metrics are all zero does not.
TEST_F(LocalFonts, BoundsLeaveOutCharactersThatDoNotExist) {
  const std::string name = "-test-cell-medium-r-normal--5-50-72-72-c-30-iso8859-1";
  Write("cell.bdf", Bdf(name, 4, 1,
                        {{'?', 3, 0, 0, {"##"}},
                         {'A', 3, 0, 0, {"##", "#.", "##"}},
                         {'B', 0, 0, 0, {}},
                         {'C', 3, 1, 1, {"#", "#"}}}));
  const std::string same = "-test-same-medium-r-normal--5-50-72-72-c-30-iso8859-1";
  Write("same.bdf", Bdf(same, 4, 1, {{'A', 3, 0, 0, {"##"}}, {'B', 3, 0, 0, {"##"}}}));
  Start({}, "cell.bdf " + name + "\nsame.bdf " + same + '\n');
  const FontClient client(*server_);
  // Characters that are all alike are described by the bounds alone.
  EXPECT_EQ(client.Query(client.OpenFont(same))->char_infos_len, 0);
  const auto box = [](const xcb_charinfo_t& c) {
    return std::tuple(c.left_side_bearing, c.right_side_bearing, c.character_width, c.ascent, c.descent);
  };
  using Box = std::tuple<int16_t, int16_t, int16_t, int16_t, int16_t>;
  // The order is left, right, advance, ascent, descent. "?" has 0, 2, 3, 1, 0, "A" has 0, 2, 3, 3,
  // 0, and "C" has 1, 2, 3, 1, 1. If "B" counted, the smallest advance, right bearing and ascent
  // would be 0.
  const Box smallest{0, 2, 3, 1, 0};
  const Box largest{1, 2, 3, 3, 1};

  const auto font = client.Query(client.OpenFont(name));
  EXPECT_EQ(box(font->min_bounds), smallest);
  EXPECT_EQ(box(font->max_bounds), largest);
  // The entries lie inside the reply and start at the first character, "?", so a character's index
  // is its code less that of "?". The reply must outlive the span.
  const std::span characters(xcb_query_font_char_infos(font.get()), font->char_infos_len);
  ASSERT_EQ(characters.size(), 'C' - '?' + 1);
  EXPECT_EQ(box(characters['B' - '?']), Box{});
  EXPECT_EQ(box(characters['A' - '?']), (Box{0, 2, 3, 3, 0}));

  const auto listing = xcb_list_fonts_with_info(client, 1, name.size(), name.c_str());
  const auto listed = client.Reply(xcb_list_fonts_with_info_reply, listing);
  EXPECT_EQ(box(listed->min_bounds), smallest);
  EXPECT_EQ(box(listed->max_bounds), largest);
}

TEST_F(LocalFonts, ScaledFontsAreTemporaryOrCached) {
  const std::string large = "-test-term-medium-r-normal--26-*-72-72-c-*-iso8859-1";
  const std::string sheared = "-test-term-medium-r-normal--[13 0 13 13]-*-72-72-c-*-iso8859-1";
  Start();
  {
    const FontClient client(*server_);
    // Plain scaling is not switched on yet, but the matrix below is accepted all the same.
    EXPECT_EQ(client.ErrorOfOpening(large), XCB_NAME);
    const xcb_font_t font = client.OpenFont(sheared);
    // The third number of the matrix moves a row to the right by its height above the baseline.
    // The bottom row stays, and those above it move by 1, 2 and 3, so the tip of the "A" goes from
    // column 2 to 5.
    EXPECT_EQ(client.PolyText(font, "\1\0A"s, 8, 4), (Picture{".....#..", "...#.#..", ".#####..", "#...#..."}));
    EXPECT_TRUE(folder_.Has("cache/tmp0.fon"));
    client.Check(xcb_close_font_checked(client, font));
    EXPECT_FALSE(folder_.Has("cache/tmp0.fon"));
  }

  XServer::Set(Setting::ScaleFonts, 1);
  XServer::Set(Setting::CacheFonts, 1);
  server_->Reset();
  std::string metrics;
  {
    const FontClient client(*server_);
    const xcb_font_t font = client.OpenFont(large);
    EXPECT_EQ(client.ImageText(font, "A", 12, 8), Doubled(kLetterA));
    EXPECT_EQ(client.Query(font)->font_ascent, 22);
    metrics = client.Metrics(font);
    // The cached name has its sizes filled in: 26 pixels are 26 * 722.7 / 72 = 260.975, so 261
    // tenths of a point, and the average width of 60 doubles to 120.
    EXPECT_EQ(folder_.Read("cache/fonts.dir"),
              "1\nfnt00001.fon   -test-term-medium-r-normal--26-261-72-72-c-120-iso8859-1\n");
    // The font is offered at the size asked for, 40 * 722.7 / 72 = 401.5 rounded to 402, and once
    // more with zeros for its sizes.
    EXPECT_EQ(client.List("-test-term-*-*-*--40-*-72-72-*-*-*-*"),
              (std::vector{"-test-term-medium-r-normal--40-402-72-72-c-0-iso8859-1"s,
                           "-test-term-medium-r-normal--0-0-72-72-c-0-iso8859-1"s}));
    EXPECT_EQ(client.ErrorOfOpening("-test-term-medium-r-normal--60000-*-*-*-c-*-iso8859-1"), XCB_ALLOC);
    // Scaled fonts are drawn through Windows, and one too large for a Windows font file cannot be made.
    EXPECT_EQ(client.ErrorOfOpening("-test-term-medium-r-normal--2000-*-*-*-c-*-iso8859-1"), XCB_ALLOC);
  }

  server_.reset();
  // Without its source the large font cannot be scaled again, so opening it after the restart
  // shows that the cache supplied it.
  std::filesystem::remove(Path("term.bdf"));
  Start();
  const FontClient client(*server_);
  const xcb_font_t font = client.OpenFont(large);
  EXPECT_EQ(client.Metrics(font), metrics);
  EXPECT_EQ(client.ImageText(font, "A", 12, 8), Doubled(kLetterA));
}

TEST_F(LocalFonts, ThePathCanBeChangedButOnlyConfiguredFoldersAreCompiled) {
  // With this setting at 0 one bad element makes the whole new path fail instead of being skipped.
  Start({{Setting::SkipBadFontPathElements, 0}});
  const FontClient client(*server_);
  const std::vector<std::string> configured = client.FontPath();
  EXPECT_EQ(configured.at(0), base::ToLower(base::ReplaceAll(folder_.WindowsPath("my fonts/own"), "\\", "/")));
  // Times count in whole seconds, and a cache of the same second as fonts.dir is stale, so that the next reading
  // would delete it: let fonts.dir be older, and the cache be written anew.
  std::filesystem::last_write_time(Path("fonts.dir"),
                                   std::filesystem::last_write_time(Path("fonts.dir")) - std::chrono::seconds(5));
  std::filesystem::remove(Path("compiled.fnt"));
  // An empty path brings back the configured one, and reading its folders again writes the
  // compiled directory.
  ASSERT_EQ(client.SetFontPath({}), 0);
  ASSERT_TRUE(folder_.Has("my fonts/own/compiled.fnt"));

  // A folder is named in lower case.
  folder_.Write("Other/fonts.dir", "1\nwide.bdf other\n");
  folder_.Write("Other/wide.bdf", WideBdf());
  // The folder has an index but not the file it names, so no font can be added from it.
  folder_.Write("broken/fonts.dir", "1\nwide.BDF other\n");
  const xcb_font_t stillOpen = client.OpenFont(kTerminalName);
  EXPECT_EQ(client.SetFontPath({folder_.WindowsPath("Other")}), 0);
  EXPECT_EQ(client.FontPath(), std::vector{base::ToLower(base::ReplaceAll(folder_.WindowsPath("Other"), "\\", "/"))});
  EXPECT_EQ(client.List("*"), std::vector{"other"s});
  EXPECT_EQ(client.ErrorOfOpening(kTerminalName), XCB_NAME);
  // A font that is open outlasts the path it was found on, although its name can no longer be
  // opened.
  EXPECT_EQ(client.ImageText(stillOpen, "A", 6, 4), kLetterA);
  EXPECT_FALSE(folder_.Has("Other/compiled.fnt"));
  // A folder named like the beginning of "tcp/" is still a folder.
  for (const std::string& bad : {folder_.WindowsPath("broken"), folder_.WindowsPath("none"), "  "s, "tc"s}) {
    // The first element is good, so the error comes from the second.
    EXPECT_EQ(client.SetFontPath({configured[0], bad}), XCB_VALUE) << bad;
  }
  // The refused requests left the earlier path in place, which has the one folder "Other".
  EXPECT_EQ(client.FontPath().size(), 1);
  EXPECT_TRUE(Contains(server_->Log(), "Unable to add font file wide.BDF "));

  // A compiled directory that is newer than fonts.dir is used in its place, unless it is damaged.
  const std::string compiled = testing::ReadFileText(Path("compiled.fnt")).value();
  // Puts a compiled directory in place, dates it five seconds after fonts.dir so that it counts as
  // newer, and has the configured path read again.
  const auto replaceCompiled = [&](const std::string& contents) {
    Write("compiled.fnt", contents);
    std::filesystem::last_write_time(Path("compiled.fnt"),
                                     std::filesystem::last_write_time(Path("fonts.dir")) + std::chrono::seconds(5));
    EXPECT_EQ(client.SetFontPath({}), 0);
  };
  // The new name is as long as the old one, so the layout of the file stays intact. It stands in
  // no other file, so finding it shows that the compiled directory was used.
  replaceCompiled(base::ReplaceAll(compiled, "-wide-", "-wild-"));
  EXPECT_EQ(client.List("-test-wild-*").size(), 1);
  replaceCompiled(compiled.substr(0, compiled.size() - 1));
  // The file lacked its last byte. It is whole again and has the old name, so it was made anew
  // from fonts.dir.
  EXPECT_EQ(testing::ReadFileText(Path("compiled.fnt")), compiled);
  EXPECT_EQ(client.FontPath(), configured);
}

TEST_F(LocalFonts, TheFontsOfWindowsAreListedAndDrawn) {
  Start({{Setting::NativeWindowsFonts, 1}});
  const FontClient client(*server_);
  const std::vector<std::string> names = client.List("-microsoft-*");
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(client.ListWithInfo("-microsoft-*").size(), names.size());
  const std::string outline = "-microsoft-tahoma-bold-r-*-*-30-*-*-*-*-*-iso8859-1";
  // The exact ascent depends on the installed font, so a margin of 2 is allowed.
  EXPECT_NEAR(client.Query(client.OpenFont(outline))->font_ascent, 25, 2);
  for (const std::string& name : {names.front(), outline}) {
    EXPECT_TRUE(Contains(base::Join(client.ImageText(client.OpenFont(name), "H", 30, 30), ""), "#")) << name;
  }

  folder_.Write("more/fonts.dir", "0\n");
  // xset reads the current path and sends it back with the new folder in front, so the server must
  // accept the element for the Windows fonts that it reported itself.
  EXPECT_EQ(server_->Run("xset +fp " + testing::ShellQuote(folder_.WindowsPath("more"))).status, 0);
  const std::vector<std::string> path = client.FontPath();
  // The new folder, the two configured ones and the folder of Windows, which stays last.
  EXPECT_EQ(path.size(), 4);
  EXPECT_EQ(path.back(), "c:/windows/system32/");
}

// The setting names a folder outside the base folder by its drive, whichever separator it uses.
TEST_F(LocalFonts, AnElementWithADriveIsAbsolute) {
  folder_.Write("Other/fonts.dir", "1\nwide.bdf other\n");
  folder_.Write("Other/wide.bdf", WideBdf());
  Write("fonts.dir", "2\nterm.bdf "s + kTerminalName + "\nwide.bdf " + kWideName + '\n');
  const std::string other = folder_.WindowsPath("Other");
  for (const std::string& element : {other, base::ReplaceAll(other, "\\", "/")}) {
    // Start is not used because the path differs. The server of the first round ends here before
    // the second one starts.
    server_.emplace(
        testing::XServerOptions{.strings = {{StringSetting::FontBaseDirectory, folder_.WindowsPath("my fonts")},
                                            {StringSetting::FontPath, "own;misc;" + element},
                                            {StringSetting::FontCacheDirectory, folder_.WindowsPath("cache")}}});
    const FontClient client(*server_);
    // Both spellings are reported in the same form, in lower case and with forward slashes.
    EXPECT_EQ(client.FontPath().back(), base::ToLower(base::ReplaceAll(other, "\\", "/"))) << element;
    EXPECT_EQ(client.List("other"), std::vector{"other"s}) << element;
  }
}

}  // namespace
}  // namespace xserver
