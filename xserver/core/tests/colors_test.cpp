// Colormaps, colour names, and the resources that GCs and cursors hold on to.
#include <filesystem>
#include <fstream>

#include "base/scope_guard.h"
#include "xserver/core/colors/color_names.h"
#include "xserver/core/colors/colormaps.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/tests/watching_client.h"

namespace testing {
namespace {

// Drives colormaps, colour names, GCs and cursors, mostly with protocol requests from simulated
// clients, and calls the server directly where the test needs a visual, a hook or an allocator of
// its own. Ids and pixels taken from one reply become the arguments of the next request, so the
// steps within a test depend on their order. Two clients take part wherever ownership matters: one
// frees or disconnects, and the other shows what is still held. Hooks and allocators are plain
// function pointers, so what they record lives in statics that a test resets before use.
struct Colors : TwoClients {
  // Makes a map on the screen's second visual, which the tests use as a palette of 256 cells. With
  // the default `alloc` the cells start out free, so a test decides who takes them.
  uint32_t CreatePalette(uint8_t alloc = XCB_COLORMAP_ALLOC_NONE) {
    const uint32_t id = client.NewId();
    client.Do(XCB_CREATE_COLORMAP, alloc, {id, root, screen.visuals[1].id});
    return id;
  }
  // Red and green share one word of the request and blue fills half of the next. In the reply the
  // pixel is at offset 16, where callers read it.
  static XPacket Alloc(WatchingClient& by, uint32_t map, int red, int green = 0, int blue = 0) {
    return by.Query(XCB_ALLOC_COLOR, 0, {map, Halves(red, green), Halves(blue, 0)});
  }
  // Asks for `count` writable cells without planes, not necessarily contiguous. Gives the error
  // code, 0 when the cells were granted.
  static int AllocCells(WatchingClient& by, uint32_t map, int count) {
    return by.ErrorOf(XCB_ALLOC_COLOR_CELLS, false, {map, Halves(count, 0)});
  }
  // Only the red flag is set, so the zeros sent for green and blue are not stored.
  int Store(uint32_t map, uint32_t pixel, int red) {
    return client.ErrorOf(XCB_STORE_COLORS, 0, {map, pixel, Halves(red, 0), Halves(0, XCB_COLOR_FLAG_RED)});
  }
  // The colours of a QueryColors reply begin at offset 32, red first. Just the high byte is kept:
  // a stored 0x7777 reads as 0x77.
  int Red(uint32_t map, uint32_t pixel) { return client.Query(XCB_QUERY_COLORS, 0, {map, pixel}).U16(32) >> 8; }

