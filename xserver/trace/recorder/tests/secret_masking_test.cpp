// What a trace keeps of the secrets in extension requests and replies.
#include "xserver/trace/recorder/secret_masking.h"

#include <gtest/gtest.h>

namespace xserver::trace {
namespace {

constexpr SecretOpcodes kOpcodes{.security = 140, .print = 150};

TEST(SecretMasking, SecretsBecomeZerosOfTheSameLength) {
  // GenerateAuthorization with the name "MIT-MAGIC-COOKIE-1" (18 bytes, padded to 20) and 4 bytes of data.
  std::vector<uint8_t> generate = {140, 1, 10, 0, 18, 0, 4, 0, 0, 0, 0, 0};
  for (const char c : std::string("MIT-MAGIC-COOKIE-1")) generate.push_back(static_cast<uint8_t>(c));
  generate.insert(generate.end(), {0, 0, 0xDE, 0xAD, 0xBE, 0xEF});
  std::vector<uint8_t> expected = generate;
  std::fill(expected.end() - 4, expected.end(), 0);
  MaskRequestSecrets(generate, kOpcodes);
  EXPECT_EQ(generate, expected);

  std::vector<uint8_t> enable = {150, 1, 3, 0, 's', 'e', 'c', 'r', 'e', 't', 0, 0};
  MaskRequestSecrets(enable, kOpcodes);
  EXPECT_EQ(enable, (std::vector<uint8_t>{150, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Others stay as they are, and a short request is read no further than it goes.
  std::vector<uint8_t> other = {150, 2, 2, 0, 's', 'e', 'c', 0};
  MaskRequestSecrets(other, kOpcodes);
  EXPECT_EQ(other[4], 's');
  std::vector<uint8_t> cut = {140, 1, 3, 0, 200, 0, 200, 0, 0, 0, 0, 0};
  MaskRequestSecrets(cut, kOpcodes);
  EXPECT_EQ(cut.size(), 12u);

  EXPECT_TRUE(ReplyDataIsSecret(140, 1, kOpcodes));
  EXPECT_FALSE(ReplyDataIsSecret(140, 2, kOpcodes));
  EXPECT_FALSE(ReplyDataIsSecret(140, 1, {}));
}

}  // namespace
}  // namespace xserver::trace
