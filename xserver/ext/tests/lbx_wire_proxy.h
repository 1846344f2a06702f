// A small LBX proxy on the wire: it starts the proxy stream on a raw connection, compresses it with zlib when asked to,
// and carries clients whose requests it sends and whose output it sorts out by the switch events.
#pragma once

#include <zlib.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "xserver/testing/raw_client.h"

namespace testing {

struct ProxyMessage {
  uint32_t client = 0;
  std::string bytes;
  base::ByteOrder order = base::ByteOrder::Little;

  base::ByteReader At(size_t offset) const {
    return base::ByteReader{base::AsBytes(bytes).subspan(std::min(offset, bytes.size())), order};
  }
  uint8_t U8(size_t offset) const { return At(offset).U8(); }
  uint16_t U16(size_t offset) const { return At(offset).U16(); }
  uint32_t U32(size_t offset) const { return At(offset).U32(); }
};

class WireProxy {
 public:
  static constexpr uint8_t kStartProxy = 1;
  static constexpr uint8_t kSwitch = 3;
  static constexpr uint8_t kNewClient = 4;
  static constexpr uint8_t kDeltaEvent = 2;
  static constexpr uint8_t kMotionDeltaEvent = 7;

  // The connection has been set up as an ordinary client of that byte order; the carried clients use it too.
  explicit WireProxy(RawClient& connection, base::ByteOrder order = base::ByteOrder::Little)
      : connection_(connection), order_(order) {
    const XPacket lbx = connection.QueryExtension("LBX");
    major_ = lbx.U8(9);
    eventBase_ = lbx.U8(10);
    errorBase_ = lbx.U8(11);
  }
  WireProxy(const WireProxy&) = delete;
  WireProxy& operator=(const WireProxy&) = delete;
  ~WireProxy() {
    if (compressed_) {
      deflateEnd(&deflater_);
      inflateEnd(&inflater_);
    }
  }

  uint8_t Major() const { return major_; }
  // Bytes on the wire, as sent and as received, compressed where the stream is.
  size_t BytesSent() const { return bytesSent_; }
  size_t BytesReceived() const { return bytesReceived_; }
  base::ByteWriter Body() const { return base::ByteWriter{order_}; }
  uint8_t EventBase() const { return eventBase_; }
  uint8_t ErrorBase() const { return errorBase_; }

  // Sends StartProxy with the option list and gives its reply. A proxy may send on before the reply, in the stream's
  // form, as `sentAhead` does; it must not wait for anything.
  std::string Start(base::ByteSpan options, bool compressed, const std::function<void()>& sentAhead = {}) {
    base::ByteWriter request{order_};
    request.U8(major_).U8(kStartProxy).U16(0).Bytes(options).Align(4);
    request.PatchU16(2, static_cast<uint16_t>(request.Size() / 4));
    connection_.SendBytes(request.View());
    sequences_[0] = 1;  // QueryExtension
    ++sequences_[0];    // StartProxy
    if (sentAhead) {
      if (compressed) BeginCompression();
      sentAhead();
    }
    std::string reply = connection_.ReceiveBytes(32);
    if (reply.size() < 32) throw std::runtime_error{"no StartProxy reply"};
    reply += connection_.ReceiveBytes(4 * base::ByteReader{base::AsBytes(reply).subspan(4), order_}.U32());
    if (reply[0] == 1 && compressed && !compressed_) BeginCompression();
    return reply;
  }

  // Sends a request of a carried client; gives the sequence number that it takes.
  uint16_t Send(uint32_t client, uint8_t opcode, uint8_t data, const base::ByteWriter& body = base::ByteWriter{}) {
    SwitchTo(client);
    base::ByteWriter request{order_};
    request.U8(opcode).U8(data).U16(0).Bytes(body.View()).Align(4);
    request.PatchU16(2, static_cast<uint16_t>(request.Size() / 4));
    Put(request.View());
    return static_cast<uint16_t>(++sequences_[client]);
  }

  // The sequence number of the client's last counted request.
  uint16_t Sequence(uint32_t client) { return static_cast<uint16_t>(sequences_[client]); }

