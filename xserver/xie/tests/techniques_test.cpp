// The technique parameter rules and the checks of the copy procedures.
#include "xserver/xie/protocol/techniques.h"

#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

using G = TechniqueGroup;

// Runs single technique parameter lists through CopyTechnique without sending a request. One flo
// and one element serve every Copy of a test, so a row table can call it repeatedly.
class Techniques : public XieTest {
 protected:
  // Runs the copy procedure on the words, in the client's byte order, and gives the error code.
  FloErrorCode Copy(G group, uint16_t number, std::initializer_list<uint32_t> words) {
    // The words are written in the same order that is passed to CopyTechnique below, so a word
    // reads back with its value whether or not the client is swapped.
    base::ByteWriter params{a_.swapped ? base::ByteOrder::Big : base::ByteOrder::Little};
    for (uint32_t word : words) params.U32(word);
    const std::vector<uint8_t> bytes = params.Take();
    // Clears what the previous call left; otherwise one refused row would make the next accepted
    // row report its error.
    flo_.error = {};
    element_.techniqueBlock.reset();
    // Number 0 also sets the default flag, which is how the Dither 0 row with one word is tested
    // as a default given parameters.
    CopyTechnique(flo_, element_, static_cast<uint8_t>(group), number,
                  {bytes, a_.swapped ? base::ByteOrder::Big : base::ByteOrder::Little,
                   static_cast<uint16_t>(words.size()), number == 0, 0});
    return flo_.error.code;
  }

  void TearDown() override {
    // Both objects go before the base fixture is torn down; flo_ and element_ dangle from here on.
    floHolder_.reset();
    elementHolder_.reset();
    XieTest::TearDown();
  }

 private:
  // The holders must stay declared above flo_ and element_: members initialise in declaration
  // order, and the references bind to what the holders own.
  std::unique_ptr<FloDef> floHolder_ = std::make_unique<FloDef>();
  std::unique_ptr<PEDef> elementHolder_ = std::make_unique<PEDef>();

 protected:
  FloDef& flo_ = *floHolder_;
  PEDef& element_ = *elementHolder_;
};

// The bits of 1.0 as an IEEE single, since parameters travel as raw 32-bit words.
constexpr uint32_t kOne = 0x3F800000;
constexpr FloErrorCode kOk = FloErrorCode::None;
constexpr FloErrorCode kRefused = FloErrorCode::Technique;

TEST_P(Techniques, ParameterListsMustHaveTheirLength) {
  const struct {
    G group;
    uint16_t number;
    std::vector<uint32_t> words;
    FloErrorCode expected;
  } kCases[] = {
      {G::Dither, 0, {}, kOk},                                // the default, ERROR-DIFFUSION
      {G::Dither, 0, {4}, kRefused},                          // a default takes no parameters
      {G::Dither, 2, {0}, kRefused},                          // ERROR-DIFFUSION takes none at all
      {G::Dither, 4, {}, kOk},                                // ORDERED with its default order
      {G::Constrain, 4, {0}, kRefused},                       // HARD-CLIP
      {G::Constrain, 2, {}, kRefused},                        // CLIP-SCALE says nothing of an empty list
      {G::Geometry, 10, {0x00000000, kOne, kOne}, kRefused},  // GAUSSIAN radius 0
      {G::Geometry, 10, {0x03030303, kOne, kOne}, kOk},
      {G::Geometry, 10, {0x03030303, kOne, 0}, kRefused},  // normalize not above 0
      {G::Decode, 12, {0}, kRefused},                      // not in the table
      {G::Encode, 2, {0x02080102}, kOk},
      {G::Encode, 2, {}, kRefused},
      {G::Histogram, 6, {0, kOne}, kOk},
  };
  for (const auto& row : kCases) {
    const FloErrorCode code = [&] {
      // An initializer_list cannot be built from a vector, so each length is spelled out. A row of
      // more than three words would be cut to three.
      switch (row.words.size()) {
        case 0:
          return Copy(row.group, row.number, {});
        case 1:
          return Copy(row.group, row.number, {row.words[0]});
        case 2:
          return Copy(row.group, row.number, {row.words[0], row.words[1]});
        default:
          return Copy(row.group, row.number, {row.words[0], row.words[1], row.words[2]});
      }
    }();
    EXPECT_EQ(code, row.expected) << static_cast<int>(row.group) << "/" << row.number << " with " << row.words.size()
                                  << " words";
  }
}

