// A small X client over any byte stream: the set-up, the requests that a window manager needs, their replies, and
// the events, in the little-endian byte order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace lumwm {

using XId = uint32_t;

enum class EventType : uint8_t {
  Error = 0,
  ButtonPress = 4,
  ButtonRelease = 5,
  MotionNotify = 6,
  Expose = 12,
  DestroyNotify = 17,
  UnmapNotify = 18,
  MapRequest = 20,
  ConfigureRequest = 23,
  PropertyNotify = 28,
  ClientMessage = 33,
};

// The fields that the window manager reads; which are set depends on the type.
struct Event {
  EventType type;
  uint8_t detail = 0;  // the button; the error code
  XId window = 0;      // the event window; the parent of a MapRequest or ConfigureRequest
  XId subject = 0;     // the mapped, configured, unmapped or destroyed window; the property's atom
  int16_t rootX = 0, rootY = 0, x = 0, y = 0;
  uint16_t width = 0, height = 0, borderWidth = 0, valueMask = 0;
  XId sibling = 0;
  uint8_t stackMode = 0;
  uint8_t majorOpcode = 0;  // of an error
};

struct Geometry {
  int16_t x, y;
  uint16_t width, height, borderWidth;
};

// Sends and receives through the two functions; each gives false when the stream has failed.
class XConnection {
 public:
  using Send = std::function<bool(base::ByteSpan)>;
  using Receive = std::function<bool(std::span<uint8_t>)>;  // fills the whole span

  XConnection(Send send, Receive receive) : send_(std::move(send)), receive_(std::move(receive)) {}

  bool Setup();
  XId Root() const { return root_; }
  uint32_t BlackPixel() const { return black_; }
  uint32_t WhitePixel() const { return white_; }
  XId NewId() { return idBase_ | (nextId_++ & idMask_); }

  std::optional<uint32_t> InternAtom(std::string_view name);
  void ChangeWindowAttributes(XId window, uint32_t mask, const std::vector<uint32_t>& values);
  void CreateInputOutputWindow(XId id, XId parent, int16_t x, int16_t y, uint16_t width, uint16_t height, uint32_t mask,
                               const std::vector<uint32_t>& values);
  void DestroyWindow(XId window);
  void ChangeSaveSet(XId window, bool insert);
  void ReparentWindow(XId window, XId parent, int16_t x, int16_t y);
  void MapWindow(XId window);
  void ConfigureWindow(XId window, uint16_t mask, const std::vector<uint32_t>& values);
  void ChangeProperty(XId window, uint32_t property, uint32_t type, std::string_view text);
  std::optional<std::string> GetProperty(XId window, uint32_t property);
  std::optional<Geometry> GetGeometry(XId drawable);
  void CreateGC(XId id, XId drawable, uint32_t mask, const std::vector<uint32_t>& values);
  void ClearArea(XId window);
  void ImageText8(XId drawable, XId gc, int16_t x, int16_t y, std::string_view text);
  void PolyRectangle(XId drawable, XId gc, int16_t x, int16_t y, uint16_t width, uint16_t height);
  struct Segment {
    int16_t x1, y1, x2, y2;
  };
  struct Arc {
    int16_t x, y;
    uint16_t width, height;
    int16_t angle1, angle2;  // in 64ths of a degree
  };
  void PolySegment(XId drawable, XId gc, const std::vector<Segment>& segments);
  void PolyArc(XId drawable, XId gc, const std::vector<Arc>& arcs);
  void SendClientMessage(XId window, uint32_t type, uint32_t data0, uint32_t data1);
  void KillClient(XId resource);
  // An error on the connection's last request, as an event, after a round trip.
  bool Sync();

  // Blocks for the next event; nothing when the stream has failed.
  std::optional<Event> NextEvent();
  bool Failed() const { return failed_; }

 private:
  void Request(uint8_t opcode, uint8_t data, const base::ByteVector& body);
  bool Flush();
  // Reads until the reply to the last request; events meanwhile are queued.
  std::optional<base::ByteVector> Reply();
  bool ReadPacket(base::ByteVector& packet);

  Send send_;
  Receive receive_;
  base::ByteVector out_;
  std::deque<base::ByteVector> events_;
  uint16_t sequence_ = 0;
  XId root_ = 0;
  uint32_t black_ = 0;
  uint32_t white_ = 0;
  XId idBase_ = 0;
  XId idMask_ = 0;
  uint32_t nextId_ = 1;
  bool failed_ = false;
};

}  // namespace lumwm