  // A request that takes no sequence number.
  void SendUncounted(uint32_t client, uint8_t opcode, uint8_t data, const base::ByteWriter& body) {
    Send(client, opcode, data, body);
    --sequences_[client];
  }

  // Carries a new client, of the proxy's byte order unless told otherwise; gives its connection answer.
  ProxyMessage AddClient(uint32_t id, std::optional<base::ByteOrder> clientOrder = std::nullopt) {
    SendNewClient(id, clientOrder);
    return Next(id);
  }

  // The same, without waiting for the answer, and with the client's authorization when it has one.
  void SendNewClient(uint32_t id, std::optional<base::ByteOrder> clientOrder = std::nullopt,
                     std::string_view authName = {}, std::string_view authData = {}) {
    const base::ByteOrder order = clientOrder.value_or(order_);
    base::ByteWriter prefix{order};
    prefix.U8(order == base::ByteOrder::Little ? 'l' : 'B').U8(0).U16(11).U16(0);
    prefix.U16(static_cast<uint16_t>(authName.size())).U16(static_cast<uint16_t>(authData.size())).U16(0);
    prefix.Text(authName).Align(4).Text(authData).Align(4);
    base::ByteWriter body{order_};
    body.U32(id).Bytes(prefix.View());
    SwitchTo(0);
    base::ByteWriter request{order_};
    request.U8(major_).U8(kNewClient).U16(0).Bytes(body.View());
    request.PatchU16(2, static_cast<uint16_t>(request.Size() / 4));
    Put(request.View());
    ++sequences_[0];
    sequences_[id] = 0;
    settingUp_.insert(id);
  }

  // The next message for the client; what comes for others is kept.
  ProxyMessage Next(uint32_t client) {
    for (;;) {
      const auto found = std::ranges::find(messages_, client, &ProxyMessage::client);
      if (found != messages_.end()) {
        ProxyMessage message = *found;
        messages_.erase(found);
        return message;
      }
      if (!ReadMessage()) return {client, {}, order_};
    }
  }

  // The reply or error to the client's request of that sequence number.
  ProxyMessage AnswerTo(uint32_t client, uint16_t sequence) {
    for (;;) {
      ProxyMessage message = Next(client);
      if (message.bytes.empty()) return message;
      if ((message.U8(0) <= 1) && message.U16(2) == sequence) return message;
    }
  }

  // Messages of the extension's own event to the proxy, by their kind.
  std::vector<ProxyMessage> ProxyEvents() const {
    std::vector<ProxyMessage> events;
    for (const ProxyMessage& message : messages_) {
      if (message.client == 0 && message.U8(0) == eventBase_) events.push_back(message);
    }
    return events;
  }

  // Events of that code arrive cut to that size, when the proxy asked for trimmed events.
  void ExpectTrimmed(uint8_t code, size_t size) { trimmed_[code] = size; }

  // Says that the requests that follow are the client's; Send does so when needed.
  void SwitchTo(uint32_t client) {
    if (client == streamClient_) return;
    base::ByteWriter request{order_};
    request.U8(major_).U8(kSwitch).U16(2).U32(client);
    Put(request.View());
    streamClient_ = client;
  }

  // Reads whatever the server sends until it has sent nothing more for a while.
  void Drain() {
    while (ReadMessage()) {
    }
  }

 private:
  void BeginCompression() {
    compressed_ = true;
    deflateInit(&deflater_, Z_DEFAULT_COMPRESSION);
    inflateInit(&inflater_);
  }

  void Put(base::ByteSpan bytes) {
    if (!compressed_) {
      bytesSent_ += bytes.size();
      return connection_.SendBytes(bytes);
    }
    base::ByteWriter packets;
    for (size_t at = 0; at < bytes.size(); at += 270) {
      const base::ByteSpan part = bytes.subspan(at, std::min<size_t>(270, bytes.size() - at));
      std::vector<uint8_t> out(1024);
      deflater_.next_in = const_cast<Bytef*>(part.data());
      deflater_.avail_in = static_cast<uInt>(part.size());
      deflater_.next_out = out.data();
      deflater_.avail_out = static_cast<uInt>(out.size());
      deflate(&deflater_, Z_PARTIAL_FLUSH);
      const size_t length = out.size() - deflater_.avail_out;
      packets.U8(static_cast<uint8_t>(0x80 | length >> 8)).U8(static_cast<uint8_t>(length));
      packets.Bytes(base::ByteSpan(out).first(length));
    }
    bytesSent_ += packets.Size();
    connection_.SendBytes(packets.View());
  }