TEST_P(Techniques, JpegTablesMustLieWithinTheParameters) {
  const auto lengths = [&](uint16_t q, uint16_t ac) {
    // interleave, band order, samples; then lenQtable, lenACtable, lenDCtable in the client's order
    const uint32_t qAc = a_.swapped ? (uint32_t{q} << 16 | ac) : (uint32_t{ac} << 16 | q);
    // Two 16-bit lengths share qAc, placed so that q comes first in the bytes: q = 4 gives 04 00
    // 00 00 unswapped and 00 04 00 00 swapped. The 0x01010101 words read alike in both orders.
    // Only the last word is left for tables, so 4 bytes fit and 4 + 4 do not.
    return Copy(G::Encode, 10, {0x01010101, 0x01010101, qAc, 0, 0});
  };
  EXPECT_EQ(lengths(4, 0), kOk);
  EXPECT_EQ(lengths(6, 0), kRefused) << "not a multiple of 4";
  EXPECT_EQ(lengths(4, 4), kRefused) << "past lenParams";
}

TEST_P(Techniques, ColourConversionsCheckTheirInnerTechniques) {
  // ConvertToRGB YCbCr: levels, luma, bias, then gamut technique and its length.
  const auto gamut = [&](uint16_t number, uint16_t length) {
    const uint32_t word = a_.swapped ? (uint32_t{number} << 16 | length) : (uint32_t{length} << 16 | number);
    // The gamut word ends the list, so a length of 1 claims a parameter word that is not there.
    return Copy(G::ConvertToRGB, 6, {256, 256, 256, kOne, kOne, kOne, 0, 0, 0, word});
  };
  EXPECT_EQ(gamut(0, 0), kOk);
  EXPECT_EQ(gamut(2, 0), kOk);
  EXPECT_EQ(gamut(2, 1), kRefused);
  // Reads the error of the gamut(2, 1) call, which stays until the next Copy.
  EXPECT_EQ(flo_.error.detail.back().value, 18u) << "the gamut group is named";
}

TEST_P(Techniques, ReportsEveryGroupWithItsDefault) {
  EXPECT_EQ(FindTechnique(14, 0)->name, "ERROR-DIFFUSION");
  // Number 0 finds the group's default entry, which carries its real number, here 12.
  EXPECT_EQ(FindTechnique(20, 0)->number, 12);
  EXPECT_EQ(FindTechnique(12, 0), nullptr) << "Decode has no default";
  EXPECT_EQ(FindTechnique(3, 2), nullptr);
  // In 4-byte words: 8 / 4 = 2, plus 1 for the three letters padded to 4.
  EXPECT_EQ(FindTechnique(8, 8)->replyWords, 3) << "YCC: 8 bytes and the name in 4";
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, Techniques, ::testing::Bool());

// Depth is the number of bits that hold levels - 1: 256 levels need 8, 257 need 9 and so move from
// Byte to Pair.
TEST(CompleteBandFormats, DerivesDepthAndClassFromLevels) {
  const struct {
    uint32_t levels;
    int bands;
    bool fits;
    DataClass dataClass;
    uint8_t depth;
  } kCases[] = {{2, 1, true, DataClass::Bit, 1},
                {256, 1, true, DataClass::Byte, 8},
                {257, 1, true, DataClass::Pair, 9},
                {1u << 24, 1, true, DataClass::Quad, 24},
                {(1u << 24) + 1, 1, false, {}, 0},
                {65537, 3, false, {}, 0},
                {1, 1, false, {}, 0}};
  for (const auto& row : kCases) {
    BandFormat formats[3]{};
    // A width of 33 makes the pitch check count: at depth 1 a line has 33 bits, which must be
    // padded to reach a multiple of 32.
    for (auto& format : formats) format = {.width = 33, .levels = row.levels};
    EXPECT_EQ(CompleteBandFormats(formats, row.bands), row.fits) << row.levels;
    // Refused rows carry only filler for class and depth, so nothing more is compared.
    if (!row.fits) continue;
    EXPECT_EQ(formats[0].dataClass, row.dataClass);
    EXPECT_EQ(formats[0].depth, row.depth);
    EXPECT_EQ(formats[0].pitch % 32, 0u);
  }
}

}  // namespace
}  // namespace xserver::xie::testing
