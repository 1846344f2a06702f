/*
 * Runs an X server whose font path ends in a scripted font server, and checks both what clients
 * get and which requests reach the script. The fixture holds the script and a cache folder; a test
 * starts the server with Options, connects one or more clients and compares drawn text with
 * pictures. Tests that depend on timing wait until the script has counted a certain request and
 * act while the answer is outstanding. A count that stays the same shows that a request was shared
 * or that the cache answered it.
 */
#include <gtest/gtest.h>

#include <future>

#include "base/byte_writer.h"
#include "base/text.h"
#include "xserver/testing/fonts/font_client.h"
#include "xserver/testing/fonts/scripted_font_server.h"

namespace xserver {
namespace {

using namespace samples;
using namespace std::string_literals;
using testing::Eventually;
using Script = ScriptedFontServer;

// The "A" of the terminal font is five pixels wide, but its advance is 6, so an image text has a
// blank sixth column.
const Picture kTerminalA = {"..#...", ".#.#..", "#####.", "#...#."};
// The left bearing of 3 puts three blank columns before the five of the glyph, which makes 8.
const Picture kWideA = {"...#...#", "....###.", "...#...#"};

class FontServer : public testing::Test {
 protected:
  testing::XServerOptions Options(std::map<Setting, int> numbers = {}) const {
    // The local folder comes first, so a name it can supply does not depend on the font server.
    // "/catalogue" belongs to the configured element but is absent from the path that clients are
    // told.
    return {.numbers = std::move(numbers),
            .strings = {{StringSetting::FontPath, "misc," + script_.Element() + "/catalogue"},
                        {StringSetting::FontCacheDirectory, cache_.WindowsPath()}}};
  }

