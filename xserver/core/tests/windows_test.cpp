// The window tree and window properties.
#include "xserver/core/records/screen.h"
#include "xserver/core/records/window.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/tests/watching_client.h"
#include "xserver/core/windows/screen_saver.h"

namespace testing {
namespace {

struct WindowTree : TwoClients {
  // From bottom to top.
  Words Children(uint32_t window) {
    // The reply has the number of children at 16 and their ids from 32 on.
    const XPacket tree = client.Query(XCB_QUERY_TREE, 0, {window});
    Words children;
    for (size_t i = 0; i < tree.U16(16); ++i) children.push_back(tree.U32(32 + 4 * i));
    return children;
  }
  // The word holds x in its low half and y in its high half, so it can be compared with Halves(x,
  // y).
  uint32_t Position(uint32_t window) { return client.Query(XCB_GET_GEOMETRY, 0, {window}).U32(12); }
  int MapState(uint32_t window) { return client.Query(XCB_GET_WINDOW_ATTRIBUTES, 0, {window}).U8(26); }
};

TEST_F(WindowTree, BadWindowsAreRefused) {
  const uint32_t size = Halves(10, 10);
  // The border width is in the low half and the class in the high one, so `inputOnly | 1` is an
  // input-only window with a border, which does not match.
  const uint32_t inputOnly = Halves(0, XCB_WINDOW_CLASS_INPUT_ONLY);
  // The words follow the new window's id: parent, position, size, border and class, visual, mask
  // and values. The rows that expect a length error name a cursor in the mask but leave out its
  // value. The last of them has a bad parent as well, and the length still wins.
  const struct {
    uint8_t depth;
    Words fromParent;
    int error;
  } cases[] = {
      {0, {999, 0, size, 0, 0, 0}, XCB_WINDOW},
      {0, {root, 0, Halves(0, 10), 0, 0, 0}, XCB_VALUE},
      {0, {root, 0, size, Halves(0, 3), 0, 0}, XCB_VALUE},
      {7, {root, 0, size, 0, 0, 0}, XCB_MATCH},
      {0, {root, 0, size, inputOnly | 1, 0, 0}, XCB_MATCH},
      {0, {root, 0, size, inputOnly, 0, XCB_CW_BACK_PIXEL, 0}, XCB_MATCH},
      {0, {root, 0, size, 0, 0, XCB_CW_BACK_PIXMAP, 999}, XCB_PIXMAP},
      {0, {root, 0, size, 0, 0, XCB_CW_WIN_GRAVITY, 11}, XCB_VALUE},
      {0, {root, 0, size, 0, 0, XCB_CW_COLORMAP, 999}, XCB_COLORMAP},
      {0, {root, 0, size, 0, 0, XCB_CW_CURSOR, 999}, XCB_CURSOR},
      {0, {root, 0, size, 0, 0, XCB_CW_CURSOR}, XCB_LENGTH},
      {0, {999, 0, size, 0, 0, XCB_CW_CURSOR}, XCB_LENGTH},
  };
  for (auto [depth, words, error] : cases) {
    words.insert(words.begin(), client.NewId());
    EXPECT_EQ(client.ErrorOf(XCB_CREATE_WINDOW, depth, words), error) << PrintToString(words);
  }
  // The length is checked before anything that the request names.
  constexpr uint32_t kIdOfAnother = 1;
  EXPECT_EQ(client.ErrorOf(XCB_CREATE_WINDOW, 0, {kIdOfAnother, root, 0, size, 0, 0, XCB_CW_CURSOR}), XCB_LENGTH);
  EXPECT_EQ(client.ErrorOf(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, {999, XCB_CW_CURSOR}), XCB_LENGTH);
  EXPECT_EQ(client.ErrorOf(XCB_CONFIGURE_WINDOW, 0, {999, Halves(XCB_CONFIG_WINDOW_X, 0)}), XCB_LENGTH);
  // None of the refused requests may leave a window behind.
  EXPECT_EQ(Children(root), Words{});
}

TEST_F(WindowTree, ALifeIsReportedInOrder) {
  other.Select(root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
  const uint32_t parent = client.CreateWindow(root, {0, 0, 100, 100}, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  const uint32_t child =
      client.Show(parent, {0, 0, 10, 10},
                  XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_VISIBILITY_CHANGE);
  // The child is mapped, but its parent is not yet, so it cannot be seen.
  EXPECT_EQ(MapState(child), XCB_MAP_STATE_UNVIEWABLE);
  client.Do(XCB_MAP_WINDOW, 0, {parent});
  EXPECT_EQ(MapState(child), XCB_MAP_STATE_VIEWABLE);
  client.Do(XCB_DESTROY_WINDOW, 0, {parent});
  // Mapping the parent makes the child visible and exposes it without a second MapNotify.
  // Destroying the parent unmaps it first and then works from the inside out, so the child goes
  // before its parent and gets no UnmapNotify of its own.
  EXPECT_EQ(client.Take(), (Events{{XCB_MAP_NOTIFY, child},
                                   {XCB_MAP_NOTIFY, parent},
                                   {XCB_VISIBILITY_NOTIFY, child},
                                   {XCB_EXPOSE, child},
                                   {XCB_UNMAP_NOTIFY, parent},
                                   {XCB_DESTROY_NOTIFY, child},
                                   {XCB_DESTROY_NOTIFY, parent}}));
  // Substructure events on the root tell of its direct children, so the child does not appear
  // here.
  EXPECT_EQ(other.Take(), (Events{{XCB_CREATE_NOTIFY, parent},
                                  {XCB_MAP_NOTIFY, parent},
                                  {XCB_UNMAP_NOTIFY, parent},
                                  {XCB_DESTROY_NOTIFY, parent}}));
  EXPECT_EQ(client.ErrorOf(XCB_MAP_WINDOW, 0, {child}), XCB_WINDOW);
}

TEST_F(WindowTree, AManagerIsAskedAndItsSaveSetOutlivesIt) {
  // From here on `other` is the window manager. Just one client at a time may select this event,
  // so the next attempt gets an access error.
  other.Select(root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
  EXPECT_EQ(
      client.ErrorOf(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, {root, XCB_CW_EVENT_MASK, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT}),
      XCB_ACCESS);
  const uint32_t window = client.Show(root, {1, 2, 50, 50});
  client.Do(XCB_CONFIGURE_WINDOW, 0, {window, XCB_CONFIG_WINDOW_X, 77});
  // Both requests went to the manager instead of taking effect: the window is still unmapped and
  // at its old place.
  EXPECT_EQ(other.Take(), (Events{{XCB_MAP_REQUEST, window}, {XCB_CONFIGURE_REQUEST, window}}));
  EXPECT_EQ(MapState(window), XCB_MAP_STATE_UNMAPPED);
  EXPECT_EQ(Position(window), Halves(1, 2));

  // The manager's own requests are not redirected, so its frame is mapped at once.
  const uint32_t frame = other.Show(root, {100, 200, 60, 60});
  other.Do(XCB_CHANGE_SAVE_SET, XCB_SET_MODE_INSERT, {window});
  other.Do(XCB_REPARENT_WINDOW, 0, {window, frame, Halves(5, 6)});
  // The window is inside the frame by now, and a window cannot move into its own descendant.
  EXPECT_EQ(other.ErrorOf(XCB_REPARENT_WINDOW, 0, {frame, window, 0}), XCB_MATCH);
  // The frame is destroyed with its owner. The window is in the save set, so it returns to the
  // root first, at the place where it stood on the screen (100 + 5, 200 + 6), and is mapped
  // although its own client's request never took effect.
  other.Disconnect();
  EXPECT_EQ(Children(root), Words{window});
  EXPECT_EQ(Position(window), Halves(105, 206));
  EXPECT_EQ(MapState(window), XCB_MAP_STATE_VIEWABLE);
}

TEST_F(WindowTree, AnUntrustedClientCannotLeaveItsWindowsWithoutABackground) {
  // The screen's procedure is a plain function pointer, so its lambda cannot capture. It leaves
  // the mask here, in a static variable.
  static xserver::Mask told;
  xserver::ScreenRec& screen = xserver::TheScreen();
  const auto wrapped = screen.ChangeWindowAttributes;
  screen.ChangeWindowAttributes = [](xserver::WindowRec&, xserver::Mask changes) { return bool(told = changes); };
  // No request returns the background of a window, so it is read from the server's own record.
  const auto background = [](uint32_t id) {
    const xserver::WindowRec& window = *xserver::LookupIDByType(id, xserver::kWindowResource);
    return std::pair{window.backgroundState, window.background.pixel};
  };
  using enum xserver::BackgroundState;
  const Words noBackground{XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL, XCB_BACK_PIXMAP_NONE, 5};

  other.Record().trustLevel = xserver::TrustLevel::Untrusted;
  const uint32_t untrusted = other.CreateWindow(root, {0, 0, 10, 10});
  // Without a background in the request an untrusted client gets pixel 0, not None.
  EXPECT_EQ(background(untrusted), std::pair(Pixel, xserver::Pixel{0}));
  Words request{untrusted};
  request.insert(request.end(), noBackground.begin(), noBackground.end());
  other.Do(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, request);
  EXPECT_EQ(background(untrusted), std::pair(Pixel, xserver::Pixel{0}));
  // The request for None is dropped without an error, and its bit is gone from the mask that the
  // screen sees. The border pixel in the same request still takes effect.
  EXPECT_EQ(told, xserver::Mask{XCB_CW_BORDER_PIXEL});

  const uint32_t trusted = client.CreateWindow(root, {0, 0, 10, 10});
  // The first word is the window, so the same request can be sent again for the trusted client,
  // which does lose its background.
  request[0] = trusted;
  client.Do(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, request);
  EXPECT_EQ(background(trusted).first, None);
  EXPECT_EQ(told, xserver::Mask{XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL});
  // The screen is shared with the rest of the server, so its own procedure goes back in place.
  screen.ChangeWindowAttributes = wrapped;
}

TEST_F(WindowTree, StackModesLookAtOverlap) {
  const uint32_t a = client.Show(root, {0, 0, 20, 20});
  const uint32_t b = client.Show(root, {10, 10, 20, 20});
  const uint32_t apart = client.Show(root, {100, 0, 20, 20});
  // The rows build on each other, starting from a, b, apart. `a` and `b` share a corner and
  // `apart` touches neither. TopIf against `apart` therefore changes nothing, while against `b`,
  // which covers it, `a` goes to the top. Opposite then finds `a` covering `b` and sends it to the
  // bottom. Above and Below place a window right next to its sibling whether they overlap or not.
  const struct {
    uint32_t window;
    uint32_t sibling;
    uint32_t mode;
    Words order;
  } steps[] = {
      {a, apart, XCB_STACK_MODE_TOP_IF, {a, b, apart}}, {a, b, XCB_STACK_MODE_TOP_IF, {b, apart, a}},
      {a, b, XCB_STACK_MODE_OPPOSITE, {a, b, apart}},   {b, a, XCB_STACK_MODE_BOTTOM_IF, {b, a, apart}},
      {apart, b, XCB_STACK_MODE_ABOVE, {b, apart, a}},  {a, apart, XCB_STACK_MODE_BELOW, {b, a, apart}},
  };
  for (const auto& [window, sibling, mode, order] : steps) {
    client.Do(XCB_CONFIGURE_WINDOW, 0,
              {window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, sibling, mode});
    EXPECT_EQ(Children(root), order) << mode;
  }
  client.Do(XCB_CIRCULATE_WINDOW, XCB_CIRCULATE_RAISE_LOWEST, {root});
  // The order was b, a, apart. `b` is the lowest child that another one covers, so it is raised to
  // the top.
  EXPECT_EQ(Children(root), (Words{a, apart, b}));
  // A sibling without a stack mode is refused.
  EXPECT_EQ(client.ErrorOf(XCB_CONFIGURE_WINDOW, 0, {a, XCB_CONFIG_WINDOW_SIBLING, b}), XCB_MATCH);
}

TEST_F(WindowTree, ChildrenFollowTheirGravity) {
  const uint32_t parent = client.Show(root, {50, 50, 100, 100});
  const auto childWith = [&](uint32_t gravity) {
    const uint32_t child = client.Show(parent, {10, 10, 5, 5});
    client.Do(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, {child, XCB_CW_WIN_GRAVITY, gravity});
    return child;
  };
  const uint32_t corner = childWith(XCB_GRAVITY_SOUTH_EAST);
  const uint32_t fixed = childWith(XCB_GRAVITY_STATIC);
  const uint32_t vanishing = childWith(XCB_GRAVITY_WIN_UNMAP);
  client.Do(XCB_CONFIGURE_WINDOW, 0,
            {parent, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, 45, 120, 140});
  // The parent grows by 20 and 40 and moves 5 to the left. The south-east child keeps its distance
  // from that corner: 10 + 20 and 10 + 40. The static child keeps its place on the screen, so it
  // moves 5 to the right within the parent.
  EXPECT_EQ(Position(corner), Halves(30, 50));
  EXPECT_EQ(Position(fixed), Halves(15, 10));
  // Unmap gravity takes the child off the screen when its parent changes size.
  EXPECT_EQ(MapState(vanishing), XCB_MAP_STATE_UNMAPPED);
}

TEST_F(WindowTree, TheSaverCoversTheScreenUnlistedAndShiftsWhenForcedAgain) {
  constexpr int kMargin = 32;
  constexpr uint8_t kNo = 0, kYes = 1, kDefault = 2, kActivate = 1, kReset = 0;
  EXPECT_EQ(client.ErrorOf(XCB_SET_SCREEN_SAVER, 0, {Halves(600, -1), Halves(kDefault + 1, 0)}), XCB_VALUE);
  // -1 asks for the default time, but any lower number is an error.
  EXPECT_EQ(client.ErrorOf(XCB_SET_SCREEN_SAVER, 0, {Halves(-2, 0), 0}), XCB_VALUE);
  // The second word has the blanking choice in its lowest byte and the exposure choice in the
  // next.
  client.Do(XCB_SET_SCREEN_SAVER, 0, {Halves(600, -1), Halves(kNo | kYes << 8, 0)});
  const XPacket settings = client.Query(XCB_GET_SCREEN_SAVER, 0, {});
  EXPECT_EQ(settings.U16(8), 600);
  EXPECT_EQ(settings.U16(10), 600);  // the default interval, in seconds
  EXPECT_EQ(settings.U8(12), kNo);
  EXPECT_EQ(settings.U8(13), kYes);

  const uint32_t window = client.Show(root, {0, 0, 10, 10});
  const uint16_t screenWidth = client.Query(XCB_GET_GEOMETRY, 0, {root}).U16(16);
  const auto topmostAt = [&](int x, int y) {
    // The child at that point is at 8 in the reply. This finds the saver, which QueryTree leaves
    // out.
    return client.Query(XCB_TRANSLATE_COORDINATES, 0, {root, root, Halves(x, y)}).U32(8);
  };
  // The root's pixmap background asks for a tiled saver.
  client.Do(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, {root, XCB_CW_BACK_PIXMAP, XCB_BACK_PIXMAP_NONE});
  EXPECT_EQ(client.ErrorOf(XCB_FORCE_SCREEN_SAVER, kActivate + 1, {}), XCB_VALUE);
  client.Do(XCB_FORCE_SCREEN_SAVER, kActivate, {});
  const uint32_t saver = topmostAt(5, 5);
  ASSERT_NE(saver, window);
  ASSERT_NE(saver, 0u);
  EXPECT_EQ(Children(root), Words{window});
  XPacket geometry = client.Query(XCB_GET_GEOMETRY, 0, {saver});
  EXPECT_EQ(static_cast<int16_t>(geometry.U16(12)), -kMargin);
  EXPECT_EQ(static_cast<int16_t>(geometry.U16(14)), -kMargin);
  // The saver starts 32 pixels up and to the left and is wider by as much, so its right edge is
  // exactly that of the screen.
  EXPECT_EQ(geometry.U16(16), screenWidth + kMargin);

  client.Do(XCB_FORCE_SCREEN_SAVER, kActivate, {});
  geometry = client.Query(XCB_GET_GEOMETRY, 0, {saver});
  // Forced again, it moves to some offset above -32 and up to 0. Within that range it still covers
  // the screen: the left edge is not past 0, and the right edge is beyond the screen's.
  for (const size_t offset : {12, 14}) {
    EXPECT_LE(static_cast<int16_t>(geometry.U16(offset)), 0);
    EXPECT_GT(static_cast<int16_t>(geometry.U16(offset)), -kMargin);
  }
  client.Do(XCB_FORCE_SCREEN_SAVER, kReset, {});
  EXPECT_EQ(topmostAt(5, 5), window);
  // A reset destroys the saver's window instead of hiding it.
  EXPECT_EQ(client.ErrorOf(XCB_GET_GEOMETRY, 0, {saver}), XCB_DRAWABLE);

  // Forcing the saver counts as input for whoever asks how long the user has been away (the XDMCP keep-alive).
  server.AdvanceClock(5000);
  const xserver::Time before = xserver::lastDeviceEventTime;
  client.Do(XCB_FORCE_SCREEN_SAVER, kReset, {});
  EXPECT_NE(xserver::lastDeviceEventTime, before);
  EXPECT_EQ(xserver::lastDeviceEventTime, xserver::GetTimeInMillis());
  // The request also brings the server's current time up to date, so both values are the same
  // instant.
  EXPECT_EQ(xserver::lastDeviceEventTime, xserver::currentTime.milliseconds);
}

TEST_F(WindowTree, AVeryDeepTreeIsMappedAndDestroyed) {
  const uint32_t top = client.CreateWindow(root, {0, 0, 10, 10});
  uint32_t inner = top;
  // Each window is mapped inside the one before, but none can be seen until `top` is mapped. That
  // one request then has to reach 2000 levels down, and so does the destruction. A walk that
  // called itself for every level would need as deep a stack.
  for (int depth = 0; depth < 2000; ++depth) inner = client.Show(inner, {0, 0, 10, 10});
  client.Do(XCB_MAP_WINDOW, 0, {top});
  EXPECT_EQ(MapState(inner), XCB_MAP_STATE_VIEWABLE);
  client.Do(XCB_DESTROY_WINDOW, 0, {top});
}

struct Properties : TwoClients {
  int Change(uint8_t mode, uint32_t name, Words words, uint32_t type = XCB_ATOM_CARDINAL) {
    // The number of items is taken before the five header words go in, so it counts the values
    // alone.
    words.insert(words.begin(), {root, name, type, 32, static_cast<uint32_t>(words.size())});
    return client.ErrorOf(XCB_CHANGE_PROPERTY, mode, words);
  }
  // Offset and length are in words of 4 bytes, whatever the format of the property.
  XPacket Get(uint32_t name, uint32_t offset = 0, uint32_t length = 100, bool remove = false,
              uint32_t type = XCB_ATOM_ANY) {
    return client.Query(XCB_GET_PROPERTY, remove, {root, name, type, offset, length});
  }
  static constexpr uint32_t kName = XCB_ATOM_NOTICE;
};

TEST_F(Properties, AreJoinedReadInPartsAndDeletedWithTheLast) {
  other.Select(root, XCB_EVENT_MASK_PROPERTY_CHANGE);
  Change(XCB_PROP_MODE_APPEND, kName, {2});
  Change(XCB_PROP_MODE_APPEND, kName, {3});
  Change(XCB_PROP_MODE_PREPEND, kName, {1});
  EXPECT_EQ(Change(XCB_PROP_MODE_APPEND, kName, {4}, XCB_ATOM_INTEGER), XCB_MATCH);
  // The three changes that succeeded are reported. The one with another type changed nothing and
  // sent no event.
  EXPECT_EQ(other.Take().size(), 3);

  const XPacket middle = Get(kName, 1, 1, true);
  // The property holds 1, 2, 3. One word from offset 1 is the 2, with 4 bytes left after it.
  // Because of those bytes it is not deleted, although the request asked for it.
  EXPECT_EQ((Words{middle.U32(12), middle.U32(16), middle.U32(32)}), (Words{4, 1, 2}));
  // A type that does not match returns no data and also keeps the property.
  EXPECT_EQ(Get(kName, 0, 100, true, XCB_ATOM_STRING).U32(16), 0);
  EXPECT_EQ(Get(kName, 4).ErrorCode(), XCB_VALUE);
  // In bytes this offset is 2 to the 32nd, which would wrap to 0 in 32 bits and pass for the start
  // of the property.
  EXPECT_EQ(Get(kName, 0x40000000).ErrorCode(), XCB_VALUE);
  // The length would wrap in the same way but must mean "all of it". This read reaches the end, so
  // it is the one that deletes.
  EXPECT_EQ(Get(kName, 0, 0x40000000, true).U32(16), 3);
  EXPECT_EQ(other.TakePackets().at(0).U8(16), XCB_PROPERTY_DELETE);
  EXPECT_EQ(Get(kName).U32(8), XCB_NONE);
  // As many items of 4 bytes would wrap to 0 and seem to fit a request that carries no data.
  EXPECT_EQ(client.ErrorOf(XCB_CHANGE_PROPERTY, 0, {root, kName, kName, 32, 0x40000000}), XCB_LENGTH);
}

TEST_F(Properties, RotateAllOrNone) {
  const Words names{XCB_ATOM_CUT_BUFFER0, XCB_ATOM_CUT_BUFFER1, XCB_ATOM_CUT_BUFFER2};
  for (uint32_t i = 0; i < 3; ++i) Change(XCB_PROP_MODE_REPLACE, names[i], {i});
  // A name given twice is refused, and so is one without a property. The rotation below would come
  // out differently if either request had moved a value.
  EXPECT_EQ(client.ErrorOf(XCB_ROTATE_PROPERTIES, 0, {root, Halves(2, 1), names[0], names[0]}), XCB_MATCH);
  EXPECT_EQ(client.ErrorOf(XCB_ROTATE_PROPERTIES, 0, {root, Halves(2, 1), names[0], kName}), XCB_MATCH);
  client.Do(XCB_ROTATE_PROPERTIES, 0, {root, Halves(3, -2), names[0], names[1], names[2]});
  // The value at i moves to i - 2, counted around the three names: the 0 goes from the first to
  // the second, the 1 to the third and the 2 to the first.
  EXPECT_EQ((Words{Get(names[0]).U32(32), Get(names[1]).U32(32), Get(names[2]).U32(32)}), (Words{2, 0, 1}));
}

TEST_F(Properties, ABigEndianClientReadsWordsInItsOwnOrder) {
  Change(XCB_PROP_MODE_REPLACE, kName, {1, 2, 3});
  SimulatedClient big = server.Connect(base::ByteOrder::Big);
  EXPECT_EQ(big.Ask(XCB_GET_PROPERTY, 0, big.Body().U32(root).U32(kName).U32(0).U32(0).U32(3)).Text(32, 4),
            std::string("\0\0\0\1", 4));
  // The words were swapped for the reply alone. The stored value still reads as 1 for the
  // little-endian client.
  EXPECT_EQ(Get(kName).U32(32), 1);
}

}  // namespace
}  // namespace testing
