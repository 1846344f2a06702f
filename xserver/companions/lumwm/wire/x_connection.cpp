/*
 * Turns method calls into X11 requests and the server's bytes into replies and events. Request
 * only appends to one output buffer and counts the sequence number; Flush sends the buffer, and
 * both Reply and NextEvent flush before they read. A method with a result waits for the reply to
 * its own request, and what else arrives meanwhile is queued for NextEvent. Methods without a
 * result cannot report an error; it turns up later as an event. Setup must succeed before the rest
 * is used, as it supplies the root and the range of ids. Once the stream fails, failed_ stays set.
 */
#include "xserver/companions/lumwm/wire/x_connection.h"

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace lumwm {
namespace {

constexpr size_t kPacket = 32;
constexpr uint8_t kReply = 1;
constexpr uint8_t kSuccess = 1;
constexpr uint8_t kSendEventBit = 0x80;
// Counted in units of four bytes, so GetProperty returns at most 4096 bytes of a value.
constexpr uint32_t kPropertyLongs = 1024;
constexpr uint16_t kInputOutput = 1;

enum Opcode : uint8_t {
  kCreateWindow = 1,
  kChangeWindowAttributes = 2,
  kDestroyWindow = 4,
  kChangeSaveSet = 6,
  kReparentWindow = 7,
  kMapWindow = 8,
  kConfigureWindow = 12,
  kGetGeometry = 14,
  kInternAtom = 16,
  kChangeProperty = 18,
  kGetProperty = 20,
  kSendEvent = 25,
  kGetInputFocus = 43,
  kCreateGC = 55,
  kClearArea = 61,
  kPolySegment = 66,
  kPolyRectangle = 67,
  kPolyArc = 68,
  kImageText8 = 76,
  kKillClient = 113,
};

base::ByteWriter Body() { return base::ByteWriter{base::ByteOrder::Little}; }

// The protocol wants one 32-bit word for each bit set in the mask, lowest bit first, even for
// smaller fields. Nothing here checks that; the caller must keep mask and list in step.
void Values(base::ByteWriter& body, const std::vector<uint32_t>& values) {
  for (const uint32_t value : values) body.U32(value);
}

Event ParseEvent(const base::ByteVector& packet) {
  base::ByteReader in{packet, base::ByteOrder::Little};
  // The top bit marks an event that a client sent with SendEvent. It is dropped, so 0x92 is
  // handled as UnmapNotify, 18, like the server's own.
  Event event{EventType(in.U8() & ~kSendEventBit)};
  event.detail = in.U8();
  // Skips the sequence number, which Reply has no more use for once a packet is an event.
  in.Skip(2);
  switch (event.type) {
    case EventType::ButtonPress:
    case EventType::ButtonRelease:
    case EventType::MotionNotify:
      in.Skip(8);  // time, root
      event.window = in.U32();
      event.subject = in.U32();
      event.rootX = in.I16();
      event.rootY = in.I16();
      event.x = in.I16();
      event.y = in.I16();
      break;
    case EventType::Expose:
      event.window = in.U32();
      break;
    case EventType::DestroyNotify:
    case EventType::UnmapNotify:
    case EventType::MapRequest:
      event.window = in.U32();
      event.subject = in.U32();
      break;
    case EventType::ConfigureRequest:
      // This event carries the stack mode in the byte that holds the button or error code in
      // others.
      event.stackMode = event.detail;
      event.window = in.U32();
      event.subject = in.U32();
      event.sibling = in.U32();
      event.x = in.I16();
      event.y = in.I16();
      event.width = in.U16();
      event.height = in.U16();
      event.borderWidth = in.U16();
      event.valueMask = in.U16();
      break;
    case EventType::PropertyNotify:
      event.window = in.U32();
      event.subject = in.U32();
      break;
    case EventType::Error:
      event.subject = in.U32();
      in.Skip(2);
      event.majorOpcode = in.U8();
      break;
    default:
      // Other types keep just their type and detail, and the rest stays zero.
      break;
  }
  return event;
}

}  // namespace

bool XConnection::Setup() {
  base::ByteWriter request = Body();
  // Byte order, protocol 11.0 and two zero lengths: no authorization is offered. It bypasses
  // Request, so the first real request gets sequence number 1, as the server counts.
  request.U8('l').U8(0).U16(11).U16(0).U16(0).U16(0).U16(0);
  if (!send_(request.View())) return false;
  base::ByteVector head(8);
  if (!receive_(head)) return false;
  base::ByteReader headIn{head, base::ByteOrder::Little};
  const uint8_t status = headIn.U8();
  headIn.Skip(5);
  // The length is in units of four bytes. The body is read before the status is judged, since a
  // refusal has one too.
  base::ByteVector body(headIn.U16() * 4u);
  if (!receive_(body) || status != kSuccess) return false;
  base::ByteReader in{body, base::ByteOrder::Little};
  in.Skip(4);
  idBase_ = in.U32();
  idMask_ = in.U32();
  in.Skip(4);
  const uint16_t vendorLength = in.U16();
  in.Skip(2);
  in.Skip(1);
  const uint8_t formats = in.U8();
  in.Skip(10);
  // The vendor name is padded to four bytes, so a length of 5 takes 8. Eight bytes for each pixmap
  // format follow, and then the first screen, which is the one used.
  in.Skip((vendorLength + 3u) / 4 * 4);
  in.Skip(formats * 8u);
  root_ = in.U32();
  in.Skip(4);
  white_ = in.U32();
  black_ = in.U32();
  return static_cast<bool>(in);
}

void XConnection::Request(uint8_t opcode, uint8_t data, const base::ByteVector& body) {
  base::ByteWriter header = Body();
  // The length field counts units of four bytes, header included. ImageText8 with five characters
  // has a 17 byte body, padded to 20, and so a length of 6.
  const size_t padded = (body.size() + 3) / 4 * 4;
  header.U8(opcode).U8(data).U16(static_cast<uint16_t>(1 + padded / 4)).Bytes(body).Zeros(padded - body.size());
  const base::ByteVector bytes = header.Take();
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  // Wraps at 16 bits, just as the number in the server's packets does. Each request must be
  // counted once, or Reply would wait for the wrong number.
  ++sequence_;
}

bool XConnection::Flush() {
  if (out_.empty()) return !failed_;
  // After a failure nothing more is sent, and the buffer is still emptied.
  failed_ = failed_ || !send_(out_);
  out_.clear();
  return !failed_;
}

bool XConnection::ReadPacket(base::ByteVector& packet) {
  packet.assign(kPacket, 0);
  if (!receive_(packet)) return !(failed_ = true);
  // Events and errors are 32 bytes long; only a reply can have more, in units of four bytes: an
  // extra of 3 makes 44 bytes in all.
  if (packet[0] != kReply) return true;
  base::ByteReader in{packet, base::ByteOrder::Little};
  in.Skip(4);
  const uint32_t extra = in.U32();
  // Limits the allocation below to 4 MiB beyond the first packet; a larger length counts as a
  // broken stream.
  if (extra > (1u << 20)) return !(failed_ = true);
  packet.resize(kPacket + extra * 4u);
  if (extra && !receive_(std::span<uint8_t>{packet}.subspan(kPacket))) return !(failed_ = true);
  return true;
}

std::optional<base::ByteVector> XConnection::Reply() {
  if (!Flush()) return std::nullopt;
  for (base::ByteVector packet; ReadPacket(packet);) {
    const uint16_t sequence = static_cast<uint16_t>(packet[2] | (packet[3] << 8));
    // Only the last request can be waited for, so no second request may be made between a request
    // and its Reply.
    if (packet[0] == kReply && sequence == sequence_) return packet;
    // An error on the awaited request itself becomes an empty result and is not queued. Errors on
    // earlier requests have other numbers and go to events_ below.
    if (packet[0] == 0 && sequence == sequence_) return std::nullopt;
    if (packet[0] != kReply) events_.push_back(packet);
  }
  return std::nullopt;
}

std::optional<uint32_t> XConnection::InternAtom(std::string_view name) {
  base::ByteWriter body = Body();
  body.U16(static_cast<uint16_t>(name.size())).U16(0).Text(name);
  // The zero data byte asks the server to create the atom if it does not exist yet.
  Request(kInternAtom, 0, body.Take());
  const auto reply = Reply();
  if (!reply) return std::nullopt;
  base::ByteReader in{*reply, base::ByteOrder::Little};
  in.Skip(8);
  return in.U32();
}

void XConnection::ChangeWindowAttributes(XId window, uint32_t mask, const std::vector<uint32_t>& values) {
  base::ByteWriter body = Body();
  body.U32(window).U32(mask);
  Values(body, values);
  Request(kChangeWindowAttributes, 0, body.Take());
}

void XConnection::CreateInputOutputWindow(XId id, XId parent, int16_t x, int16_t y, uint16_t width, uint16_t height,
                                          uint32_t mask, const std::vector<uint32_t>& values) {
  base::ByteWriter body = Body();
  // The frame's border width is 0, and the zero depth and visual mean that both are copied from
  // the parent.
  body.U32(id).U32(parent).I16(x).I16(y).U16(width).U16(height).U16(0).U16(kInputOutput).U32(0).U32(mask);
  Values(body, values);
  Request(kCreateWindow, 0, body.Take());
}

void XConnection::DestroyWindow(XId window) { Request(kDestroyWindow, 0, Body().U32(window).Take()); }

void XConnection::ChangeSaveSet(XId window, bool insert) {
  Request(kChangeSaveSet, insert ? 0 : 1, Body().U32(window).Take());
}

void XConnection::ReparentWindow(XId window, XId parent, int16_t x, int16_t y) {
  Request(kReparentWindow, 0, Body().U32(window).U32(parent).I16(x).I16(y).Take());
}

void XConnection::MapWindow(XId window) { Request(kMapWindow, 0, Body().U32(window).Take()); }

void XConnection::ConfigureWindow(XId window, uint16_t mask, const std::vector<uint32_t>& values) {
  base::ByteWriter body = Body();
  body.U32(window).U16(mask).U16(0);
  Values(body, values);
  Request(kConfigureWindow, 0, body.Take());
}

void XConnection::ChangeProperty(XId window, uint32_t property, uint32_t type, std::string_view text) {
  base::ByteWriter body = Body();
  // Replaces any earlier value, as the data byte of the request is zero. The 8 is the format, so
  // the length counts bytes.
  body.U32(window).U32(property).U32(type).U8(8).Zeros(3).U32(static_cast<uint32_t>(text.size())).Text(text);
  Request(kChangeProperty, 0, body.Take());
}

std::optional<std::string> XConnection::GetProperty(XId window, uint32_t property) {
  // The zeros ask for any type, from the start of the value; the property is not deleted.
  Request(kGetProperty, 0, Body().U32(window).U32(property).U32(0).U32(0).U32(kPropertyLongs).Take());
  const auto reply = Reply();
  if (!reply) return std::nullopt;
  base::ByteReader in{*reply, base::ByteOrder::Little};
  in.Skip(1);
  const uint8_t format = in.U8();
  in.Skip(6);
  const uint32_t type = in.U32();
  in.Skip(4);
  const uint32_t units = in.U32();
  in.Skip(12);
  // Type 0 means that the window has no such property. One that exists but is empty gives an empty
  // string instead.
  if (type == 0) return std::nullopt;
  // The count is in units of the format: two atoms of format 32 are 2 * 4 = 8 bytes.
  return std::string(in.Text(static_cast<uint64_t>(units) * (format / 8)));
}

std::optional<Geometry> XConnection::GetGeometry(XId drawable) {
  Request(kGetGeometry, 0, Body().U32(drawable).Take());
  const auto reply = Reply();
  if (!reply) return std::nullopt;
  base::ByteReader in{*reply, base::ByteOrder::Little};
  // Passes the packet's first eight bytes and the root window's id.
  in.Skip(12);
  Geometry geometry{};
  geometry.x = in.I16();
  geometry.y = in.I16();
  geometry.width = in.U16();
  geometry.height = in.U16();
  geometry.borderWidth = in.U16();
  return geometry;
}

void XConnection::CreateGC(XId id, XId drawable, uint32_t mask, const std::vector<uint32_t>& values) {
  base::ByteWriter body = Body();
  body.U32(id).U32(drawable).U32(mask);
  Values(body, values);
  Request(kCreateGC, 0, body.Take());
}

void XConnection::ClearArea(XId window) {
  // A width and height of zero reach to the window's far edges, so all of it is cleared; the zero
  // data byte asks for no Expose.
  Request(kClearArea, 0, Body().U32(window).I16(0).I16(0).U16(0).U16(0).Take());
}

void XConnection::ImageText8(XId drawable, XId gc, int16_t x, int16_t y, std::string_view text) {
  // The length travels in the request's single data byte, so longer text is cut.
  text = text.substr(0, 255);
  Request(kImageText8, static_cast<uint8_t>(text.size()), Body().U32(drawable).U32(gc).I16(x).I16(y).Text(text).Take());
}

void XConnection::PolyRectangle(XId drawable, XId gc, int16_t x, int16_t y, uint16_t width, uint16_t height) {
  Request(kPolyRectangle, 0, Body().U32(drawable).U32(gc).I16(x).I16(y).U16(width).U16(height).Take());
}

void XConnection::PolySegment(XId drawable, XId gc, const std::vector<Segment>& segments) {
  base::ByteWriter body = Body();
  body.U32(drawable).U32(gc);
  for (const Segment& segment : segments) body.I16(segment.x1).I16(segment.y1).I16(segment.x2).I16(segment.y2);
  Request(kPolySegment, 0, body.Take());
}

void XConnection::PolyArc(XId drawable, XId gc, const std::vector<Arc>& arcs) {
  base::ByteWriter body = Body();
  body.U32(drawable).U32(gc);
  for (const Arc& arc : arcs) body.I16(arc.x).I16(arc.y).U16(arc.width).U16(arc.height).I16(arc.angle1).I16(arc.angle2);
  Request(kPolyArc, 0, body.Take());
}

void XConnection::SendClientMessage(XId window, uint32_t type, uint32_t data0, uint32_t data1) {
  base::ByteWriter body = Body();
  // With an empty event mask the message goes to the client that created the window.
  body.U32(window).U32(0);
  body.U8(static_cast<uint8_t>(EventType::ClientMessage)).U8(32).U16(0).U32(window).U32(type).U32(data0).U32(data1);
  // Fills the unused three of the five data words, as an event must be exactly 32 bytes.
  body.Zeros(12);
  Request(kSendEvent, 0, body.Take());
}

// Ends the whole connection of the client that owns the resource, with all its windows.
void XConnection::KillClient(XId resource) { Request(kKillClient, 0, Body().U32(resource).Take()); }

bool XConnection::Sync() {
  // Serves only to get a reply. When that arrives, the server has handled all earlier requests,
  // and their errors are in events_; those errors do not make the result false.
  Request(kGetInputFocus, 0, {});
  return Reply().has_value();
}

std::optional<Event> XConnection::NextEvent() {
  // Requests still in the buffer must go out before blocking, or the server might have nothing to
  // answer.
  if (!Flush()) return std::nullopt;
  base::ByteVector packet;
  // Queued packets arrived before anything still in the stream, so taking them first keeps the
  // server's order.
  if (!events_.empty()) {
    packet = std::move(events_.front());
    events_.pop_front();
  } else {
    // A reply that nobody waits for is dropped.
    while (ReadPacket(packet) && packet[0] == kReply) {
    }
    if (failed_) return std::nullopt;
  }
  return ParseEvent(packet);
}

}  // namespace lumwm
