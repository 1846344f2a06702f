// Multi-Buffering: buffers drawn off screen and shown at once.
#include <chrono>
#include <tuple>
#include <vector>

#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

// The position in this list is the minor opcode sent on the wire, kVersion 0 up to kInfo 8, so a
// name inserted or moved changes the requests after it. ChecksItsRequests sends 9 as the first
// number beyond the list and expects a Request error.
enum Minor : uint8_t {
  kVersion,
  kCreate,
  kDestroy,
  kDisplay,
  kSetMAttributes,
  kGetMAttributes,
  kSetAttributes,
  kGetAttributes,
  kInfo
};
// Sent as one byte when buffers are created, by position from 0 to 3; the first value that the
// server refuses is 4.
enum UpdateAction : uint8_t { kUndefined, kBackground, kUntouched, kCopied };

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
// Bit 26 of a buffer's event mask. A client that sets it with kSetAttributes is sent the
// extension's event 1 when that buffer is shown.
constexpr uint32_t kUpdateNotifyMask = 0x04000000;

class Multibuffer : public ExtensionTest {
 protected:
  // The window is 40 by 30, the area that Fill paints, so one Fill covers it whole and the default
  // position of Pixel lies inside.
  uint32_t MappedWindow() {
    const uint32_t window = client_.CreateWindow(client_.Root(), 40, 30, 0);
    client_.Send(XCB_MAP_WINDOW, 0, client_.Body().U32(window));
    return window;
  }

  // The order of the ids fixes the buffer numbers: the first id names buffer 0. The reply holds
  // the number of buffers made at byte 8; an empty list sends the fixed part alone, which is a
  // Length error.
  XPacket Create(uint32_t window, const std::vector<uint32_t>& ids, uint8_t action = kUndefined) {
    base::ByteWriter body = client_.Body().U32(window).U8(action).U8(0).U16(0);
    for (const uint32_t id : ids) body.U32(id);
    return client_.AskMinor(kCreate, body);
  }

  // The ids are merely reserved on the client's side and name nothing in the server until Create
  // sends them.
  std::vector<uint32_t> NewIds(int count) {
    std::vector<uint32_t> ids(count);
    for (uint32_t& id : ids) id = client_.NewId();
    return ids;
  }

  // The context is made for the very drawable it paints, since the protocol wants both to agree in
  // root and depth. Nothing here waits for an answer; a later Pixel on the same connection still
  // sees the colour, because the server takes one client's requests in order.
  void Fill(uint32_t drawable, uint32_t colour) {
    const uint32_t gc = client_.NewId();
    client_.Send(XCB_CREATE_GC, 0, client_.Body().U32(gc).U32(drawable).U32(XCB_GC_FOREGROUND).U32(colour));
    // The single 32-bit zero is the rectangle's x and y, two 16-bit zeros, which read the same in
    // either byte order.
    client_.Send(XCB_POLY_FILL_RECTANGLE, 0, client_.Body().U32(drawable).U32(gc).U32(0).U16(40).U16(30));
  }

  // The delay is in milliseconds and applies to the whole request. CheckMinor waits until the
  // server has dealt with it, so a Pixel or an event read afterwards sees the result.
  XPacket Display(const std::vector<uint32_t>& ids, uint16_t minDelay = 0) {
    base::ByteWriter body = client_.Body().U16(minDelay).U16(0);
    for (const uint32_t id : ids) body.U32(id);
    return client_.CheckMinor(kDisplay, body);
  }

  // Fetches an image of one pixel, whose data starts after the 32-byte reply head. The mask drops
  // the top byte, so that the result compares with kRed and kBlue whatever that byte holds.
  uint32_t Pixel(uint32_t drawable, int16_t x = 5, int16_t y = 5) {
    const XPacket image = client_.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                      client_.Body().U32(drawable).I16(x).I16(y).U16(1).U16(1).U32(0xFFFFFFFF));
    // Images keep the server's byte order whatever the client's.
    return XPacket{image.bytes, base::ByteOrder::Little}.U32(32) & 0xFFFFFF;
  }

  // The fixture is built anew for each test, so a test starts with its own connection and shares
  // no ids with the one before.
  ExtensionClient client_ = Connect("Multi-Buffering");
};

INSTANTIATE_TEST_SUITE_P(, Multibuffer, kBothByteOrders);

