/*
 * Frames X11 requests by hand and reads the server's packets through two callbacks, which the port
 * constructor binds to a TCP connection. SetUp comes first on a connection, since it learns the
 * root window and the id base that NewId builds on. From then on Send counts requests in a 16-bit
 * sequence number, and Ask and Check match replies and errors against it.
 */
#include "xserver/testing/raw_client.h"

#include <xcb/xproto.h>

#include <stdexcept>

namespace testing {
namespace {

constexpr size_t kUnit = 4;
constexpr size_t kPrefixSize = 8;
constexpr size_t kPacketSize = 32;

}  // namespace

base::ByteReader XPacket::At(size_t offset) const {
  base::ByteReader in{base::AsBytes(bytes), order};
  in.Seek(offset);
  return in;
}

RawClient::RawClient(int port, base::ByteOrder order)
    : connection_(std::make_unique<TcpConnection>(TcpConnection::Connect(port))), order_(order) {
  // The callbacks capture the heap address of the connection and not this object, so they stay
  // valid when the client is moved.
  stream_.send = [tcp = connection_.get()](std::string_view bytes) { tcp->Send(bytes); };
  stream_.receive = [tcp = connection_.get()](size_t count) { return tcp->Receive(count); };
}

SetupAnswer RawClient::SetUp(const SetupRequest& request) {
  base::ByteWriter out = Body();
  out.U8(order_ == base::ByteOrder::Big ? 'B' : 'l').U8(0).U16(request.major).U16(request.minor);
  out.U16(request.authName.size()).U16(request.authData.size()).U16(0);
  SendBytes(out.Text(request.authName).Align(kUnit).Text(request.authData).Align(kUnit).View());

  SetupAnswer answer{{stream_.receive(kPrefixSize), order_}};
  answer.bytes += stream_.receive(kUnit * answer.U16(offsetof(xcb_setup_t, length)));
  idBase_ = answer.U32(offsetof(xcb_setup_t, resource_id_base));
  // The vendor name follows the fixed part and is padded to 4 bytes; the pixmap formats come next,
  // then the first screen, which begins with its root window.
  base::ByteReader screens = answer.At(sizeof(xcb_setup_t) + answer.U16(offsetof(xcb_setup_t, vendor_len)));
  screens.Align(kUnit);
  screens.Skip(sizeof(xcb_format_t) * answer.U8(offsetof(xcb_setup_t, pixmap_formats_len)));
  root_ = screens.U32();
  return answer;
}

void RawClient::Send(uint8_t opcode, uint8_t data, const base::ByteWriter& body) {
  base::ByteWriter out = Body();
  // The length counts the header as one unit: a body of 5 bytes gives 1 + (5 + 3) / 4 = 3 units,
  // so 12 bytes go out.
  SendBytes(out.U8(opcode).U8(data).U16(1 + (body.Size() + kUnit - 1) / kUnit).Bytes(body.View()).Align(kUnit).View());
  ++sequence_;
}

XPacket RawClient::Read() {
  XPacket packet{stream_.receive(kPacketSize), order_};
  if (packet.IsReply()) packet.bytes += stream_.receive(kUnit * packet.U32(offsetof(xcb_generic_reply_t, length)));
  return packet;
}

XPacket RawClient::Ask(uint8_t opcode, uint8_t data, const base::ByteWriter& body) {
  Send(opcode, data, body);
  while (true) {
    const XPacket packet = Read();
    // Events carry a sequence number too, so the number alone does not mark the answer; packets
    // before it are dropped.
    const bool isAnswer = (packet.IsReply() || packet.ErrorCode() != 0) && packet.Sequence() == sequence_;
    if (isAnswer || packet.bytes.empty()) return packet;
  }
}

XPacket RawClient::Check(uint8_t opcode, uint8_t data, const base::ByteWriter& body) {
  Send(opcode, data, body);
  const uint16_t checked = sequence_;
  // This request always has a reply, and the server answers in order, so an error of the checked
  // request must arrive before that reply. Without it, a request that succeeds would leave the
  // loop waiting.
  Send(XCB_GET_INPUT_FOCUS);
  XPacket error{{}, order_};
  while (true) {
    const XPacket packet = Read();
    if (packet.bytes.empty()) throw std::runtime_error{"the X server closed the connection"};
    if (packet.ErrorCode() != 0 && packet.Sequence() == checked) error = packet;
    if (packet.IsReply() && packet.Sequence() == sequence_) return error;
  }
}

bool RawClient::RoundTrip() { return Ask(XCB_GET_INPUT_FOCUS).IsReply(); }

XPacket RawClient::QueryExtension(const std::string& name) {
  return Ask(XCB_QUERY_EXTENSION, 0, Body().U16(name.size()).U16(0).Text(name));
}

}  // namespace testing
