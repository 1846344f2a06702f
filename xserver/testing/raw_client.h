// An X client that writes the bytes itself, in either byte order, for what libxcb would never send.
//
//   RawClient client = server.ConnectRaw(base::ByteOrder::Big);
//   client.Send(XCB_GET_ATOM_NAME, 0, client.Body().U32(XCB_ATOM_PRIMARY));
//   EXPECT_EQ(client.Read().Text(32, 7), "PRIMARY");
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "testing/tcp.h"

namespace testing {

// A reply, event or error; empty when the connection was closed instead.
struct XPacket {
  std::string bytes;
  base::ByteOrder order;

  uint8_t U8(size_t offset) const { return At(offset).U8(); }
  uint16_t U16(size_t offset) const { return At(offset).U16(); }
  uint32_t U32(size_t offset) const { return At(offset).U32(); }
  std::string Text(size_t offset, size_t length) const { return std::string(At(offset).Text(length)); }
  base::ByteReader At(size_t offset) const;

  bool IsReply() const { return U8(0) == 1; }
  // 0 unless it is an error.
  int ErrorCode() const { return U8(0) == 0 ? U8(1) : 0; }
  uint32_t ErrorValue() const { return U32(4); }
  uint16_t Sequence() const { return U16(2); }
};

// The prefix and all that follows it.
struct SetupAnswer : XPacket {
  bool Accepted() const { return U8(0) == 1; }
  std::string Reason() const { return Text(8, U8(1)); }
};

struct SetupRequest {
  std::string authName;
  std::string authData;
  uint16_t major = 11;
  uint16_t minor = 0;
};

class RawClient {
 public:
  // Another way to a server than a TCP port.
  struct Stream {
    std::function<void(std::string_view bytes)> send;
    std::function<std::string(size_t count)> receive;
  };

  RawClient(int port, base::ByteOrder order);
  RawClient(Stream stream, base::ByteOrder order) : stream_(std::move(stream)), order_(order) {}

  SetupAnswer SetUp(const SetupRequest& request = {});

  uint32_t Root() const { return root_; }
  uint32_t IdBase() const { return idBase_; }
  uint32_t NewId() { return idBase_ + ++idsUsed_; }

  // For the bytes behind a request's header.
  base::ByteWriter Body() const { return base::ByteWriter{order_}; }
  // Pads the body and counts the length.
  void Send(uint8_t opcode, uint8_t data = 0, const base::ByteWriter& body = base::ByteWriter{});
  void SendBytes(base::ByteSpan bytes) const { stream_.send(base::AsText(bytes)); }
  XPacket Read();
  // Up to that many bytes as they came; fewer when the stream ends first.
  std::string ReceiveBytes(size_t count) { return stream_.receive(count); }
  // Sends the request, and reads up to its reply or error.
  XPacket Ask(uint8_t opcode, uint8_t data = 0, const base::ByteWriter& body = base::ByteWriter{});
  // Sends a request that has no reply and gives its error, whose code is 0 when there was none.
  XPacket Check(uint8_t opcode, uint8_t data = 0, const base::ByteWriter& body = base::ByteWriter{});
  // Whether the server still answers, after skipping whatever it has yet to say.
  bool RoundTrip();

  // The reply to QueryExtension: present at 8, opcode at 9, first event at 10, first error at 11.
  XPacket QueryExtension(const std::string& name);

  TcpConnection& Connection() { return *connection_; }

 private:
  std::unique_ptr<TcpConnection> connection_;
  Stream stream_;
  base::ByteOrder order_;
  uint16_t sequence_ = 0;
  uint32_t root_ = 0;
  uint32_t idBase_ = 0;
  uint32_t idsUsed_ = 0;
};

}  // namespace testing