TEST_P(Multibuffer, ShowsTheBufferThatWasDrawnOffScreen) {
  const XPacket version = client_.AskMinor(kVersion, client_.Body());
  EXPECT_EQ(std::tuple(version.U8(8), version.U8(9)), std::tuple(1, 0));
  const uint32_t window = MappedWindow();
  // Painted before the buffers exist, so that the blue read through ids[0] proves that buffer 0
  // took over the window's contents.
  Fill(window, kBlue);
  const std::vector<uint32_t> ids = NewIds(3);
  EXPECT_EQ(Create(window, ids, kCopied).U16(8), 3);
  const XPacket attributes = client_.AskMinor(kGetMAttributes, client_.Body().U32(window));
  // The reply length of 3 counts the 4-byte words after the head, one for each id.
  EXPECT_EQ(std::tuple(attributes.U16(8), attributes.U8(10), attributes.U32(4)), std::tuple(0, kCopied, 3));
  EXPECT_EQ(std::tuple(attributes.U32(32), attributes.U32(36), attributes.U32(40)), std::tuple(ids[0], ids[1], ids[2]));

  // Buffer 0 is the window itself; buffer 1 is off screen until it is shown.
  EXPECT_EQ(Pixel(ids[0]), kBlue);
  Fill(ids[1], kRed);
  EXPECT_EQ(Pixel(window), kBlue);
  EXPECT_EQ(Display({ids[1]}).ErrorCode(), 0);
  EXPECT_EQ(Pixel(window), kRed);
  EXPECT_EQ(Pixel(ids[1]), kRed);
  EXPECT_EQ(Pixel(ids[0]), kRed);  // copied there when buffer 1 was shown
  // Shown again, the buffer keeps what was drawn through its id meanwhile.
  Fill(ids[1], kBlue);
  EXPECT_EQ(Display({ids[1]}).ErrorCode(), 0);
  EXPECT_EQ(Pixel(window), kBlue);

  // A buffer's attributes lead back to its window and its number: ids[2] is the third id, hence
  // number 2.
  const XPacket buffer = client_.AskMinor(kGetAttributes, client_.Body().U32(ids[2]));
  EXPECT_EQ(std::tuple(buffer.U32(8), buffer.U16(16)), std::tuple(window, 2));
  // Destroying goes by window and takes all its buffers. Their ids then fail with the extension's
  // own error, while the window, which lives on without buffers, gives Access.
  client_.SendMinor(kDestroy, client_.Body().U32(window));
  EXPECT_EQ(client_.AskMinor(kGetAttributes, client_.Body().U32(ids[2])).ErrorCode(), client_.Error(0));
  EXPECT_EQ(client_.AskMinor(kGetMAttributes, client_.Body().U32(window)).ErrorCode(), XCB_ACCESS);
}

// Bit gravity NorthWest keeps the top left of every buffer; what the window gains shows its background.
TEST_P(Multibuffer, BuffersFollowTheWindowsSize) {
  // Made by hand, as the test needs a background and a bit gravity. The attribute values must
  // follow from the lowest mask bit, the background pixel before the gravity.
  const uint32_t window = client_.NewId();
  client_.Send(XCB_CREATE_WINDOW, 0,
               client_.Body()
                   .U32(window)
                   .U32(client_.Root())
                   .U32(0)
                   .U16(40)
                   .U16(30)
                   .U16(0)
                   .U16(1)
                   .U32(0)
                   .U32(XCB_CW_BACK_PIXEL | XCB_CW_BIT_GRAVITY)
                   .U32(kBlue)
                   .U32(XCB_GRAVITY_NORTH_WEST));
  client_.Send(XCB_MAP_WINDOW, 0, client_.Body().U32(window));
  const std::vector<uint32_t> ids = NewIds(2);
  Create(window, ids, kBackground);
  Fill(ids[1], kRed);
  client_.Send(
      XCB_CONFIGURE_WINDOW, 0,
      client_.Body().U32(window).U16(XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT).U16(0).U32(60).U32(50));
  // The window grew from 40 by 30 to 60 by 50. The point 5, 5 lies in the old area and keeps the
  // red; 55, 45 lies beyond it both ways and shows the background.
  EXPECT_EQ(Pixel(ids[1], 5, 5), kRed);
  EXPECT_EQ(Pixel(ids[1], 55, 45), kBlue);
  EXPECT_EQ(Display({ids[1]}).ErrorCode(), 0);
  EXPECT_EQ(Pixel(window, 5, 5), kRed);
  EXPECT_EQ(Pixel(ids[0], 5, 5), kBlue);  // the buffer that was shown is cleared to the background
  // No kDestroy comes first: the end of the window alone must end its buffers, even the one now on
  // show.
  client_.Send(XCB_DESTROY_WINDOW, 0, client_.Body().U32(window));
  EXPECT_EQ(client_.AskMinor(kGetAttributes, client_.Body().U32(ids[1])).ErrorCode(), client_.Error(0));
}

