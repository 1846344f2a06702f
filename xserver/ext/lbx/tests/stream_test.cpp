// The packets of the compressed stream, the delta caches and the compact codes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <numeric>

#include "xserver/core/connection/connection.h"
#include "xserver/ext/lbx/compact_codes.h"
#include "xserver/ext/lbx/delta_cache.h"
#include "xserver/ext/lbx/zlib_stream.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

using namespace xserver::lbx;

// Tests the packet stream from both ends: the server side runs through the stream operations on a
// simulated connection, and a peer with its own zlib state builds and decodes the packets at the
// other end. The fixture opens the handle before each test and frees it afterwards; between them,
// tests limit the socket's capacity or hand over input in pieces to force partial writes and
// reads. Compression state runs on from packet to packet, so the peer must see each compressed
// packet once and in order. The last two tests need no connection and check delta encoding and the
// compact integer forms by their exact bytes.
struct Packet {
  bool compressed;
  size_t length;
};

// Walks the headers without decoding any payload. A payload that is cut off still counts, with the
// length its header declares; a single trailing byte is ignored.
std::vector<Packet> PacketsOf(std::string_view stream) {
  std::vector<Packet> packets;
  for (size_t at = 0; at + 2 <= stream.size();) {
    const auto first = static_cast<uint8_t>(stream[at]);
    // The header 0x0F 0xFF gives 15 << 8 | 255 = 4095, and bit 7 stays out of the length.
    const size_t length = (first & 0x0F) << 8 | static_cast<uint8_t>(stream[at + 1]);
    packets.push_back({(first & 0x80) != 0, length});
    at += 2 + length;
  }
  return packets;
}

// The pattern repeats only every 251 bytes, which does not divide the 270 bytes of a packet, so a
// lost or swapped packet shows up in a comparison.
std::string Counting(size_t size) {
  std::string bytes(size, 0);
  for (size_t index = 0; index < size; ++index) bytes[index] = static_cast<char>(index * 7 % 251);
  return bytes;
}

// Bytes that zlib cannot shrink.
std::string Noise(size_t size) {
  std::string bytes(size, 0);
  uint32_t state = 12345;
  // Unsigned arithmetic wraps, and the fixed seed gives the same bytes on every run. The top byte
  // is taken because the low bits of such a generator repeat quickly.
  for (char& byte : bytes) byte = static_cast<char>((state = state * 1103515245 + 12345) >> 24);
  return bytes;
}

// The peer's side of the stream: zlib of its own, decoding packets as they come.
class Peer {
 public:
  Peer() {
    inflateInit(&inflater_);
    deflateInit(&deflater_, 6);
  }
  ~Peer() {
    inflateEnd(&inflater_);
    deflateEnd(&deflater_);
  }

  // Uses one inflater for all calls. Bytes decoded earlier must not be passed again, which is why
  // tests clear the wire or skip what was already sent.
  std::string Decode(std::string_view stream) {
    std::string plain;
    for (size_t at = 0; at + 2 <= stream.size();) {
      const auto first = static_cast<uint8_t>(stream[at]);
      const size_t length = (first & 0x0F) << 8 | static_cast<uint8_t>(stream[at + 1]);
      const std::string_view payload = stream.substr(at + 2, length);
      at += 2 + length;
      if (!(first & 0x80)) {
        plain += payload;
        continue;
      }
      inflater_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
      inflater_.avail_in = static_cast<uInt>(payload.size());
      do {
        std::array<char, 1024> out;
        inflater_.next_out = reinterpret_cast<Bytef*>(out.data());
        inflater_.avail_out = static_cast<uInt>(out.size());
        // Any result but Z_OK ends decoding. The marker makes the comparison fail while still
        // showing what was decoded before it.
        if (inflate(&inflater_, Z_SYNC_FLUSH) != Z_OK) return plain + "<corrupt>";
        plain.append(out.data(), out.size() - inflater_.avail_out);
      } while (inflater_.avail_in > 0 || inflater_.avail_out == 0);
    }
    return plain;
  }