  const xserver::ScreenRec& screen = *xserver::RootWindow()->screen;
};

TEST_F(Colors, ATrueColorMapIsReadOnly) {
  // Pixels of 24 bits end at 0xFFFFFF, so bit 24 lies outside the visual.
  EXPECT_EQ(client.ErrorOf(XCB_QUERY_COLORS, 0, {screen.defColormap, 0x1000000}), XCB_VALUE);
  EXPECT_EQ(AllocCells(client, screen.defColormap, 1), XCB_ALLOC);
  EXPECT_EQ(Store(screen.defColormap, 0, 0), XCB_ACCESS);
}

// A read-only cell belongs to each client that allocated it. The first client's second free is
// refused because its own share is gone, and 256 cells can't be had while the other client still
// holds one. Its disconnection gives that one back.
TEST_F(Colors, SharedCellsAreFreeWhenTheirLastUserGoes) {
  const uint32_t map = CreatePalette();
  const uint32_t pixel = Alloc(client, map, 0x8000).U32(16);
  EXPECT_EQ(Alloc(other, map, 0x8000).U32(16), pixel);
  EXPECT_EQ(Store(map, pixel, 0), XCB_ACCESS);
  client.Do(XCB_FREE_COLORS, 0, {map, 0, pixel});
  EXPECT_EQ(client.ErrorOf(XCB_FREE_COLORS, 0, {map, 0, pixel}), XCB_ACCESS);
  EXPECT_EQ(AllocCells(client, map, 256), XCB_ALLOC);
  other.Disconnect();
  EXPECT_EQ(AllocCells(client, map, 256), 0);
  // The 256 cells are now private and writable, so none can be shared for a read-only colour and
  // none is free.
  EXPECT_EQ(Alloc(client, map, 0x8000).ErrorCode(), XCB_ALLOC);
}

TEST_F(Colors, ACellIsSharedOnlyAsOftenAsCanBeCounted) {
  const uint32_t map = CreatePalette();
  // One client asks for the same black each time. 32767 successes in a map of 256 cells are
  // possible only by sharing, and the next request reaches the limit of the count.
  for (int count = 0; count < 32767; ++count) ASSERT_EQ(Alloc(client, map, 0).ErrorCode(), 0);
  EXPECT_EQ(Alloc(client, map, 0).ErrorCode(), XCB_ALLOC);
}

TEST_F(Colors, PlanesAreWritableAndMoveToACopy) {
  const uint32_t map = CreatePalette();
  const XPacket cells = client.Query(XCB_ALLOC_COLOR_CELLS, true, {map, Halves(1, 2)});
  // The reply lists the one pixel at 32 and the two plane masks at 36 and 40. With both masks
  // added this is the last of the four cells (1 colour times 2 to the power of 2).
  const uint32_t pixel = cells.U32(32) | cells.U32(36) | cells.U32(40);
  // Contiguous planes are adjacent bits, so the second mask is twice the first.
  EXPECT_EQ(cells.U32(40), 2 * cells.U32(36));
  EXPECT_EQ(Store(map, pixel, 0x7777), 0);
  const uint32_t copy = client.NewId();
  client.Do(XCB_COPY_COLORMAP_AND_FREE, 0, {copy, map});
  EXPECT_EQ(Red(copy, pixel), 0x77);
  // Getting all 256 cells of the old map proves that the copy took the client's cells out of it.
  EXPECT_EQ(AllocCells(other, map, 256), 0);

  // Pixels that differ only in their green plane share their red.
  const XPacket planes = client.Query(XCB_ALLOC_COLOR_PLANES, false, {copy, Halves(1, 1), Halves(1, 0)});
  // Offsets 12 and 16 hold the red and green masks. The red is stored through the pixel without
  // the green bit and read back through the one with it.
  EXPECT_EQ(Store(copy, planes.U32(32) | planes.U32(12), 0x5555), 0);
  EXPECT_EQ(Red(copy, planes.U32(32) | planes.U32(12) | planes.U32(16)), 0x55);
}

TEST_F(Colors, ScatteredPlanesFillAFragmentedMap) {
  const uint32_t map = CreatePalette();
  ASSERT_EQ(AllocCells(client, map, 256), 0);
  // Leaves exactly cells 0, 1, 4 and 5 free. The zero after the map is the plane mask.
  client.Do(XCB_FREE_COLORS, 0, {map, 0, 0, 1, 4, 5});
  // Two adjacent plane bits would need four cells such as 0, 1, 2 and 3, which are not free
  // together. Separate bits 1 and 4 do fit: 0, 1, 4 and 1 | 4 = 5.
  EXPECT_EQ(client.ErrorOf(XCB_ALLOC_COLOR_CELLS, true, {map, Halves(1, 2)}), XCB_ALLOC);
  const XPacket cells = client.Query(XCB_ALLOC_COLOR_CELLS, false, {map, Halves(1, 2)});
  EXPECT_EQ((Words{cells.U32(32), cells.U32(36), cells.U32(40)}), (Words{0, 1, 4}));
}

TEST_F(Colors, AWindowLosesAFreedColormap) {
  const uint32_t map = client.NewId();
  client.Do(XCB_CREATE_COLORMAP, 0, {map, root, screen.rootVisual});
  const uint32_t window = other.CreateWindow(root, {0, 0, 1, 1}, XCB_EVENT_MASK_COLOR_MAP_CHANGE);
  // The palette is on a different visual from the window's, so it does not match.
  EXPECT_EQ(other.ErrorOf(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, {window, XCB_CW_COLORMAP, CreatePalette()}), XCB_MATCH);
  other.Do(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, {window, XCB_CW_COLORMAP, map});
  // The map goes with the client that made it. The window's owner therefore has two notices: one
  // for the map being set, and one with None for its loss.
  client.Disconnect();
  const std::vector<XPacket> events = other.TakePackets();
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ((Words{events[0].U32(8), events[1].U32(8)}), (Words{map, XCB_NONE}));
}

// The simulated screen offers no DirectColor visual, so the colormap is made on one of its own: four
// bits a channel, red lowest.
struct DirectColors : TwoClients {
  // Each channel has its own 16 cells, and a pixel holds one index for each. 0x101 means red 1,
  // green 0 and blue 1.
  static inline const xserver::VisualRec kVisual{.id = 0x7777,
                                                 .visualClass = xserver::VisualClass::DirectColor,
                                                 .bitsPerRgb = 8,
                                                 .colormapEntries = 16,
                                                 .planes = 12,
                                                 .redMask = 0x00F,
                                                 .greenMask = 0x0F0,
                                                 .blueMask = 0xF00,
                                                 .offsetRed = 0,
                                                 .offsetGreen = 4,
                                                 .offsetBlue = 8};
  // Static because the hook is a function pointer and its lambda can't capture. The contents last
  // from test to test, so a test clears them before it counts.
  static inline std::vector<uint32_t> shownPixels;
  static inline std::vector<uint32_t> freedCells;

