// The packets of the compressed stream, the delta caches and the compact codes.
#include <gtest/gtest.h>

#include <numeric>

#include "xserver/ext/lbx/compact_codes.h"
#include "xserver/ext/lbx/delta_cache.h"
#include "xserver/ext/lbx/zlib_stream.h"

namespace testing {
namespace {

using namespace xserver::lbx;

struct Packet {
  bool compressed;
  size_t length;
};

std::vector<Packet> PacketsOf(const base::ByteVector& stream) {
  std::vector<Packet> packets;
  for (size_t at = 0; at + 2 <= stream.size();) {
    const size_t length = (stream[at] & 0x0F) << 8 | stream[at + 1];
    packets.push_back({(stream[at] & 0x80) != 0, length});
    at += 2 + length;
  }
  return packets;
}

base::ByteVector Counting(size_t size) {
  base::ByteVector bytes(size);
  for (size_t index = 0; index < size; ++index) bytes[index] = static_cast<uint8_t>(index * 7 % 251);
  return bytes;
}

base::ByteVector ReadAll(ZlibStream& stream) {
  base::ByteVector all;
  std::array<uint8_t, 100> buffer;
  for (int count; (count = stream.Read(buffer)) > 0;) all.insert(all.end(), buffer.begin(), buffer.begin() + count);
  return all;
}

TEST(LbxStream, CompressedPacketsCarry270BytesAndDecodeAsTheyArrive) {
  const auto writer = ZlibStream::Create(6);
  const auto reader = ZlibStream::Create(6);
  const base::ByteVector data = Counting(600);
  base::ByteVector stream;
  writer->Compress(data, stream);
  EXPECT_EQ(PacketsOf(stream).size(), 2u);
  reader->Feed(stream);
  EXPECT_EQ(ReadAll(*reader), base::ByteVector(data.begin(), data.begin() + 540));
  stream.clear();
  writer->EndPacket(stream);
  ASSERT_EQ(PacketsOf(stream).size(), 1u);
  // One byte at a time: nothing until the packet is whole.
  for (size_t at = 0; at + 1 < stream.size(); ++at) {
    reader->Feed(std::span(stream).subspan(at, 1));
    EXPECT_FALSE(reader->HasOutput());
  }
  reader->Feed(std::span(stream).last(1));
  EXPECT_EQ(ReadAll(*reader), base::ByteVector(data.begin() + 540, data.end()));
}

TEST(LbxStream, PlainPacketsFollowTheOpenCompressedOne) {
  const auto writer = ZlibStream::Create(1);
  base::ByteVector stream;
  writer->Compress(Counting(10), stream);
  writer->Plain(Counting(5000), stream);
  const std::vector<Packet> packets = PacketsOf(stream);
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_TRUE(packets[0].compressed);
  EXPECT_FALSE(packets[1].compressed);
  EXPECT_EQ(packets[1].length, 4095u);
  EXPECT_EQ(packets[2].length, 905u);
  const size_t second = 2 + packets[0].length;
  EXPECT_EQ(stream[second], 0x0F);
  EXPECT_EQ(stream[second + 1], 0xFF);
  EXPECT_EQ(stream[second + 2 + 4095], 0x03);
  EXPECT_EQ(stream[second + 3 + 4095], 0x89);

  const auto reader = ZlibStream::Create(1);
  stream[0] |= 0x70;  // bits that nobody reads
  reader->Feed(stream);
  base::ByteVector expected = Counting(10);
  const base::ByteVector plain = Counting(5000);
  expected.insert(expected.end(), plain.begin(), plain.end());
  EXPECT_EQ(ReadAll(*reader), expected);
}

TEST(LbxStream, NothingYetGivesNothingAndCorruptDataEndTheStream) {
  const auto reader = ZlibStream::Create(1);
  std::array<uint8_t, 16> buffer;
  EXPECT_EQ(reader->Read(buffer), 0);
  reader->Feed(base::ByteVector{0x80, 4, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(reader->Read(buffer), -1);
}

TEST(LbxDeltas, TheNewestCloseMessageIsTheBase) {
  DeltaCache cache{4, 64};
  base::ByteVector message(40, 7);
  cache.Add(message);
  cache.Add(message);
  message[3] = 9;
  message[30] = 1;
  const auto match = cache.MinDiffs(message, std::min<size_t>(8, (40 - 6) / 2));
  ASSERT_TRUE(match);
  EXPECT_EQ(match->differences, 2u);
  EXPECT_EQ(match->index, 1u);
  base::ByteVector items(2 * match->differences);
  cache.Encode(message, match->index, items);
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
    EXPECT_TRUE(in.AtEnd());
    return value;
  };
  EXPECT_EQ(read({0x80, 0x48}, ReadSigned), 200);
  EXPECT_EQ(read({0x8F, 0xA8}, ReadSigned), -200);
  EXPECT_EQ(read({127}, ReadSigned), 127);
  EXPECT_EQ(read({0x90}, ReadSigned), -112);
  EXPECT_EQ(read({239}, ReadUnsigned), 239);
  EXPECT_EQ(read({0xF0, 0x00}, ReadUnsigned), 240);
  EXPECT_EQ(read({0xFF, 0xFF}, ReadPosition), -1);
  EXPECT_EQ(read({0xF0, 0x10}, ReadPosition), 256);
  EXPECT_EQ(read({108}, ReadAngle), 5760);
  EXPECT_EQ(read({127}, ReadAngle), 23040);
  EXPECT_EQ(read({0x80}, ReadAngle), -23040);
  EXPECT_EQ(read({0x01, 0x00}, ReadAngle), 256);
}

}  // namespace
}  // namespace testing
