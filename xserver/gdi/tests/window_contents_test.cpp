// Clipping, exposures, gravity and backing store.
#include <xcb/xcbext.h>

#include "xserver/gdi/tests/painter.h"

namespace testing {
namespace {

constexpr uint32_t kExposure = XCB_EVENT_MASK_EXPOSURE;

TEST(WindowContents, UncoveringExposesUnlessThereIsBackingStore) {
  const Painter x{{{Setting::BackingStoreMode, 1}, {Setting::SaveUnders, 1}}};
  // The cases are neither kind of saving, backing store on the child, and save-under on the cover.
  // Just the first may produce an exposure.
  for (const auto& [backed, saveUnder] : {std::pair{0u, 0u}, {1u, 0u}, {0u, 1u}}) {
    const xcb_window_t top = x.Window(120, 120);
    const xcb_window_t child =
        x.client.CreateWindow(top, {0, 0, 100, 100},
                              {{XCB_CW_BACK_PIXEL, 1}, {XCB_CW_EVENT_MASK, kExposure}, {XCB_CW_BACKING_STORE, backed}});
    const xcb_window_t cover =
        x.client.CreateWindow(top, {25, 25, 50, 50}, {{XCB_CW_BACK_PIXEL, 2}, {XCB_CW_SAVE_UNDER, saveUnder}});
    x.client.MapAndWait(child);
    x.client.MapAndWait(cover);
    // Painting happens while the cover is up, so the hidden square can come back only if the
    // server kept pixels that were not on the screen.
    x.Paint(child, 100, 100, 24, Noise(1));
    x.client.TakeEvents();
    if (backed) EXPECT_TRUE(x.Shows(child, 100, 100, Noise(1)));

    xcb_unmap_window(x.client, cover);
    const auto events = x.Events<xcb_expose_event_t>(XCB_EXPOSE);
    const bool kept = backed || saveUnder;
    ASSERT_EQ(events.size(), kept ? 0 : 1);
    for (const auto& e : events)
      EXPECT_EQ(std::tuple(e.x, e.y, e.width, e.height, e.count), std::tuple(25, 25, 50, 50, 0));
    // Without saving, the uncovered square shows the background 1 until the client redraws it.
    EXPECT_TRUE(x.Shows(child, 100, 100, [&](int i, int j) {
      return kept || !Inside({25, 25, 50, 50}, i, j) ? Noise(1)(i, j) : 1;
    }));
    xcb_destroy_window(x.client, top);
  }
}

TEST(WindowContents, AVirtualStoreReportsWhatItCannotRestore) {
  const Painter x;
  const xcb_window_t top = x.Window(120, 120);
  const xcb_window_t child = x.client.CreateWindow(
      top, {0, 0, 100, 100}, {{XCB_CW_BACK_PIXEL, 1}, {XCB_CW_EVENT_MASK, kExposure}, {XCB_CW_BACKING_STORE, 1}});
  const xcb_window_t cover = x.client.CreateWindow(top, {25, 25, 50, 50}, {{XCB_CW_BACK_PIXEL, 2}});
  x.client.MapAndWait(child);
  for (const uint32_t background : {1, 3}) {
    x.client.MapAndWait(cover);
    // Nothing is drawn in the child, so its hidden part is plain background. In the first pass the
    // attribute is set to the value it has, and uncovering needs no event. In the second it
    // becomes 3 while the part is covered, so the part is painted with 3 and reported.
    x.client.ChangeAttributes(child, {{XCB_CW_BACK_PIXEL, background}});
    x.client.TakeEvents();
    xcb_unmap_window(x.client, cover);
    EXPECT_EQ(x.Events<xcb_expose_event_t>(XCB_EXPOSE).size(), background == 1 ? 0 : 1);
    EXPECT_EQ(x.client.Pixels(child, {25, 25, 50, 50}).Count(background), 50 * 50);
  }
}

// The contents move right with the bit gravity; what moves under the child is saved before the child covers it.
TEST(WindowContents, BitGravityKeepsWhatMovesUnderAChild) {
  const Painter x;
  const xcb_window_t top = x.Window(140, 120);
  const xcb_window_t backed = x.client.CreateWindow(top, {0, 0, 100, 100},
                                                    {{XCB_CW_BACK_PIXEL, 1},
                                                     {XCB_CW_BIT_GRAVITY, XCB_GRAVITY_SOUTH_EAST},
                                                     {XCB_CW_EVENT_MASK, kExposure},
                                                     {XCB_CW_BACKING_STORE, 1}});
  // The child keeps its place as its parent grows, because the default window gravity is
  // north-west.
  const xcb_window_t child = x.client.CreateWindow(backed, {40, 0, 20, 100}, {{XCB_CW_BACK_PIXEL, 2}});
  x.client.MapAndWait(backed);
  x.client.MapAndWait(child);
  x.Paint(backed, 100, 100, 24, Noise(1));

  const uint32_t width = 120;
  // Growing from 100 to 120 columns moves the contents 20 to the right. Columns 20 to 39, visible
  // until now, end up under the child at 40 to 59.
  xcb_configure_window(x.client, backed, XCB_CONFIG_WINDOW_WIDTH, &width);
  x.client.TakeEvents();
  xcb_unmap_window(x.client, child);
  EXPECT_TRUE(x.Events<xcb_expose_event_t>(XCB_EXPOSE).empty());
  EXPECT_TRUE(x.Shows(backed, 120, 100, [](int i, int j) { return i < 20 ? 1 : Noise(1)(i - 20, j); }));
}

// Hidden parts that only show the background reach a copy's destination as the GC would draw them.
TEST(WindowContents, CopiedBackgroundKeepsToThePlaneMaskAndClip) {
  const Painter x;
  const xcb_window_t top = x.Window(120, 120);
  const xcb_window_t backed =
      x.client.CreateWindow(top, {0, 0, 100, 100},
                            {{XCB_CW_BACK_PIXEL, 0x123456}, {XCB_CW_EVENT_MASK, kExposure}, {XCB_CW_BACKING_STORE, 1}});
  const xcb_window_t cover = x.client.CreateWindow(top, {50, 0, 50, 100}, {{XCB_CW_BACK_PIXEL, 2}});
  x.client.MapAndWait(backed);
  x.client.MapAndWait(cover);

  const xcb_pixmap_t copy = x.Pixmap(100, 100, [](int, int) { return 0xFFFFFF; });
  // Only the low byte may change, so 0x123456 copied over 0xFFFFFF gives 0xFFFF56, and the clip
  // below limits that to rows 0 to 49.
  const xcb_gcontext_t gc = x.client.CreateGC(copy, {{XCB_GC_PLANE_MASK, 0xFF}, {XCB_GC_GRAPHICS_EXPOSURES, 0}});
  const xcb_rectangle_t upperHalf{0, 0, 100, 50};
  xcb_set_clip_rectangles(x.client, XCB_CLIP_ORDERING_UNSORTED, gc, 0, 0, 1, &upperHalf);
  xcb_copy_area(x.client, backed, copy, gc, 0, 0, 0, 0, 100, 100);
  EXPECT_TRUE(x.Shows(copy, 100, 100, [](int, int j) { return j < 50 ? 0xFFFF56 : 0xFFFFFF; }));
  xcb_destroy_window(x.client, top);
}

// SHAPE's ShapeRectangles, setting the bounding shape.
void SetBoundingShape(const XClient& client, xcb_window_t window, std::vector<xcb_rectangle_t> rects) {
  const auto shape = client.Reply(xcb_query_extension_reply, xcb_query_extension(client, 5, "SHAPE"));
  ASSERT_TRUE(shape->present);
  constexpr uint8_t kRectangles = 1;
  // The length counts units of 4 bytes: 4 for the head and 2 for each rectangle, so three
  // rectangles make 10.
  const uint16_t units = static_cast<uint16_t>(4 + 2 * rects.size());
  // Fields of several bytes are written low byte first, which must agree with the byte order of
  // rects, sent as it lies in memory.
  const uint8_t head[16] = {shape->major_opcode,
                            kRectangles,
                            static_cast<uint8_t>(units),
                            static_cast<uint8_t>(units >> 8),
                            0,  // set
                            0,  // bounding
                            0,  // unsorted
                            0,
                            static_cast<uint8_t>(window),
                            static_cast<uint8_t>(window >> 8),
                            static_cast<uint8_t>(window >> 16),
                            static_cast<uint8_t>(window >> 24)};
  // xcb_send_request uses the two entries before the vector it is given, so the array starts with
  // two spare ones and parts + 2 is passed. The count of 2 leaves them out.
  iovec parts[4] = {{}, {}, {const_cast<uint8_t*>(head), sizeof head}, {rects.data(), rects.size() * 8}};
  const xcb_protocol_request_t request{.count = 2, .ext = nullptr, .opcode = 0, .isvoid = 1};
  // The raw flag keeps xcb from writing opcode and length into the head, which already has them.
  client.Check({xcb_send_request(client, XCB_REQUEST_CHECKED | XCB_REQUEST_RAW, parts + 2, &request)});
}

// A scroll to the right inside a shaped window: the shape leaves a visible column beside a lower saved box, which the
// column's copy into backing store overwrites before the saved box itself is copied, unless the source is taken first.
TEST(WindowContents, AScrollTakesHiddenPartsBeforeAnythingOverwritesThem) {
  const Painter x;
  const xcb_window_t top = x.Window(80, 120);
  const xcb_window_t backed = x.client.CreateWindow(
      top, {0, 0, 60, 100}, {{XCB_CW_BACK_PIXEL, 1}, {XCB_CW_EVENT_MASK, kExposure}, {XCB_CW_BACKING_STORE, 1}});
  SetBoundingShape(x.client, backed, {{0, 0, 10, 100}, {20, 50, 10, 10}, {40, 50, 10, 10}});
  const xcb_window_t cover = x.client.CreateWindow(top, {20, 50, 10, 10}, {{XCB_CW_BACK_PIXEL, 2}});
  x.client.MapAndWait(backed);
  x.client.MapAndWait(cover);
  // The box at (20, 50) is covered by now, so its pixels can survive only in the backing store.
  x.Paint(backed, 60, 100, 24, Noise(1));

  const xcb_gcontext_t gc = x.client.CreateGC(backed, {{XCB_GC_GRAPHICS_EXPOSURES, 0}});
  // The contents move 20 to the right: the column at 0 lands on the hidden box at (20, 50), and
  // that box lands on the one at (40, 50). The first target is thus the second source.
  xcb_copy_area(x.client, backed, backed, gc, 0, 0, 20, 0, 30, 100);
  EXPECT_TRUE(
      Matches(x.client.Pixels(backed, {40, 50, 10, 10}), [](int i, int j) { return Noise(1)(20 + i, 50 + j); }));
  x.client.TakeEvents();
  xcb_unmap_window(x.client, cover);
  EXPECT_TRUE(Matches(x.client.Pixels(backed, {20, 50, 10, 10}), [](int i, int j) { return Noise(1)(i, 50 + j); }));
  EXPECT_TRUE(x.Events<xcb_expose_event_t>(XCB_EXPOSE).empty());
  xcb_destroy_window(x.client, top);
}

TEST(WindowContents, ManyRectanglesAreExposedAsOne) {
  const Painter x;
  const xcb_window_t top = x.Window(120, 10, {{XCB_CW_EVENT_MASK, kExposure}});
  for (int16_t child = 0; child < 26; ++child) {
    xcb_map_window(x.client, x.client.CreateWindow(top, {static_cast<int16_t>(4 * child + 2), 0, 2, 10}));
    // Children two columns wide stand every four columns from column 2 on. With 24 of them 25
    // strips of the parent stay visible and each is an event; with 25 there are 26 strips, and one
    // event covers them.
    if (child != 23 && child != 24) continue;
    x.client.TakeEvents();
    // A width and height of 0 reach to the window's far edges, so the whole window is cleared, and
    // the flag asks for exposures.
    xcb_clear_area(x.client, true, top, 0, 0, 0, 0);
    const auto events = x.Events<xcb_expose_event_t>(XCB_EXPOSE);
    ASSERT_EQ(events.size(), child == 23 ? 25 : 1);
    // The count tells how many events are still to come, so the first of 25 says 24.
    EXPECT_EQ(events.front().count, events.size() - 1);
  }
}

TEST(WindowContents, TilesOfParentRelativeWindowsFollowTheParent) {
  const Painter x;
  const xcb_window_t top = x.Window(60, 60);
  x.client.ChangeAttributes(top, {{XCB_CW_BACK_PIXMAP, x.Pixmap(7, 5, Noise(1))}});
  // Setting a background does not repaint the window, so it is cleared to show the tile.
  xcb_clear_area(x.client, false, top, 0, 0, 0, 0);
  const XValues attributes{{XCB_CW_BACK_PIXMAP, XCB_BACK_PIXMAP_PARENT_RELATIVE},
                           {XCB_CW_BORDER_PIXMAP, x.Pixmap(50, 3, Noise(2))}};
  x.client.MapAndWait(x.client.CreateWindow(top, {10, 11, 20, 20}, attributes, 3));
  // Both patterns are looked up in the parent's coordinates, with no offset for the child at (10,
  // 11). Its border takes 3 columns on each side of the 20, which makes 26.
  EXPECT_TRUE(x.Shows(top, 60, 60, [](int i, int j) {
    const bool border = Inside({10, 11, 26, 26}, i, j) && !Inside({13, 14, 20, 20}, i, j);
    return border ? Repeated(Noise(2), 50, 3)(i, j) : Repeated(Noise(1), 7, 5)(i, j);
  }));
}

// The border's tile has the origin of the background, which for a top-level window is the root's, wherever it moves.
TEST(WindowContents, BordersOfParentRelativeTopLevelsFollowTheRoot) {
  const Painter x;
  const xcb_window_t top = x.client.CreateWindow(x.client.Root(), {40, 41, 20, 20},
                                                 {{XCB_CW_BACK_PIXMAP, XCB_BACK_PIXMAP_PARENT_RELATIVE},
                                                  {XCB_CW_BORDER_PIXMAP, x.Pixmap(50, 7, Noise(2))},
                                                  {XCB_CW_OVERRIDE_REDIRECT, 1}},
                                                 3);
  x.client.MapAndWait(top);
  for (const int16_t moved : {0, 1, 5}) {
    const uint32_t corner[] = {40u + moved, 41u + moved};
    xcb_configure_window(x.client, top, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
    // The configured position is that of the border's outer corner, while (0, 0) in the window
    // lies inside the border; hence the read starts at -3 and is 20 + 2 * 3 wide.
    const Image image = x.client.Pixels(top, {-3, -3, 26, 26});
    EXPECT_TRUE(Matches(image, [&](int i, int j) {
      const bool border = !Inside({3, 3, 20, 20}, i, j);
      // Inside the border lies whatever the root shows, which the test cannot know. The image is
      // compared with itself there, so only the border counts.
      return border ? Repeated(Noise(2), 50, 7)(40 + moved + i, 41 + moved + j) : image.At(i, j);
    })) << moved;
  }
}

// Windows that a client keeps tiled with a pattern, redrawing only what is exposed, while the tree changes at random.
class RestlessTree {
 public:
  static constexpr int kSide = 90;
  static constexpr int kTile = 23;

  RestlessTree(const Painter& x, uint32_t seed, bool backed) : x_(x), random_(seed), backed_(backed) {
    tile_ = x.Pixmap(kTile, kTile, Noise(1));
    nodes_.push_back({x.Window(kSide, kSide), -1, {0, 0, kSide, kSide}});
    x.client.ChangeAttributes(nodes_[0].id, {{XCB_CW_EVENT_MASK, kExposure}});
    gc_ = x.client.CreateGC(nodes_[0].id, {{XCB_GC_FILL_STYLE, XCB_FILL_STYLE_TILED}, {XCB_GC_TILE, tile_}});
    Redraw(nodes_[0], {0, 0, kSide, kSide});
    // Windows 1 to 4 are children of the top-level one; 5 to 7 each go into any earlier window but
    // the top-level one.
    for (int index = 1; index < 8; ++index) AddWindow(index < 5 ? 0 : 1 + Below(index - 1));
  }

  std::string Change() {
    const int index = 1 + Below(nodes_.size() - 1);
    Node& node = nodes_[index];
    // The cases change the server's window and the node that models it together. If the two
    // parted, LooksRight would compare with a wrong picture.
    switch (Below(7)) {
      case 0:
        (node.mapped ? xcb_unmap_window : xcb_map_window)(x_.client, node.id);
        node.mapped = !node.mapped;
        return "map";
      case 1:
        Configure(index, Moved(node.place), node.border);
        return "move";
      case 2:
        Configure(index, Resized(Below(2) ? Moved(node.place) : node.place), node.border);
        return "resize";
      case 3:
        Configure(index, node.place, Below(4));
        return "border";
      case 4:
        Restack(index, Below(2));
        return "restack";
      case 5:
        node.phase = {Below(kTile), Below(kTile)};
        Redraw(node, {0, 0, node.place.width, node.place.height});
        return "draw";
      default:
        Scroll(node, Below(11) - 5, Below(11) - 5);
        return "scroll";
    }
  }

  void AnswerExposures() {
    for (const xcb_generic_event_t& any : x_.client.TakeEvents()) {
      ASSERT_NE(any.response_type, 0);
      // Both kinds of event keep the window and the rectangle at the same offsets, so one type
      // reads either.
      if (any.response_type != XCB_EXPOSE && any.response_type != XCB_GRAPHICS_EXPOSURE) continue;
      const auto& event = reinterpret_cast<const xcb_expose_event_t&>(any);
      Redraw(*std::ranges::find(nodes_, event.window, &Node::id),
             {static_cast<int16_t>(event.x), static_cast<int16_t>(event.y), event.width, event.height});
    }
  }

  AssertionResult LooksRight() const {
    return x_.Shows(nodes_[0].id, kSide, kSide, [&](int i, int j) { return PixelOf(0, i, j); });
  }

  xcb_window_t Top() const { return nodes_[0].id; }

 private:
  struct Node {
    xcb_window_t id;
    int parent;
    xcb_rectangle_t place;
    int border = 0;
    bool mapped = true;
    uint32_t bitGravity = XCB_GRAVITY_BIT_FORGET;
    uint32_t winGravity = XCB_GRAVITY_NORTH_WEST;
    Point phase{};
    std::vector<int> children{};  // from the top
  };

  int Below(size_t limit) { return static_cast<int>(random_() % limit); }

  xcb_rectangle_t Moved(xcb_rectangle_t place) {
    return {static_cast<int16_t>(Below(60) - 10), static_cast<int16_t>(Below(60) - 10), place.width, place.height};
  }
  xcb_rectangle_t Resized(xcb_rectangle_t place) {
    return {place.x, place.y, static_cast<uint16_t>(10 + Below(45)), static_cast<uint16_t>(10 + Below(45))};
  }

  void AddWindow(int parent) {
    // Window gravity picks from the first two values only, as the value 0 of the third would mean
    // unmapping there.
    const uint32_t gravities[] = {XCB_GRAVITY_NORTH_WEST, XCB_GRAVITY_SOUTH_EAST, XCB_GRAVITY_BIT_FORGET};
    Node node{0, parent, Resized(Moved({})), Below(3), true, gravities[Below(3)], gravities[Below(2)]};
    // The expected picture has no place for the background 0xABCDEF, so an area left without
    // redrawing shows up. The border pixel is the index of the node, which PixelOf returns for a
    // border.
    node.id = x_.client.CreateWindow(nodes_[parent].id, node.place,
                                     {{XCB_CW_BACK_PIXEL, 0xABCDEF},
                                      {XCB_CW_BORDER_PIXEL, static_cast<uint32_t>(nodes_.size())},
                                      {XCB_CW_BIT_GRAVITY, node.bitGravity},
                                      {XCB_CW_WIN_GRAVITY, node.winGravity},
                                      {XCB_CW_BACKING_STORE, backed_ ? Below(3) : 0},
                                      {XCB_CW_SAVE_UNDER, backed_ && Below(4) == 0},
                                      {XCB_CW_EVENT_MASK, kExposure}},
                                     node.border);
    xcb_map_window(x_.client, node.id);
    // The index must be taken before push_back, while it equals the current size. New windows
    // start on top, at the front of the list.
    nodes_[parent].children.insert(nodes_[parent].children.begin(), nodes_.size());
    nodes_.push_back(node);
  }

  void Configure(int index, xcb_rectangle_t place, int border) {
    Node& node = nodes_[index];
    const int32_t values[] = {place.x, place.y, place.width, place.height, border};
    xcb_configure_window(x_.client, node.id, 0x1F, values);
    const Point growth{place.width - node.place.width, place.height - node.place.height};
    // The contents follow the bottom right corner, and the tile's origin goes with them: from
    // width 30 to 40 the phase moves by 10. With the other gravities the phase stays, as the
    // contents are either held at the top left or given up and exposed.
    if (node.bitGravity == XCB_GRAVITY_SOUTH_EAST) node.phase = {node.phase.x + growth.x, node.phase.y + growth.y};
    for (const int child : node.children) {
      // The server moves these children by itself when the parent grows, so the model shifts them
      // without a request.
      if (nodes_[child].winGravity != XCB_GRAVITY_SOUTH_EAST) continue;
      nodes_[child].place.x += growth.x;
      nodes_[child].place.y += growth.y;
    }
    node.place = place;
    node.border = border;
  }

  void Restack(int index, bool raise) {
    const uint32_t mode = raise ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;
    xcb_configure_window(x_.client, nodes_[index].id, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    auto& siblings = nodes_[nodes_[index].parent].children;
    std::erase(siblings, index);
    siblings.insert(raise ? siblings.begin() : siblings.end(), index);
  }

  void Scroll(Node& node, int dx, int dy) {
    // The copy reads from (-dx, -dy), so the contents move by (dx, dy). What has no source is
    // reported by graphics exposures and redrawn later with the new phase.
    xcb_copy_area(x_.client, node.id, node.id, gc_, -dx, -dy, 0, 0, node.place.width, node.place.height);
    node.phase = {node.phase.x + dx, node.phase.y + dy};
  }

  void Redraw(const Node& node, xcb_rectangle_t area) const {
    const int32_t origin[] = {node.phase.x, node.phase.y};
    // All windows share one GC, so the origin has to be set before each fill.
    xcb_change_gc(x_.client, gc_, XCB_GC_TILE_STIPPLE_ORIGIN_X | XCB_GC_TILE_STIPPLE_ORIGIN_Y, origin);
    x_.Fill(node.id, gc_, area);
  }

  uint32_t PixelOf(int index, int i, int j) const {
    const Node& node = nodes_[index];
    for (const int number : node.children) {
      const Node& child = nodes_[number];
      const int u = i - child.place.x - child.border;
      const int v = j - child.place.y - child.border;
      // The distance to the nearest inner edge, negative outside it. With a border of 2, -1 is in
      // the border and gives the child's index, -3 is outside the child, and 0 or more goes on
      // into it.
      const int depth = std::min({u, v, child.place.width - 1 - u, child.place.height - 1 - v});
      // Children are tried from the top, so the first mapped hit hides the rest.
      if (child.mapped && depth >= -child.border) return depth < 0 ? number : PixelOf(number, u, v);
    }
    return Repeated(pattern_, kTile, kTile, node.phase.x, node.phase.y)(i, j);
  }

  const Painter& x_;
  std::mt19937 random_;
  bool backed_;
  const PixelRule pattern_ = Noise(1);
  xcb_pixmap_t tile_;
  xcb_gcontext_t gc_;
  std::vector<Node> nodes_;
};

void ExpectRightThroughChanges(const Painter& x, bool backed) {
  for (uint32_t seed = 0; seed < 4; ++seed) {
    RestlessTree tree{x, seed, backed};
    // Building the tree has caused exposures, and they have to be answered before the first
    // comparison.
    tree.AnswerExposures();
    for (int step = 0; step < 100; ++step) {
      const std::string change = tree.Change();
      tree.AnswerExposures();
      ASSERT_TRUE(tree.LooksRight()) << "seed " << seed << ", step " << step << ", after " << change;
    }
    xcb_destroy_window(x.client, tree.Top());
  }
}

TEST(WindowContents, ExposuresSufficeThroughAnyChangeOfTheTree) {
  ExpectRightThroughChanges(Painter{{{Setting::BackingStoreMode, 0}}}, false);
}

TEST(WindowContents, BackingStoreStaysTrueThroughAnyChangeOfTheTree) {
  // Here windows may keep hidden contents, and pixels that the server restores without an event
  // must be the ones the client would have drawn, scrolls and gravity included.
  ExpectRightThroughChanges(Painter{{{Setting::SaveUnders, 1}, {Setting::ScreenWindowMode, 1}}}, true);
}

}  // namespace
}  // namespace testing
