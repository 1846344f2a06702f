// What a proxy and the server agree on when the proxy starts: the sizes of the two delta caches, stream compression,
// the image compression methods, event trimming, tags and the colormap method.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace xserver::lbx {

inline constexpr uint16_t kDefaultDeltaCount = 16;
inline constexpr uint16_t kDefaultDeltaMaxLength = 64;
// StartProxy's count of accepted options when the list could not be read.
inline constexpr uint8_t kMalformedOptionCount = 255;

enum class BitmapMethod : uint8_t { FaxG42D = 2 };  // by opcode

struct NegotiatedOptions {
  int optionCount = 0;
  uint16_t proxyDeltaCount = kDefaultDeltaCount;
  uint16_t proxyDeltaMaxLength = kDefaultDeltaMaxLength;  // bytes
  uint16_t serverDeltaCount = kDefaultDeltaCount;
  uint16_t serverDeltaMaxLength = kDefaultDeltaMaxLength;
  std::optional<int> streamLevel;      // zlib's level when the stream is compressed
  std::vector<uint8_t> bitmapMethods;  // opcodes, in the server's order
  bool trimEvents = true;
  bool useTags = true;
};

struct Negotiation {
  NegotiatedOptions options;
  base::ByteVector reply;  // the option entries of StartProxy's reply
};

// Reads the option list that follows StartProxy's header. Nothing when the list is malformed; the defaults then apply.
std::optional<Negotiation> LbxOptionParse(base::ByteSpan list);

}  // namespace xserver::lbx