  std::string Packet(std::string_view bytes) {
    std::string out(bytes.size() + 64, 0);
    deflater_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    deflater_.avail_in = static_cast<uInt>(bytes.size());
    deflater_.next_out = reinterpret_cast<Bytef*>(out.data());
    deflater_.avail_out = static_cast<uInt>(out.size());
    deflate(&deflater_, Z_PARTIAL_FLUSH);
    // Must come before the header is built, which takes the payload length from the trimmed
    // string: 300 bytes would give 0x81 0x2C.
    out.resize(out.size() - deflater_.avail_out);
    return std::string{static_cast<char>(0x80 | out.size() >> 8), static_cast<char>(out.size() & 0xFF)} + out;
  }

 private:
  z_stream inflater_{};
  z_stream deflater_{};
};

// The operations on the socket of a simulated connection, which the test reads and writes at the other end.
class LbxStream : public Test {
 protected:
  void SetUp() override {
    handle_ = ops_.init(socket_, 6);
    ASSERT_NE(handle_, nullptr);
  }
  // This also runs when SetUp failed; freeHandle accepts the null handle.
  void TearDown() override { ops_.freeHandle(handle_); }

  int Write(std::string_view bytes) {
    const base::ByteSpan buffers[] = {base::AsBytes(bytes)};
    return ops_.writeVector(socket_, std::span<const base::ByteSpan>(buffers));
  }
  int Read(std::span<uint8_t> buffer) { return ops_.read(socket_, buffer); }
  // Stops at would-block, end of stream and error alike, so a test that cares which one it was has
  // to call Read itself.
  std::string ReadAll(size_t chunk) {
    std::string all;
    std::vector<uint8_t> buffer(chunk);
    for (int count; (count = Read(buffer)) > 0;) all.append(buffer.begin(), buffer.begin() + count);
    return all;
  }
  std::string& Wire() { return client_.socket->fromServer; }

  // The order of these members matters: the client is made from the server, and the socket number
  // is taken from the client.
  SimulatedServer server_;
  SimulatedClient client_ = server_.Connect();
  const int socket_ = client_.Record().osPrivate->fd;
  const LbxStreamOps ops_ = ZlibStreamOps(6);
  void* handle_ = nullptr;
  Peer peer_;
};

TEST_F(LbxStream, CompressedPacketsCarry270BytesAndTheOpenOneClosesAtTheFlush) {
  Wire().clear();
  const std::string data = Counting(600);
  // 600 is 270 + 270 + 60: two packets fill up and close, and the last 60 bytes are taken but stay
  // in the open packet.
  EXPECT_EQ(Write(data), 600);
  std::vector<Packet> packets = PacketsOf(Wire());
  ASSERT_EQ(packets.size(), 2u);  // each went out as it was closed
  EXPECT_TRUE(packets[0].compressed && packets[1].compressed);
  EXPECT_EQ(peer_.Decode(Wire()), data.substr(0, 540));
  Wire().clear();
  EXPECT_EQ(ops_.flush(socket_), 0);
  ASSERT_EQ(PacketsOf(Wire()).size(), 1u);
  EXPECT_EQ(peer_.Decode(Wire()), data.substr(540));
}

TEST_F(LbxStream, PlainPacketsFollowTheOpenCompressedOneAndContinueWhereTheSocketStopped) {
  Write(Counting(10));
  Wire().clear();
  const std::string plain = Counting(5000);
  // The socket takes 100 bytes: the compressed packet, the first plain header and the start of its payload.
  client_.socket->capacity = 100;
  // Only sets a flag. The open packet with its 10 bytes is closed and sent by the next write,
  // ahead of the plain data.
  ops_.compressionOff(socket_);
  const int first = Write(plain);
  client_.socket->capacity = SIZE_MAX;
  ASSERT_GT(first, 0);
  // The handle remembers how much of the 4095-byte packet is outstanding, so the caller must go on
  // with exactly the first byte not taken; the rest follows without a second header.
  const int second = Write(std::string_view(plain).substr(static_cast<size_t>(first)));
  ops_.compressionOn(socket_);
  EXPECT_EQ(first + second, 5000);
  const std::vector<Packet> packets = PacketsOf(Wire());
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_TRUE(packets[0].compressed);
  EXPECT_EQ(std::tuple(packets[1].compressed, packets[1].length), std::tuple(false, 4095u));
  EXPECT_EQ(packets[2].length, 905u);
  const size_t plainAt = 2 + packets[0].length;
  EXPECT_EQ(Wire().substr(plainAt, 2), "\x0F\xFF");
  // 5000 - 4095 = 905, which is 0x389.
  EXPECT_EQ(Wire().substr(plainAt + 2 + 4095, 2), "\x03\x89");
  EXPECT_EQ(peer_.Decode(Wire()), Counting(10) + plain);
}