  // Fills the decoded stream with at least `count` bytes; false when the server sent no more.
  bool Want(size_t count) {
    while (decoded_.size() < count) {
      if (!compressed_) {
        const std::string more = connection_.ReceiveBytes(count - decoded_.size());
        bytesReceived_ += more.size();
        if (more.empty()) return false;
        decoded_ += more;
        continue;
      }
      const std::string header = connection_.ReceiveBytes(2);
      if (header.size() < 2) return false;
      const size_t length = (uint8_t(header[0]) & 0x0F) << 8 | uint8_t(header[1]);
      std::string payload = connection_.ReceiveBytes(length);
      bytesReceived_ += header.size() + payload.size();
      if (payload.size() < length) return false;
      if (!(uint8_t(header[0]) & 0x80)) {
        decoded_ += payload;
        continue;
      }
      inflater_.next_in = reinterpret_cast<Bytef*>(payload.data());
      inflater_.avail_in = static_cast<uInt>(payload.size());
      do {
        char out[4096];
        inflater_.next_out = reinterpret_cast<Bytef*>(out);
        inflater_.avail_out = sizeof out;
        const int result = inflate(&inflater_, Z_PARTIAL_FLUSH);
        if (result != Z_OK && result != Z_BUF_ERROR) throw std::runtime_error{"the server's stream is corrupt"};
        decoded_.append(out, sizeof out - inflater_.avail_out);
      } while (inflater_.avail_out == 0);
    }
    return true;
  }

  std::string Take(size_t count) {
    std::string taken = decoded_.substr(0, count);
    decoded_.erase(0, count);
    return taken;
  }

  bool ReadMessage() {
    if (!Want(4)) return false;
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(decoded_[at]); };
    size_t size = 32;
    if (byte(0) == eventBase_ && byte(1) == 0) {
      if (!Want(8)) return false;
      outputClient_ = base::ByteReader{base::AsBytes(Take(8)).subspan(4), order_}.U32();
      return true;
    }
    if (byte(0) == eventBase_ + 1) {
      size = 4;
    } else if (byte(0) == eventBase_ && byte(1) == kMotionDeltaEvent) {
      size = 8;
    } else if (byte(0) == eventBase_ && byte(1) == kDeltaEvent) {
      size = 4 * base::ByteReader{base::AsBytes(decoded_).subspan(2), order_}.U16();
    } else if (settingUp_.contains(outputClient_)) {
      if (!Want(12)) return false;
      size = 12 + 4 * (base::ByteReader{base::AsBytes(decoded_).subspan(6), order_}.U16() - 1);
      if (byte(0) != 1) size = 8 + 4 * base::ByteReader{base::AsBytes(decoded_).subspan(6), order_}.U16();
      settingUp_.erase(outputClient_);
    } else if (trimmed_.contains(byte(0))) {  // a sent event keeps its size
      size = trimmed_.at(byte(0));
    } else if (byte(0) == 1) {
      if (!Want(8)) return false;
      size += 4 * base::ByteReader{base::AsBytes(decoded_).subspan(4), order_}.U32();
    }
    if (!Want(size)) return false;
    messages_.push_back({outputClient_, Take(size), order_});
    return true;
  }

  RawClient& connection_;
  base::ByteOrder order_;
  uint8_t major_ = 0;
  uint8_t eventBase_ = 0;
  uint8_t errorBase_ = 0;
  bool compressed_ = false;
  z_stream deflater_{};
  z_stream inflater_{};
  uint32_t streamClient_ = 0;
  uint32_t outputClient_ = 0;
  std::map<uint32_t, uint32_t> sequences_;
  std::set<uint32_t> settingUp_;
  std::map<uint8_t, size_t> trimmed_;
  size_t bytesSent_ = 0;
  size_t bytesReceived_ = 0;
  std::string decoded_;
  std::deque<ProxyMessage> messages_;
};

}  // namespace testing