  // The map is made by a direct call because a request could not name this visual. It is given to
  // the client's index, so that the client's requests can use it. A failure is an EXPECT, since a
  // fatal assertion can't be used in a constructor.
  DirectColors() {
    screen.StoreColors = [](xserver::ColormapRec&, std::span<const xserver::ColorItem> items) {
      for (const xserver::ColorItem& item : items) shownPixels.push_back(item.pixel);
    };
    EXPECT_EQ(xserver::CreateColormap(map, screen, kVisual, xserver::ColormapAlloc::None, client.Record().index).status,
              xserver::Success);
  }
  // Runs before the base class's destructor, so nothing is recorded from there on.
  ~DirectColors() override { screen.StoreColors = nullptr; }

  Words Query(uint32_t pixel) {
    const XPacket reply = client.Query(XCB_QUERY_COLORS, 0, {map, pixel});
    return {reply.U16(32), reply.U16(34), reply.U16(36)};
  }
  // One entry of a StoreColors request in three words, with the flags of all three channels set.
  static Words Item(uint32_t pixel, int red, int green, int blue) {
    return {pixel, Halves(red, green), Halves(blue, XCB_COLOR_FLAG_RED | XCB_COLOR_FLAG_GREEN | XCB_COLOR_FLAG_BLUE)};
  }

