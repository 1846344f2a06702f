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
#include "xserver/ext/lbx/g4_codec.h"
#include "xserver/ext/lbx/zlib_stream.h"

namespace xserver::lbx {

inline constexpr uint16_t kDefaultDeltaCount = 16;
inline constexpr uint16_t kDefaultDeltaMaxLength = 64;
// StartProxy's count of accepted options when the list could not be read.
inline constexpr uint8_t kMalformedOptionCount = 255;

enum class BitmapMethod : uint8_t { FaxG42D = 2 };  // by opcode

// A bitmap compression method of this server. `init`, when there is one, runs before the method's first use.
struct LbxBitmapMethod {
  std::string_view name;
  bool initialised = false;
  BitmapMethod opcode{};
  void (*init)() = nullptr;
  // The coded form of an image, when it is shorter than `outSize`.
  std::optional<base::ByteVector> (*encode)(base::ByteSpan image, const BitmapLayout& layout, size_t outSize) = nullptr;
  // Fills the image from its coded form; gives the bytes filled.
  size_t (*decode)(base::ByteSpan coded, std::span<uint8_t> image, const BitmapLayout& layout) = nullptr;
};

// The server's bitmap methods; a proxy's `bitmapMethods` index this table.
inline std::array<LbxBitmapMethod, 1> kBitmapMethods{{
    {.name = "XC-FaxG42D",
     .opcode = BitmapMethod::FaxG42D,
     .encode = &LbxImageEncodeFaxG42D,
     .decode = &LbxImageDecodeFaxG42D},
}};

// A pixmap compression method of this server: the image formats (bit n: format n) and depths that it codes.
struct PixmapMethod {
  std::string_view name;
  bool initialised = false;
  uint8_t opcode = 0;
  void (*init)() = nullptr;
  uint8_t formatMask = 0;
  std::span<const uint8_t> depths;
  // The coded form of an image, when it is shorter than `limit`.
  std::optional<base::ByteVector> (*encode)(base::ByteSpan image, uint8_t depth, uint32_t bytesPerLine,
                                            size_t limit) = nullptr;
  // Fills the image from its coded form.
  void (*decode)(base::ByteSpan coded, std::span<uint8_t> image, uint8_t depth, uint32_t bytesPerLine) = nullptr;
};

// This server offers no pixmap methods; a proxy's list is read against the empty table.
inline std::array<PixmapMethod, 0> kPixmapMethods{};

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
  std::vector<uint8_t> bitmapMethods;                  // indexes into kBitmapMethods, in its order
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

// The negotiated bitmap method of that opcode, or none.
LbxBitmapMethod* LbxFindBitmapMethod(const NegotiatedOptions& options, uint8_t opcode);
// The first negotiated bitmap method, or none.
LbxBitmapMethod* LbxFirstBitmapMethod(const NegotiatedOptions& options);
// The negotiated pixmap method of that opcode, or none.
PixmapMethod* LbxFindPixmapMethod(const NegotiatedOptions& options, uint8_t opcode);
// The first negotiated pixmap method that codes images of that format and depth, or none.
PixmapMethod* LbxFindPixmapMethodForDepth(const NegotiatedOptions& options, uint8_t format, uint8_t depth);

// Runs a method's `init` the first time the method is used.
template <typename Method>
Method& LbxReadyMethod(Method& method) {
  if (!method.initialised) {
    if (method.init) method.init();
    method.initialised = true;
  }
  return method;
}

}  // namespace xserver::lbx
