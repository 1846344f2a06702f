// A client of the simulated server that writes requests as words and keeps the events that it gets.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include "xserver/testing/simulation/simulated_server.h"

namespace testing {

using Words = std::vector<uint32_t>;

// Two 16-bit fields in one word.
constexpr uint32_t Halves(int first, int second) {
  // The first field is cut to 16 bits so that a negative one does not spill into the second:
  // Halves(-2, 0) is 0x0000FFFE, and Halves(1, 2) is 0x00020001.
  return static_cast<uint16_t>(first) | static_cast<uint32_t>(second) << 16;
}

// `window` is the one that the event is about.
struct Seen {
  int type;
  uint32_t window;
  // Filled in by Take for types up to FocusOut and 0 for later ones, so a test can leave it out
  // when it expects a structure event.
  int detail = 0;

  bool operator==(const Seen&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << seen.type << '/' << seen.detail << " on " << (seen.window & 0xFF);
  }
};
using Events = std::vector<Seen>;

class WatchingClient : public SimulatedClient {
 public:
  explicit WatchingClient(SimulatedServer& server) : SimulatedClient(server.Connect()) {}

  // The reply or the error; for neither, the reply to the GetInputFocus that follows.
  XPacket Query(uint8_t opcode, uint8_t data, const Words& words) {
    // GetInputFocus has a reply in any case, so reading up to its sequence number cannot hang,
    // even if the request itself answers nothing. The first packet that is no event is the result.
    // Two requests are counted per call, so one sent past Query would put sent_ out of step.
    base::ByteWriter body = Body();
    for (const uint32_t word : words) body.U32(word);
    Send(opcode, data, body);
    Send(XCB_GET_INPUT_FOCUS);
    std::optional<XPacket> answer;
    for (sent_ += 2;;) {
      const XPacket packet = Read();
      // 0 is an error and 1 a reply; anything above is an event and is kept for Take.
      if (packet.U8(0) > 1) {
        events_.push_back(packet);
        continue;
      }
      if (!answer) answer = packet;
      if (packet.Sequence() == sent_) return *answer;
    }
  }
  int ErrorOf(uint8_t opcode, uint8_t data, const Words& words) { return Query(opcode, data, words).ErrorCode(); }
  void Do(uint8_t opcode, uint8_t data, const Words& words) {
    // A failed assertion leaves just this function, and the test goes on.
    ASSERT_EQ(ErrorOf(opcode, data, words), 0) << "request " << int{opcode};
  }

  uint32_t CreateWindow(uint32_t parent, xcb_rectangle_t place, uint32_t events = 0) {
    const uint32_t id = NewId();
    Do(XCB_CREATE_WINDOW, 0,
       {id, parent, Halves(place.x, place.y), Halves(place.width, place.height), 0, 0, XCB_CW_EVENT_MASK, events});
    return id;
  }
  uint32_t Show(uint32_t parent, xcb_rectangle_t place, uint32_t events = 0) {
    const uint32_t id = CreateWindow(parent, place, events);
    Do(XCB_MAP_WINDOW, 0, {id});
    return id;
  }
  void Select(uint32_t window, uint32_t events) {
    Do(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, {window, XCB_CW_EVENT_MASK, events});
  }

  std::vector<XPacket> TakePackets() {
    // The round trip brings in the events that the server has already sent, including those caused
    // by the other client.
    Do(XCB_NO_OPERATION, 0, {});
    return std::exchange(events_, {});
  }
  Events Take() {
    Events seen;
    for (const XPacket& event : TakePackets()) {
      // The top bit marks events that came through SendEvent and is no part of the type.
      const int type = event.U8(0) & 0x7F;
      // These events carry the window that got the event, or its parent, at 4 and the window
      // concerned at 8. ResizeRequest has one window, at 4. Input and crossing events have theirs
      // at 12.
      const bool aboutStructure =
          type >= XCB_CREATE_NOTIFY && type <= XCB_CIRCULATE_REQUEST && type != XCB_RESIZE_REQUEST;
      seen.push_back({type,
                      event.U32(type <= XCB_LEAVE_NOTIFY ? 12
                                : aboutStructure         ? 8
                                                         : 4),
                      type <= XCB_FOCUS_OUT ? event.U8(1) : 0});
    }
    return seen;
  }

 private:
  std::vector<XPacket> events_;
  // Wraps at 16 bits just as the sequence numbers of the protocol do.
  uint16_t sent_ = 0;
};

// The server is declared first, since both clients connect to it while they are built and are
// destroyed before it.
struct TwoClients : Test {
  SimulatedServer server;
  WatchingClient client{server};
  WatchingClient other{server};
  const uint32_t root = client.Root();
};

}  // namespace testing