TEST_P(Multibuffer, ChecksItsRequests) {
  const uint32_t window = MappedWindow();
  EXPECT_EQ(Create(window, {}).ErrorCode(), XCB_LENGTH);
  // A bad id is named in the error, whether it is another client's or listed twice.
  const XPacket foreign = Create(window, {0x1234});
  EXPECT_EQ(std::tuple(foreign.ErrorCode(), foreign.ErrorValue()), std::tuple(XCB_ID_CHOICE, 0x1234));
  const uint32_t id = client_.NewId();
  // A good id comes first, so the error value has to come from the repeated one and not simply
  // from the head of the list.
  const XPacket twice = Create(window, {client_.NewId(), id, id});
  EXPECT_EQ(std::tuple(twice.ErrorCode(), twice.ErrorValue()), std::tuple(XCB_ID_CHOICE, id));
  EXPECT_EQ(Create(window, NewIds(1), 4).ErrorValue(), 4);
  const std::vector<uint32_t> ids = NewIds(2);
  Create(window, ids);
  // Both buffers belong to one window, which can show just one of them per request; the error
  // names the second.
  const XPacket both = Display({ids[0], ids[1]});
  EXPECT_EQ(std::tuple(both.ErrorCode(), both.ErrorValue()), std::tuple(XCB_MATCH, ids[1]));
  EXPECT_EQ(Display({0x1234}).ErrorCode(), client_.Error(0));
  // Mask bit 0 stands for the buffer's event mask, and 1 is an event that a buffer does not take.
  // The next request sets the same bit but sends no value for it.
  EXPECT_EQ(client_.CheckMinor(kSetAttributes, client_.Body().U32(ids[0]).U32(1).U32(1)).ErrorCode(), XCB_VALUE);
  EXPECT_EQ(client_.CheckMinor(kSetAttributes, client_.Body().U32(ids[0]).U32(1)).ErrorCode(), XCB_LENGTH);
  // Here mask bit 0 is the update hint: 3 is refused, while 2 is taken further down.
  EXPECT_EQ(client_.CheckMinor(kSetMAttributes, client_.Body().U32(window).U32(1).U32(3)).ErrorValue(), 3);
  // The same for a buffer: its events are selected before the unknown bit is refused.
  const XPacket events =
      client_.CheckMinor(kSetAttributes, client_.Body().U32(ids[0]).U32(3).U32(kUpdateNotifyMask).U32(0));
  EXPECT_EQ(std::tuple(events.ErrorCode(), events.ErrorValue()), std::tuple(XCB_VALUE, 3));
  EXPECT_EQ(client_.AskMinor(kGetAttributes, client_.Body().U32(ids[0])).U32(12), kUpdateNotifyMask);
  // Bit by bit from the lowest: the hint is taken before the unknown bit is refused with the whole mask.
  const XPacket mixed = client_.CheckMinor(kSetMAttributes, client_.Body().U32(window).U32(3).U32(2).U32(0));
  EXPECT_EQ(std::tuple(mixed.ErrorCode(), mixed.ErrorValue()), std::tuple(XCB_VALUE, 3));
  EXPECT_EQ(client_.AskMinor(kGetMAttributes, client_.Body().U32(window)).U8(11), 2);
  // Both the hint 7 and the mask 3 are bad here. The error carries 7, since the hint in bit 0 is
  // looked at before the unknown bit.
  EXPECT_EQ(client_.CheckMinor(kSetMAttributes, client_.Body().U32(window).U32(3).U32(7).U32(0)).ErrorValue(), 7);
  EXPECT_EQ(client_.CheckMinor(kInfo, client_.Body().U32(window).U32(0)).ErrorCode(), XCB_LENGTH);
  EXPECT_EQ(client_.CheckMinor(kInfo, client_.Body()).ErrorCode(), XCB_LENGTH);  // no drawable to read
  const XPacket info = client_.AskMinor(kInfo, client_.Body().U32(window));
  EXPECT_GE(info.U16(8), 1);
  // An entry takes two words, so three entries would give a reply length of 6.
  EXPECT_EQ(std::tuple(info.U16(10), info.U32(4)), std::tuple(0, 2 * info.U16(8)));
  EXPECT_EQ(client_.CheckMinor(9, client_.Body()).ErrorCode(), XCB_REQUEST);
}