  // Not const, since the fixture assigns to the screen's hook.
  xserver::ScreenRec& screen = *xserver::RootWindow()->screen;
  const uint32_t map = client.NewId();
};

// Index 0 of each channel is read-only and index 1 writable. A pixel that fails on its green or blue
// cell keeps what was stored in the channels before it, and is not shown.
TEST_F(DirectColors, StoresAreMadeChannelByChannel) {
  ASSERT_EQ(client.Query(XCB_ALLOC_COLOR, 0, {map, Halves(0x1000, 0x2000), Halves(0x3000, 0)}).U32(16), 0);
  const XPacket cells = client.Query(XCB_ALLOC_COLOR_CELLS, false, {map, Halves(1, 0)});
  ASSERT_EQ(cells.U32(32), 0x111);
  // Drops whatever the allocations above may have shown.
  shownPixels.clear();

  // The second item stores red 0x7000 and fails on read-only green 0. The third stores red 0x8000
  // and green 0x8100 and fails on blue 0. Blue keeps the first item's 0x6000.
  Words items = Item(0x111, 0x4000, 0x5000, 0x6000);
  for (const Words& item : {Item(0x101, 0x7000, 0x7100, 0x7200), Item(0x011, 0x8000, 0x8100, 0x8200)})
    items.insert(items.end(), item.begin(), item.end());
  const XPacket error = client.Query(XCB_STORE_COLORS, 0, [&] {
    Words words{map};
    words.insert(words.end(), items.begin(), items.end());
    return words;
  }());
  EXPECT_EQ(error.ErrorCode(), XCB_ACCESS);
  // The error names the last pixel that failed, not the first.
  EXPECT_EQ(error.U32(4), 0x011);
  EXPECT_EQ(Query(0x111), (Words{0x8000, 0x8100, 0x6000}));
  EXPECT_EQ(Query(0), (Words{0x1000, 0x2000, 0x3000}));
  EXPECT_EQ(shownPixels, Words{0x111});
  EXPECT_EQ(client.ErrorOf(XCB_STORE_COLORS, 0,
                           [&] {
                             Words words{map};
                             // Bit 12 is above the visual's 12 planes.
                             const Words outside = Item(0x1111, 0, 0, 0);
                             words.insert(words.end(), outside.begin(), outside.end());
                             return words;
                           }()),
            XCB_VALUE);
}

// A proxy that holds the colormap hears of every channel's freed cells; one that does not loses its
// smart grab for the red cell only.
TEST_F(DirectColors, AProxyHearsOfTheFreedCellsOfEachChannel) {
  // Takes read-only cell 0 in each channel, so that the writable pixel below gets index 1
  // throughout.
  ASSERT_EQ(client.ErrorOf(XCB_ALLOC_COLOR, 0, {map, 0, 0}), 0);
  const uint32_t pixel = client.Query(XCB_ALLOC_COLOR_CELLS, false, {map, Halves(1, 0)}).U32(32);
  ASSERT_EQ(pixel, 0x111);
  const base::ScopedValue hooks{xserver::lbxHooks, xserver::LbxHooks{}};
  static bool grabbed;
  static int disabled;
  grabbed = true;
  disabled = 0;
  freedCells.clear();
  xserver::lbxHooks.CheckCmapGrabbed = [](xserver::ColormapRec&) { return grabbed; };
  xserver::lbxHooks.AddFreeCellToEvent = [](xserver::ColormapRec&, uint32_t cell) { freedCells.push_back(cell); };
  xserver::lbxHooks.DisableSmartGrab = [](xserver::ColormapRec&) { ++disabled; };
  client.Do(XCB_FREE_COLORS, 0, {map, 0, pixel});
  // Each cell is reported at its channel's place in the pixel: red, then green, then blue.
  EXPECT_EQ(freedCells, (Words{0x001, 0x010, 0x100}));

  grabbed = false;
  const uint32_t again = client.Query(XCB_ALLOC_COLOR_CELLS, false, {map, Halves(1, 0)}).U32(32);
  client.Do(XCB_FREE_COLORS, 0, {map, 0, again});
  EXPECT_EQ(disabled, 1);
}

TEST(ColorNames, IgnoreCaseAndBadLines) {
  const xserver::ColorNames names{
      "! comment\n1 2 3\t\tSea Green\r\n9 9 9 sea green\n256 0 0 big\n1 2 short\n4 5 6 last"};
  // The first of two equal names wins, and a level below 255 is multiplied by 256.
  EXPECT_EQ(names.Find("SEA green").value().blue, 3 * 256);
  EXPECT_TRUE(names.Find("last"));
  for (const char* name : {"big", "short", "sea", ""}) EXPECT_FALSE(names.Find(name)) << name;
}

TEST(ColorNames, AFailedLoadKeepsWhatItReadForTheNextTry) {
  static int allocationsLeft;
  static xserver::HeapLibrary failing = xserver::StandInHeapLibrary();
  failing.Allocate = [](size_t size) {
    // The count goes on below zero, so allocation stays refused until a test step sets it again.
    return allocationsLeft-- > 0 ? xserver::StandInHeapLibrary().Allocate(size) : nullptr;
  };
  const std::string path = (std::filesystem::temp_directory_path() / "colors-test-rgb.txt").string();
  // The temporary stream closes at the end of the statement, so the text is in the file before it
  // is loaded.
  std::ofstream{path} << "1 1 1 first\n2 2 2 second\n3 3 3 third\n4 4 4 fourth\n5 5 5 last\n";
  xserver::ActiveSetting(xserver::StringSetting::ColorDatabaseFile) = path;
  const base::ScopeExit restore{[] {
    xserver::UseHeapLibrary(nullptr);
    xserver::FreeColorDatabase();
  }};
  xserver::UseHeapLibrary(&failing);
  // Drops any database loaded earlier, which would otherwise let the load succeed without reading
  // the file.
  xserver::FreeColorDatabase();

  allocationsLeft = 0;  // not even the buffer of the file
  EXPECT_FALSE(xserver::OsInitColors());
  // Enough for part of the file only. The names read so far are kept but can't be looked up yet.
  allocationsLeft = 4;
  EXPECT_FALSE(xserver::OsInitColors());
  EXPECT_FALSE(xserver::OsLookupColor("first"));
  allocationsLeft = 0;
  // Succeeds without a single allocation, on what the failed try kept, so the last line is
  // missing.
  EXPECT_TRUE(xserver::OsInitColors());
  EXPECT_TRUE(xserver::OsLookupColor("first"));
  EXPECT_FALSE(xserver::OsLookupColor("last"));
  std::filesystem::remove(path);
}

TEST(ColorNames, ReadALongLineInPiecesOf400Characters) {
  // The x's fill the first piece and the rest counts as a line of its own. After 399 y's the digit
  // 1 still belongs to the first piece, which leaves two numbers before "kept", one too few.
  const xserver::ColorNames names{std::string(400, 'x') + "255 128 0 tail\n" + std::string(399, 'y') + "1 2 3 kept\n"};
  const xserver::Rgb tail = names.Find("tail").value();
  // Level 255 becomes the full 65535, not 255 * 256 = 65280, while 128 becomes 32768.
  EXPECT_EQ((std::tuple{tail.red, tail.green, tail.blue}), (std::tuple{65535, 32768, 0}));
  EXPECT_FALSE(names.Find("kept"));
}

struct HeldResources : TwoClients {
  uint32_t CreatePixmap(uint8_t depth) {
    const uint32_t id = client.NewId();
    client.Do(XCB_CREATE_PIXMAP, depth, {id, root, Halves(8, 8)});
    return id;
  }
};

TEST_F(HeldResources, GCValuesAreCheckedAndATileOutlivesItsId) {
  const uint32_t bitmap = CreatePixmap(1);
  const uint32_t tile = CreatePixmap(24);
  const uint32_t gc = client.NewId();
  client.Do(XCB_CREATE_GC, 0, {gc, root, XCB_GC_TILE, tile});
  // Each value is just past its range or of the wrong kind: functions end at 15 and line styles at
  // 2, a tile needs the depth of the GC and a stipple depth 1. Bit 23 is the first beyond the GC's
  // 23 components.
  const std::tuple<uint32_t, uint32_t, int> cases[] = {
      {XCB_GC_FUNCTION, 16, XCB_VALUE},    {XCB_GC_LINE_STYLE, 3, XCB_VALUE},
      {XCB_GC_TILE, bitmap, XCB_MATCH},    {XCB_GC_STIPPLE, tile, XCB_MATCH},
      {XCB_GC_CLIP_MASK, 999, XCB_PIXMAP}, {XCB_GC_FONT, 999, XCB_FONT},
      {XCB_GC_DASH_LIST, 0, XCB_VALUE},    {1 << 23, 0, XCB_VALUE},
  };
  for (const auto& [field, value, error] : cases)
    EXPECT_EQ(client.ErrorOf(XCB_CHANGE_GC, 0, {gc, field, value}), error) << field;
  // Two dashes, 4 and 0; a dash of length zero is refused.
  EXPECT_EQ(client.ErrorOf(XCB_SET_DASHES, 0, {gc, Halves(0, 2), 0x0004}), XCB_VALUE);
  // The first rectangle is at y 5 and the second at y 0, which contradicts the order claimed.
  EXPECT_EQ(client.ErrorOf(XCB_SET_CLIP_RECTANGLES, XCB_CLIP_ORDERING_Y_SORTED,
                           {gc, 0, Halves(0, 5), Halves(1, 1), 0, Halves(1, 1)}),
            XCB_MATCH);

  client.Do(XCB_FREE_PIXMAP, 0, {tile});
  const uint32_t copy = other.NewId();
  other.Do(XCB_CREATE_GC, 0, {copy, root, 0});
  // Copies all 23 components. The tile has lost its id by now, and once the first client goes the
  // copy's reference is what keeps it for the drawing below.
  other.Do(XCB_COPY_GC, 0, {gc, copy, (1 << 23) - 1});
  client.Disconnect();
  other.Do(XCB_POLY_POINT, 0, {root, copy, 0});
}

TEST_F(HeldResources, ACursorIsCheckedAndOutlivesItsClient) {
  const uint32_t bitmap = CreatePixmap(1);
  const uint32_t cursor = client.NewId();
  // The same cursor id serves for each try, as a refused request leaves it unused.
  const auto create = [&](uint32_t source, int hotX) {
    return client.ErrorOf(XCB_CREATE_CURSOR, 0, {cursor, source, bitmap, 0, 0, 0, Halves(hotX, 0)});
  };
  EXPECT_EQ(create(CreatePixmap(24), 0), XCB_MATCH);
  // The bitmap is 8 wide, so 7 is the last column a hotspot may have.
  EXPECT_EQ(create(bitmap, 9), XCB_MATCH);
  EXPECT_EQ(create(bitmap, 7), 0);
  const uint32_t window = other.Show(root, {0, 0, 640, 480});
  other.Do(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, {window, XCB_CW_CURSOR, cursor});
  client.Disconnect();
  // The cursor's id went with its client, so the window is what still holds it until here.
  other.Do(XCB_DESTROY_WINDOW, 0, {window});
}

}  // namespace
}  // namespace testing
