// What a proxy and the server agree on when the proxy starts: the sizes of the two delta caches, stream compression,
// the image compression methods, event trimming, tags and the colormap method.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "xserver/ext/lbx/zlib_stream.h"

namespace xserver::lbx {

inline constexpr uint16_t kDefaultDeltaCount = 16;
inline constexpr uint16_t kDefaultDeltaMaxLength = 64;
// StartProxy's count of accepted options when the list could not be read.
inline constexpr uint8_t kMalformedOptionCount = 255;

enum class BitmapMethod : uint8_t { FaxG42D = 2 };  // by opcode

// A pixmap compression method of this server: the image formats (bit n: format n) and depths that it codes.
struct PixmapMethod {
  std::string_view name;
  uint8_t opcode = 0;
  uint8_t formatMask = 0;
  std::span<const uint8_t> depths;
  // The coded form of an image, when it is shorter than `limit`.
  std::optional<base::ByteVector> (*encode)(base::ByteSpan image, uint8_t depth, uint32_t bytesPerLine,
                                            size_t limit) = nullptr;
  // Fills the image from its coded form.
  void (*decode)(base::ByteSpan coded, std::span<uint8_t> image, uint8_t depth, uint32_t bytesPerLine) = nullptr;
};

// This server offers no pixmap methods; a proxy's list is read against the empty table.
inline constexpr std::array<PixmapMethod, 0> kPixmapMethods{};

// What a proxy and the server both allow of a pixmap method.
struct PixmapMethodDepths {
  uint8_t formats = 0;  // bit n: format n
  std::vector<uint8_t> depths;
};

struct NegotiatedOptions {
  int optionCount = 0;
  uint16_t proxyDeltaCount = kDefaultDeltaCount;
  uint16_t proxyDeltaMaxLength = kDefaultDeltaMaxLength;  // bytes
  uint16_t serverDeltaCount = kDefaultDeltaCount;
  uint16_t serverDeltaMaxLength = kDefaultDeltaMaxLength;
  LbxStreamOps streamOps;                              // all empty when the stream is not compressed
  std::vector<uint8_t> bitmapMethods;                  // opcodes, in the server's order
  std::vector<uint8_t> pixmapMethods;                  // indexes into kPixmapMethods, in its order
  std::vector<PixmapMethodDepths> pixmapMethodDepths;  // one for each of pixmapMethods
  bool trimEvents = true;
  bool useTags = true;
};

struct Negotiation {
  NegotiatedOptions options;
  base::ByteVector reply;  // the option entries of StartProxy's reply
};

// Reads the option list that follows StartProxy's header. Nothing when the list is malformed; the defaults then apply.
std::optional<Negotiation> LbxOptionParse(base::ByteSpan list);

// The negotiated pixmap method of that opcode, or none.
const PixmapMethod* LbxFindPixmapMethod(const NegotiatedOptions& options, uint8_t opcode);
// The first negotiated pixmap method that codes images of that format and depth, or none.
const PixmapMethod* LbxFindPixmapMethodForDepth(const NegotiatedOptions& options, uint8_t format, uint8_t depth);

}  // namespace xserver::lbx