// While the socket takes nothing more, each write closes its packets into the fixed output buffer until a new one no
// longer fits there; then the write takes nothing and would block.
TEST_F(LbxStream, AFullOutputBufferTakesNoMore) {
  Wire().clear();
  client_.socket->capacity = 100;
  // Compressible data would shrink in the buffer and let far more input through than the upper
  // bound below allows.
  const std::string data = Noise(20000);
  size_t taken = 0;
  for (int count; (count = Write(std::string_view(data).substr(taken))) > 0;) taken += static_cast<size_t>(count);
  EXPECT_TRUE(xserver::IsWouldBlock(xserver::TransLastError()));
  // A write here stops only after closing a packet or before opening one, so no packet is left
  // partly filled.
  EXPECT_EQ(taken % 270, 0u);
  // A new packet needs 2 + 540 free bytes, so packets are opened until more than 3554 of the 4096
  // bytes are occupied.
  EXPECT_GT(taken, 10 * 270u);
  EXPECT_LT(taken, kOutBufferSize + 270);
  client_.socket->capacity = SIZE_MAX;
  EXPECT_EQ(ops_.flush(socket_), 0);
  EXPECT_EQ(peer_.Decode(Wire()), data.substr(0, taken));

  // A plain write waits until the compressed output has gone, and starts no packet before.
  const size_t sent = Wire().size();
  client_.socket->capacity = sent + 10;
  EXPECT_EQ(Write(data.substr(0, 270)), 270);
  ops_.compressionOff(socket_);
  EXPECT_EQ(Write("abc"), -1);
  EXPECT_TRUE(xserver::IsWouldBlock(xserver::TransLastError()));
  client_.socket->capacity = SIZE_MAX;
  // The count covers the caller's bytes only, not the 2-byte header.
  EXPECT_EQ(Write("abc"), 3);
  ops_.compressionOn(socket_);
  EXPECT_EQ(peer_.Decode(Wire().substr(sent)), data.substr(0, 270) + "abc");
}

TEST_F(LbxStream, ReadsFillTheBufferAcrossPacketsAndWaitForWholeOnes) {
  const std::string first = Counting(270);
  const std::string second = Counting(100);
  // The explicit length keeps the leading zero byte, which would otherwise end the literal.
  std::string packets = peer_.Packet(first) + std::string("\x00\x05plain", 7) + peer_.Packet(second);
  packets[0] = static_cast<char>(packets[0] | 0x70);  // bits that nobody reads
  // Holds back the last byte, so the third packet is incomplete.
  client_.socket->toServer = packets.substr(0, packets.size() - 1);
  std::array<uint8_t, 64> buffer;
  // A piece smaller than the packet's output; then one read fills what it can across the packet bounds.
  ASSERT_EQ(Read(buffer), 64);
  std::string all(buffer.begin(), buffer.end());
  std::array<uint8_t, 1000> large;
  // The inflater still owes 206 bytes of the first packet, and the 5 plain ones follow. Meeting
  // the incomplete packet then is no error, because bytes were produced; only the next read
  // reports would-block.
  ASSERT_EQ(Read(large), 270 - 64 + 5);
  all.append(large.begin(), large.begin() + 270 - 64 + 5);
  EXPECT_EQ(Read(large), -1);
  EXPECT_TRUE(xserver::IsWouldBlock(xserver::TransLastError()));
  EXPECT_EQ(all, first + "plain");
  // Part of a packet is buffered, but only a whole one counts as available.
  EXPECT_FALSE(ops_.inputAvailable(socket_));
  client_.socket->toServer = packets.substr(packets.size() - 1);
  EXPECT_EQ(ReadAll(1000), second);

  // One header byte: would-block, and the rest is read later.
  client_.socket->toServer = std::string(1, '\0');
  EXPECT_EQ(Read(buffer), -1);
  EXPECT_TRUE(xserver::IsWouldBlock(xserver::TransLastError()));
  // Completes the header to 0x00 0x03, a plain packet of three bytes.
  client_.socket->toServer = std::string("\x03", 1) + "xyz";
  EXPECT_EQ(ReadAll(1000), "xyz");
}