  // The server is a local variable of each test, so it has ended before the script and the cache
  // folder are destroyed.
  Script script_;
  testing::TempFolder cache_;
};

TEST_F(FontServer, ListsOpensAndDraws) {
  const testing::XServer server(Options());
  const FontClient client(server);
  EXPECT_EQ(client.FontPath().back(), script_.Element());
  EXPECT_EQ(client.List("????", UINT16_MAX).back(), "wide");
  // The pattern matches no local font, so the list holds just what the script offers. The numbers
  // are the font ascents, 11 and 6, as given to Bdf.
  EXPECT_EQ(client.ListWithInfo("nothing local"), (std::vector{std::pair{"term"s, 11}, {"wide", 6}}));
  EXPECT_EQ(client.ListWithInfo("nothing local", 1).size(), 1);

  const xcb_font_t term = client.OpenFont("term");
  const xcb_font_t wide = client.OpenFont("wide");
  // "A" has four rows above the baseline, and "B" has five of which one lies below it. The bound
  // is therefore 4, not the font ascent of 11.
  EXPECT_EQ(client.Query(term)->max_bounds.ascent, 4);  // the ink
  EXPECT_EQ(client.ImageText(term, "A", 6, 4), kTerminalA);
  // A text item is a length, an offset and the characters. The s suffix keeps the zero offset, at
  // which a plain C string would end.
  EXPECT_EQ(client.PolyText(wide, "\1\0A"s, 8, 3), kWideA);
  // With two bytes to a character, "\1A" is row 1, column 0x41: the glyph 0x141, which is last in
  // WideGlyphs.
  EXPECT_EQ(client.PolyText(wide, "\1\0\1A"s, 3, 4, true), WideGlyphs().back().picture);
  // The temporary Windows font file lasts as long as the font is open: closing "term" removes it
  // while "wide" stays open.
  EXPECT_TRUE(cache_.Has("tmp0.fon"));
  client.Check(xcb_close_font_checked(client, term));
  EXPECT_FALSE(cache_.Has("tmp0.fon"));

  EXPECT_EQ(client.ErrorOfOpening("nosuch"), XCB_NAME);
  EXPECT_EQ(client.ErrorOfOpening("corrupt"), XCB_ALLOC);
  // The request counts the name in one byte: a longer one is not asked for.
  const int opens = script_.Received(Script::kOpenBitmapFont);
  EXPECT_EQ(client.ErrorOfOpening(std::string(UINT8_MAX, 'n')), XCB_NAME);
  EXPECT_EQ(client.ErrorOfOpening(std::string(UINT8_MAX + 1, 'n')), XCB_NAME);
  EXPECT_EQ(script_.Received(Script::kOpenBitmapFont), opens + 1);
  EXPECT_NE(server.Log().find("(ZT2779)"), std::string::npos);
  // Closing is not answered to the test, so the count may lag behind the client's request and has
  // to be awaited.
  EXPECT_TRUE(Eventually([&] { return script_.Received(Script::kCloseFont) == 2; }));
  EXPECT_EQ(script_.Received(Script::kNoop), 1);
}

// A refused listing ends the server's part of it, and the connection serves on.
TEST_F(FontServer, ARefusedListingIsEmpty) {
  const testing::XServer server(Options());
  const FontClient client(server);
  EXPECT_TRUE(client.List("refused").empty());
  EXPECT_TRUE(client.ListWithInfo("refused").empty());
  EXPECT_EQ(client.List("????").back(), "wide");
  EXPECT_EQ(client.ListWithInfo("nothing local").size(), 2);
  EXPECT_EQ(script_.Received(Script::kListFontsWithXInfo), 2);
}

// The font server's replies are read no faster than the client reads the server's, so that the server keeps little.
TEST_F(FontServer, AListingWithInformationGoesAtTheClientsPace) {
  const testing::XServer server(Options());
  testing::RawClient slow = server.ConnectRaw();
  slow.Send(XCB_LIST_FONTS_WITH_INFO, 0, slow.Body().U16(UINT16_MAX).U16(4).Text("many"));

  // Until the font server has sent everything, or has been kept waiting for a second.
  constexpr testing::Duration kStill{1000};
  // This differs from a count of zero, so the first look sets both the count and the time.
  int sent = -1;
  auto since = std::chrono::steady_clock::now();
  ASSERT_TRUE(Eventually([&] {
    if (const int now = script_.ManySent(); now != sent) {
      sent = now;
      since = std::chrono::steady_clock::now();
    }
    // Standing still counts only after something has been sent; otherwise a slow start would pass
    // for a server that is kept waiting.
    return sent == Script::kManyFonts || (sent > 0 && std::chrono::steady_clock::now() - since > kStill);
  }));
  EXPECT_LT(sent, Script::kManyFonts);

  // Another client is served all the same, once the replies before its own have been read.
  const FontClient other(server);
  auto opened = std::async(std::launch::async, [&other] { return other.ErrorOfOpening("term"); });
  const bool served = opened.wait_for(testing::kPatience) == std::future_status::ready;
  // The destructor of a future from std::async waits for its thread. Ending the server breaks the
  // connection, so that a failed test does not hang there.
  if (!served) server.Process().Kill();
  ASSERT_TRUE(served);
  EXPECT_EQ(opened.get(), 0);

  int listed = 0;
  // The last reply of such a listing has a name length of zero in byte 1 and describes no font, so
  // it ends the loop uncounted.
  for (testing::XPacket reply = slow.Read(); reply.IsReply() && reply.U8(1) != 0; reply = slow.Read()) ++listed;
  EXPECT_EQ(listed, Script::kManyFonts);
}

TEST_F(FontServer, ASecondOpenWaitsForTheFirstEvenIfThatClientLeaves) {
  const testing::XServer server(Options());
  const FontClient second(server);
  FontClient first(server);
  first.StartOpening("held", first.NewId());
  // Closing before this request has arrived could end the client before its opening is under way,
  // and the test would prove nothing.
  ASSERT_TRUE(Eventually([&] { return script_.Received(Script::kQueryXInfo) == 1; }));
  first.Close();
  EXPECT_EQ(second.ImageText(second.OpenFont("held"), "A", 6, 4), kTerminalA);
  // One request for glyphs serves both openings, although the client that caused the first one has
  // gone.
  EXPECT_EQ(script_.Received(Script::kQueryXBitmaps16), 1);
}

TEST_F(FontServer, ASilentServerHoldsUpOnlyItsClientAndIsConnectedAgain) {
  const testing::XServer server(Options());
  const FontClient other(server);
  const xcb_font_t partial = other.OpenFont("partial");
  EXPECT_EQ(other.PolyText(partial, "\1\0A"s, 8, 3), kWideA);
  EXPECT_TRUE(Eventually([&] { return script_.Received(Script::kQueryXBitmaps16) == 2; }));

  FontClient waiting(server);
  waiting.StartOpening("silent", waiting.NewId());
  // The first of the two openings was "partial", so the second is "silent", which now waits.
  ASSERT_TRUE(Eventually([&] { return script_.Received(Script::kOpenBitmapFont) == 2; }));
  // This font comes from the local folder and must open while the other client is held up. The
  // connection count checks that the wait has not yet run out.
  EXPECT_EQ(other.ErrorOfOpening("5x7"), 0);
  EXPECT_EQ(script_.Connections(), 1);

  // The request is sent again on the new connection.
  ASSERT_TRUE(Eventually([&] { return script_.Received(Script::kOpenBitmapFont) == 3; }));
  EXPECT_EQ(script_.Connections(), 2);
  EXPECT_TRUE(other.Sync());
}

TEST_F(FontServer, AFontFromBeforeAReconnectionIsOpenedAgainForItsGlyphs) {
  const testing::XServer server(Options());
  const FontClient client(server);
  const xcb_font_t partial = client.OpenFont("partial");
  script_.DropConnection();
  // The drawing must come after the new connection, or it could still use the old one.
  ASSERT_TRUE(Eventually([&] { return script_.Connections() == 2; }));
  EXPECT_EQ(client.ImageText(partial, "A", 8, 3), kWideA);
  EXPECT_EQ(script_.Received(Script::kOpenBitmapFont), 2);
}

// In a text item the length 255 announces a font, whose four bytes come most significant first
// whatever the client's byte order is.
std::string FontSwitch(xcb_font_t font) {
  return std::string(base::AsText(base::ByteWriter(base::ByteOrder::Big).U8(255).U32(font).View()));
}

// While a text waits for glyphs, its GC already has the last font that the text switches to. When the drawable goes
// away meanwhile, the rest of the text is still checked.
TEST_F(FontServer, ATextThatWaitsForGlyphsIsCheckedToItsEnd) {
  const testing::XServer server(Options());
  const FontClient client(server);
  const FontClient other(server);
  const xcb_font_t late = client.OpenFont("late");
  const xcb_font_t term = client.OpenFont("term");
  const xcb_pixmap_t pixmap = client.CreatePixmap(16, 16);
  const xcb_gcontext_t gc = client.CreateGC(pixmap, {{XCB_GC_FONT, late}});
  constexpr xcb_font_t kNoFont = 0x1234;
  // The first item needs a glyph from the font server, the second switches to a font that exists,
  // and the third to one that does not.
  const std::string items = "\1\0A"s + FontSwitch(term) + FontSwitch(kNoFont);
  const int asked = script_.Received(Script::kQueryXBitmaps16);
  const auto drawn =
      xcb_poly_text_8_checked(client, pixmap, gc, 0, 10, items.size(), reinterpret_cast<const uint8_t*>(items.data()));
  // The request is only buffered until now. Without the flush the wait below would see no new
  // request.
  xcb_flush(client);
  ASSERT_TRUE(Eventually([&] { return script_.Received(Script::kQueryXBitmaps16) == asked + 1; }));

  // The GC can be queried as a font, and it already answers with the metrics of "term" although
  // the text is not finished.
  EXPECT_EQ(other.Metrics(gc), other.Metrics(term));
  xcb_free_pixmap(other, pixmap);
  // Another connection has no order with the first, so the pixmap must be known to be gone before
  // the glyphs are released.
  ASSERT_TRUE(other.Sync());
  script_.ReleaseLateBitmaps();
  EXPECT_EQ(client.ErrorOf(drawn), XCB_FONT);
}

// A client that needs glyphs which another client's request is already fetching waits for that request.
TEST_F(FontServer, ClientsShareAGlyphRequest) {
  constexpr xcb_rectangle_t kArea{0, 0, 16, 16};
  constexpr uint32_t kInk = 0xFFFFFF;
  const testing::XServer server(Options());
  const FontClient first(server);
  const FontClient second(server);
  const FontClient looking(server);  // the other two wait
  const auto startDrawing = [&](const FontClient& client, xcb_font_t font, const std::string& items) {
    const xcb_pixmap_t pixmap = client.CreatePixmap(kArea.width, kArea.height);
    const xcb_gcontext_t gc = client.CreateGC(pixmap, {{XCB_GC_FOREGROUND, 0}, {XCB_GC_FONT, font}});
    // A new pixmap has undefined contents. Filling it with 0 first lets a later pixel other than 0
    // count as ink.
    xcb_poly_fill_rectangle(client, pixmap, gc, 1, &kArea);
    client.ChangeGC(gc, {{XCB_GC_FOREGROUND, kInk}});
    const auto drawn = xcb_poly_text_8_checked(client, pixmap, gc, 0, kArea.height, items.size(),
                                               reinterpret_cast<const uint8_t*>(items.data()));
    xcb_flush(client);
    return std::pair(pixmap, drawn);
  };

  const xcb_font_t late = first.OpenFont("late");
  const int asked = script_.Received(Script::kQueryXBitmaps16) + 1;
  const auto firstDrawing = startDrawing(first, late, "\1\0A"s);
  ASSERT_TRUE(Eventually([&] { return script_.Received(Script::kQueryXBitmaps16) == asked; }));
  // The second text draws with a local font first, so that its ink shows when it has come to the glyph.
  const std::string items = "\1\0A"s + FontSwitch(second.OpenFont("late")) + "\1\0A"s;
  const auto secondDrawing = startDrawing(second, second.OpenFont("fixed"), items);
  // Once fewer than 16 * 16 = 256 pixels are 0, the local "A" has been drawn, and the text has
  // come to the font it must wait for.
  ASSERT_TRUE(
      Eventually([&] { return looking.Pixels(secondDrawing.first, kArea).Count(0) < kArea.width * kArea.height; }));
  EXPECT_EQ(script_.Received(Script::kQueryXBitmaps16), asked);

  script_.ReleaseLateBitmaps();
  EXPECT_EQ(first.ErrorOf(firstDrawing.second), 0);
  EXPECT_EQ(second.ErrorOf(secondDrawing.second), 0);
  EXPECT_EQ(script_.Received(Script::kQueryXBitmaps16), asked);
}

TEST_F(FontServer, ServesTheDefaultFontAndFillsTheCache) {
  testing::XServerOptions options = Options({{Setting::CacheFonts, 1}});
  options.strings[StringSetting::DefaultFont] = "term";
  const testing::XServer server(options);
  EXPECT_EQ(cache_.Read("fonts.dir"), "1\nfnt00001.fon   "s + kTerminalName + '\n');
  // The font was asked for as "term" but is cached under its full name, so an alias has to lead
  // from one to the other.
  EXPECT_EQ(cache_.Read("fonts.ali"), "term "s + kTerminalName + '\n');

  server.Reset();
  const FontClient client(server);
  EXPECT_EQ(client.ImageText(client.OpenFont("term"), "A", 6, 4), kTerminalA);
  // The single opening was made when the server started. After the reset the font comes from the
  // cache.
  EXPECT_EQ(script_.Received(Script::kOpenBitmapFont), 1);

  // A server that cannot be reached is left out without spoiling the path.
  EXPECT_EQ(client.SetFontPath({"tcp/127.0.0.1:" + std::to_string(testing::FreePort()), "tcp/noport"}), 0);
  EXPECT_EQ(client.FontPath().size(), 1);
}

}  // namespace
}  // namespace xserver
