// The option list of StartProxy.
#include "xserver/ext/lbx/options.h"

#include <gtest/gtest.h>

#include "base/byte_writer.h"

namespace testing {
namespace {

using namespace xserver::lbx;

// Assembles option lists as raw bytes, hands them to LbxOptionParse and checks both results: the
// negotiated settings and the reply bytes for the proxy. Option and WithCode frame one option as
// code, length and body, where the length also counts the two header bytes; Names fills a body
// with counted, length-prefixed names, and List puts the option count in front. A reply entry
// opens with the option's position in the list, not its code, followed by the entry's own length.
base::ByteVector Option(uint8_t code, std::initializer_list<uint8_t> body) {
  base::ByteVector option{code, static_cast<uint8_t>(body.size() + 2)};
  option.insert(option.end(), body);
  return option;
}

base::ByteVector List(std::initializer_list<base::ByteVector> options) {
  base::ByteVector list{static_cast<uint8_t>(options.size())};
  for (const auto& option : options) list.insert(list.end(), option.begin(), option.end());
  return list;
}

// Names({"A", "XC-CMAP"}) gives 2, 1, 'A', 7, 'X' and so on; a name's length leaves out its own
// byte, unlike an option's length.
base::ByteVector Names(std::initializer_list<std::string_view> names) {
  base::ByteVector body{static_cast<uint8_t>(names.size())};
  for (const std::string_view name : names) {
    body.push_back(static_cast<uint8_t>(name.size()));
    body.insert(body.end(), name.begin(), name.end());
  }
  return body;
}

// Frames a body built at run time, such as one from Names, which the initializer_list parameter of
// Option cannot take.
base::ByteVector WithCode(uint8_t code, const base::ByteVector& body) {
  base::ByteVector option{code, static_cast<uint8_t>(body.size() + 2)};
  option.insert(option.end(), body.begin(), body.end());
  return option;
}

TEST(LbxOptions, AnEmptyListKeepsTheDefaults) {
  const auto negotiation = LbxOptionParse(base::ByteVector{0});
  // Stops the test here on a refused list, since the lines below dereference the result.
  ASSERT_TRUE(negotiation);
  const NegotiatedOptions& options = negotiation->options;
  EXPECT_EQ(options.optionCount, 0);
  EXPECT_EQ(options.proxyDeltaCount, 16);
  EXPECT_EQ(options.serverDeltaMaxLength, 64);
  EXPECT_TRUE(options.trimEvents && options.useTags);
  EXPECT_FALSE(options.streamOps.Enabled());
  EXPECT_TRUE(options.bitmapMethods.empty());
  EXPECT_TRUE(negotiation->reply.empty());
}

TEST(LbxOptions, DeltaCachesTakeThePreferredSizes) {
  const auto negotiation = LbxOptionParse(List({Option(0, {0, 64, 32, 8, 64, 64}), Option(1, {0, 0, 0, 0, 0, 0})}));
  ASSERT_TRUE(negotiation);
  EXPECT_EQ(negotiation->options.proxyDeltaCount, 32);
  // Lengths travel in words of 4 bytes: the preferred 64 becomes 256 bytes here, while the reply
  // still says 64.
  EXPECT_EQ(negotiation->options.proxyDeltaMaxLength, 256);
  EXPECT_EQ(negotiation->options.serverDeltaCount, 0);
  EXPECT_EQ(negotiation->reply, (base::ByteVector{0, 4, 32, 64, 1, 4, 0, 0}));
}

TEST(LbxOptions, TheStreamCompressorIsTheFirstKnownOne) {
  base::ByteVector body = Names({"XC-OTHER"});
  body.insert(body.end(), {1});  // no data, the length counts itself
  const base::ByteVector zlib = {7, 'X', 'C', '-', 'Z', 'L', 'I', 'B', 3, 1, 6};
  body.insert(body.end(), zlib.begin(), zlib.end());
  // Names wrote a count of 1 for its single name; the entry appended by hand makes it two.
  body[0] = 2;
  const auto negotiation = LbxOptionParse(List({WithCode(2, body)}));
  ASSERT_TRUE(negotiation);
  EXPECT_TRUE(negotiation->options.streamOps.Enabled());
  EXPECT_EQ(negotiation->options.streamOps.argument, 6);
  // Option 0, 3 bytes long, choice 1: XC-ZLIB is second in the proxy's list, counted from 0.
  EXPECT_EQ(negotiation->reply, (base::ByteVector{0, 3, 1}));
}

TEST(LbxOptions, BitmapMethodsAnswerTheProxysIndexAndTheOpcode) {
  const auto negotiation = LbxOptionParse(List({WithCode(3, Names({"XC-Other", "XC-FaxG42D"}))}));
  ASSERT_TRUE(negotiation);
  EXPECT_EQ(negotiation->options.bitmapMethods, (std::vector<uint8_t>{0}));  // the server's table index
  // Option 0, 5 bytes long, one method taken: the proxy's index 1, to be called by opcode 2.
  EXPECT_EQ(negotiation->reply, (base::ByteVector{0, 5, 1, 1, 2}));
  const LbxBitmapMethod* method = LbxFindBitmapMethod(negotiation->options, 2);
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(method->name, "XC-FaxG42D");
  EXPECT_EQ(LbxFirstBitmapMethod(negotiation->options), method);
  EXPECT_EQ(LbxFindBitmapMethod(negotiation->options, 1), nullptr);
  EXPECT_EQ(LbxFirstBitmapMethod(LbxOptionParse(base::ByteVector{0})->options), nullptr);
}

// Kept at namespace scope so that the lambda below can count without a capture.
int methodStarts = 0;

TEST(LbxOptions, AMethodStartsOnceAtItsFirstUse) {
  LbxBitmapMethod method{.name = "X", .init = [] { ++methodStarts; }};
  LbxReadyMethod(method);
  LbxReadyMethod(method);
  EXPECT_EQ(methodStarts, 1);
  EXPECT_TRUE(method.initialised);
}

// This server offers no pixmap methods: a proxy's list is read and none is taken.
TEST(LbxOptions, PixmapMethodsAreReadButNoneIsTaken) {
  const auto negotiation = LbxOptionParse(List({Option(4, {1, 2, 'X', 'Y', 0x04, 2, 8, 24})}));
  ASSERT_TRUE(negotiation);
  EXPECT_TRUE(negotiation->options.pixmapMethods.empty());
  EXPECT_EQ(negotiation->reply, (base::ByteVector{0, 3, 0}));
  EXPECT_FALSE(LbxFindPixmapMethodForDepth(negotiation->options, 2, 8));
}

TEST(LbxOptions, FlagsColormapsAndUnknownCodes) {
  const auto negotiation =
      LbxOptionParse(List({Option(5, {0}), Option(6, {0}), Option(9, {1, 2}), WithCode(7, Names({"A", "XC-CMAP"}))}));
  ASSERT_TRUE(negotiation);
  EXPECT_FALSE(negotiation->options.trimEvents);
  EXPECT_FALSE(negotiation->options.useTags);
  EXPECT_EQ(negotiation->options.optionCount, 3);
  // Code 9 at position 2 gets no entry and is not counted, so the positions answered are 0, 1 and
  // 3; the last entry's 1 is the index of XC-CMAP among the names.
  EXPECT_EQ(negotiation->reply, (base::ByteVector{0, 3, 0, 1, 3, 0, 3, 3, 1}));
  // Listed first and again later, the first place is answered.
  const auto twice = LbxOptionParse(List({WithCode(7, Names({"XC-CMAP", "B", "XC-CMAP"}))}));
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->reply, (base::ByteVector{0, 3, 0}));
}

TEST(LbxOptions, MalformedListsAreRefusedWhole) {
  // Same layout as the entry accepted with argument 6 above, but zlib's levels end at 9; the whole
  // list must fail, not just lose its compressor.
  const base::ByteVector zlibLevel10 = {1, 7, 'X', 'C', '-', 'Z', 'L', 'I', 'B', 3, 1, 10};
  const base::ByteVector cases[] = {
      List({Option(0, {0, 64, 32, 8, 64, 5})}),  // a preferred length of 5 words
      List({Option(0, {0, 64, 32})}),            // too short
      List({Option(5, {})}),
      List({WithCode(2, zlibLevel10)}),
      {1, 5, 9, 1},                                // the option runs past the list
      {1, 5, 0, 0, 4, 1},                          // the long length form never fits
      {2, 5, 3, 1},                                // a second option is missing
      List({WithCode(3, {2, 10, 'X'})}),           // a name runs past the option
      List({Option(4, {1, 1, 'X', 0x04, 3, 8})}),  // the depths run past the option
  };
  // One bad option leaves no result at all: in {2, 5, 3, 1} the first option is complete, yet the
  // promised second one is absent. The printed bytes tell which case failed.
  for (const auto& list : cases) EXPECT_FALSE(LbxOptionParse(list)) << ::testing::PrintToString(list);
}

}  // namespace
}  // namespace testing