TEST_F(LbxStream, CorruptDataEndTheStream) {
  std::array<uint8_t, 16> buffer;
  // Four payload bytes that cannot begin a zlib stream, placed in the input buffer without using
  // the socket.
  EXPECT_TRUE(ops_.stuffInput(socket_, base::ByteVector{0x80, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(ops_.inputAvailable(socket_));
  // Zero, as at the end of a connection, rather than -1.
  EXPECT_EQ(Read(buffer), 0);
}

TEST(LbxDeltas, TheNewestCloseMessageIsTheBase) {
  DeltaCache cache{4, 64};
  base::ByteVector message(40, 7);
  cache.Add(message);
  // The same message twice: both entries match equally well, so the expected index 1 shows which
  // is preferred.
  cache.Add(message);
  message[3] = 9;
  message[30] = 1;
  // The limit is min(8, 17) = 8 differences.
  const auto match = cache.MinDiffs(message, std::min<size_t>(8, (40 - 6) / 2));
  ASSERT_TRUE(match);
  EXPECT_EQ(match->differences, 2u);
  EXPECT_EQ(match->index, 1u);
  base::ByteVector items(2 * match->differences);
  cache.Encode(message, match->index, items);
  // Pairs of offset and difference modulo 256: 9 - 7 = 2 at offset 3, and 1 - 7 = 250 at offset
  // 30. Decoding adds them back: 7 + 250 wraps to 1.
  EXPECT_EQ(items, (base::ByteVector{3, 2, 30, static_cast<uint8_t>(1 - 7)}));

  DeltaCache incoming{4, 64};
  incoming.Add(base::ByteVector(40, 7));
  const auto decoded = incoming.Decode(items, 2, 0);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(base::ByteVector(decoded->begin(), decoded->end()), message);
  EXPECT_FALSE(incoming.Decode(items, 2, 3));                    // an empty entry
  EXPECT_FALSE(incoming.Decode(base::ByteVector{40, 1}, 1, 0));  // past the message
  EXPECT_FALSE(cache.MinDiffs(base::ByteVector(12, 0), 3));      // no message of that length
  EXPECT_FALSE(DeltaCache(16, 64).IsCacheable(68));
}

TEST(LbxCodes, OneAndTwoByteForms) {
  const auto read = [](std::initializer_list<uint8_t> bytes, auto decode) {
    const base::ByteVector data(bytes);
    base::ByteReader in{data};
    const int value = decode(in);
    // Checks that the decoder consumed exactly the bytes of its form; one too few would shift
    // everything read after it.
    EXPECT_TRUE(in.AtEnd());
    return value;
  };
  EXPECT_EQ(read({0x80, 0x48}, ReadSigned), 200);
  EXPECT_EQ(read({0x8F, 0xA8}, ReadSigned), -200);
  EXPECT_EQ(read({127}, ReadSigned), 127);
  EXPECT_EQ(read({0x90}, ReadSigned), -112);
  EXPECT_EQ(read({239}, ReadUnsigned), 239);
  EXPECT_EQ(read({0xF0, 0x00}, ReadUnsigned), 240);
  // The highest two-byte code stands for -1 here instead of a large position.
  EXPECT_EQ(read({0xFF, 0xFF}, ReadPosition), -1);
  EXPECT_EQ(read({0xF0, 0x10}, ReadPosition), 256);
  EXPECT_EQ(read({108}, ReadAngle), 5760);
  EXPECT_EQ(read({127}, ReadAngle), 23040);
  EXPECT_EQ(read({0x80}, ReadAngle), -23040);
  EXPECT_EQ(read({0x01, 0x00}, ReadAngle), 256);
}

}  // namespace
}  // namespace testing
