#include "ftp/common/password.h"

#include <algorithm>
#include <atomic>
#include <random>

#include "base/text.h"

namespace ftp {
namespace {

// The bytes are: a salt, the password's length up to the padded one, the password, filler.
constexpr size_t kMarkers = 2;
constexpr size_t kPaddedLength = 32;
constexpr int kHexadecimal = 16;
constexpr size_t kLongestPassword = 1023;

// Its own inverse. The salt, which stays as it is, chooses the sequence.
void Mask(std::string& bytes) {
  std::minstd_rand sequence{static_cast<unsigned char>(bytes[0]) + 1u};
  for (size_t i = 1; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ (sequence() >> 8));
}

}  // namespace

void ScramblePassword(CFtpString& password) {
  if (password.IsEmpty()) return;
  static std::atomic<DWORD> calls;
  std::minstd_rand chance{GetTickCount() + ++calls};
  std::string bytes{static_cast<char>(chance()), static_cast<char>(std::min(password.View().size(), kPaddedLength))};
  bytes += password.View().substr(0, kLongestPassword);
  while (bytes.size() < kMarkers + kPaddedLength) bytes += static_cast<char>('!' + chance() % ('~' - '!'));
  Mask(bytes);
  std::string stored;
  for (const unsigned char byte : bytes) stored += base::Format("%02X", byte);
  password = stored;
}

void UnscramblePassword(CFtpString& password) {
  const std::string stored = password.String();
  password.Empty();
  std::string bytes;
  for (size_t i = 0; i + 1 < stored.size(); i += 2) {
    const auto byte = base::ParseNumber<uint8_t>(stored.substr(i, 2), kHexadecimal);
    if (!byte) return;
    bytes += static_cast<char>(*byte);
  }
  if (bytes.size() < kMarkers + kPaddedLength) return;
  Mask(bytes);
  const size_t length = static_cast<unsigned char>(bytes[1]);
  password = bytes.substr(kMarkers, length < kPaddedLength ? length : bytes.npos);
}

}  // namespace ftp