// With update action Untouched, what was hidden of the window comes back to the buffer that was shown as Expose
// events, inside the window's shape only.
TEST_P(Multibuffer, AnUntouchedBufferIsToldWhatWasHiddenInsideTheShape) {
  constexpr uint32_t kExposureMask = 0x8000;
  constexpr uint8_t kShapeRectangles = 1;
  constexpr uint8_t kExpose = 12;
  const uint32_t window = MappedWindow();
  const std::vector<uint32_t> ids = NewIds(2);
  Create(window, ids, kUntouched);
  // Exposure is selected on the buffer's id, not on the window. The check also waits for the
  // server, so the window exists before the second connection shapes it.
  client_.CheckMinor(kSetAttributes, client_.Body().U32(ids[0]).U32(1).U32(kExposureMask));
  ExtensionClient shape = Connect("SHAPE");
  // The bounding shape keeps the left half; then a window of the same size covers it all.
  shape.CheckMinor(kShapeRectangles,
                   shape.Body().U8(0).U8(0).U8(0).U8(0).U32(window).I16(0).I16(0).I16(0).I16(0).U16(20).U16(30));
  MappedWindow();
  Display({ids[0]});
  // Sent without waiting, unlike Display, so that the loop below reads what it brings.
  client_.SendMinor(kDisplay, client_.Body().U16(0).U16(0).U32(ids[1]));
  // This request always has a reply, and it comes after the events of the requests before it, so
  // it marks where to stop reading.
  client_.Send(XCB_GET_INPUT_FOCUS);
  std::vector<std::tuple<uint32_t, int, int, int, int>> exposed;
  // An empty packet ends the loop too, so a closed connection fails the comparison instead of
  // reading on for ever.
  for (XPacket packet = client_.Read(); !packet.bytes.empty() && !packet.IsReply(); packet = client_.Read()) {
    // The top bit marks events sent by other clients and is no part of the event code.
    if ((packet.U8(0) & 0x7F) == kExpose)
      exposed.emplace_back(packet.U32(4), packet.U16(8), packet.U16(10), packet.U16(12), packet.U16(14));
  }
  // All 40 by 30 was covered, but the shape leaves 20 by 30 of it, and that is one event for
  // ids[0], the buffer shown before.
  EXPECT_EQ(exposed, (std::vector{std::tuple(ids[0], 0, 0, 20, 30)}));
}

TEST_P(Multibuffer, ADelayedDisplayWaitsAndOthersAreTold) {
  const uint32_t window = MappedWindow();
  const std::vector<uint32_t> ids = NewIds(2);
  Create(window, ids);
  // Event masks are kept per client: the watcher reads back its selection on the buffer, and
  // client_ reads 0 for the same one.
  ExtensionClient watcher = Connect("Multi-Buffering");
  watcher.CheckMinor(kSetAttributes, watcher.Body().U32(ids[1]).U32(1).U32(kUpdateNotifyMask));
  EXPECT_EQ(watcher.AskMinor(kGetAttributes, watcher.Body().U32(ids[1])).U32(12), kUpdateNotifyMask);
  EXPECT_EQ(client_.AskMinor(kGetAttributes, client_.Body().U32(ids[1])).U32(12), 0);

  Display({ids[1]});
  const XPacket told = watcher.Read();
  EXPECT_EQ(std::tuple(told.U8(0), told.U32(4)), std::tuple(client_.Event(1), ids[1]));

  const auto start = std::chrono::steady_clock::now();
  const XPacket delayed = Display({ids[0]}, 400);
  EXPECT_EQ(delayed.ErrorCode(), 0);
  // The bound lies 100 ms below the 400 asked for, which leaves room for timing; the steady clock
  // is not moved by changes of the system time.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_TRUE(client_.RoundTrip());
  // The new value replaces the mask and is not added to it, so 0 ends the selection, as the last
  // line reads back.
  watcher.CheckMinor(kSetAttributes, watcher.Body().U32(ids[1]).U32(1).U32(0));
  Display({ids[1]});
  EXPECT_TRUE(watcher.RoundTrip());
  EXPECT_EQ(watcher.AskMinor(kGetAttributes, watcher.Body().U32(ids[1])).U32(12), 0);
}

}  // namespace
}  // namespace testing
