/*
 * Turns the option list that a proxy sends into a settled set of options and the reply bytes that
 * tell the proxy what was taken. LbxOptionParse cuts one body per option and hands it to the
 * parser for its code, which fills NegotiatedOptions and writes the body of a reply entry. A
 * malformed option ends the whole negotiation, while a refused one is only left out of the reply.
 * The finders at the end search the negotiated lists, and their results point into the server-wide
 * method tables, so proxies share those entries and their `initialised` flags.
 */
#include "xserver/ext/lbx/options.h"

#include <algorithm>
#include <string_view>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace xserver::lbx {
namespace {

// The values are the code bytes of the list, so the order of the enumerators is part of the
// protocol.
enum class OptionCode : uint8_t {
  ProxyDelta,
  ServerDelta,
  StreamCompression,
  BitmapCompression,
  PixmapCompression,
  MessageCompression,
  UseTags,
  ColormapMethods,
};

constexpr std::string_view kStreamCompressor = "XC-ZLIB";
constexpr std::string_view kColormapMethod = "XC-CMAP";

// Level 0, which in zlib stores data without compressing them, lies outside the range and makes
// the option malformed.
constexpr int kMinZlibLevel = 1;
constexpr int kMaxZlibLevel = 9;
constexpr uint8_t kZlibDataForm = 1;
// A delta length in words below this cannot hold a message worth coding.
constexpr uint8_t kShortestDeltaWords = 8;
// The index and length bytes in front of a reply entry's body; the length counts them too.
constexpr size_t kEntryHeader = 2;
constexpr size_t kLongFormBase = 65536;

// What an option's parser made of it: malformed, refused, or the body of its reply entry.
enum class Verdict { Malformed, Refused, Accepted };

// The length of an option or of compressor data: one byte, or 0 and two more. Counts its own bytes.
std::optional<size_t> ReadLength(base::ByteReader& in, size_t& header) {
  const uint8_t first = in.U8();
  header = 1;
  if (first != 0) return in ? std::optional<size_t>(first) : std::nullopt;
  const uint8_t high = in.U8();
  const uint8_t low = in.U8();
  header = 3;
  if (!in) return std::nullopt;
  // The bytes 0, 1, 2 give 65536 + 256 + 2 = 65794.
  return kLongFormBase + 256u * high + low;
}

// Only the preferred values count; the proxy's minimums and maximums are skipped. A preferred
// count and length of 16 give 16 messages of at most 64 bytes.
Verdict ParseDelta(base::ByteReader& body, uint16_t& count, uint16_t& maxLength, base::ByteWriter& reply) {
  body.Skip(2);  // the minimum and maximum count
  const uint8_t preferredCount = body.U8();
  body.Skip(2);  // the minimum and maximum length
  const uint8_t preferredLength = body.U8();
  if (!body || (preferredLength > 0 && preferredLength < kShortestDeltaWords)) return Verdict::Malformed;
  // Length 0 turns the cache off, so the count becomes 0 with it, whatever the proxy preferred.
  count = preferredLength == 0 ? 0 : preferredCount;
  maxLength = static_cast<uint16_t>(4 * preferredLength);
  reply.U8(static_cast<uint8_t>(count)).U8(preferredLength);
  return Verdict::Accepted;
}

// Takes the first zlib entry and reads no further. A complete list without one is refused, which
// leaves `streamOps` empty and the stream uncompressed.
Verdict ParseStream(base::ByteReader& body, NegotiatedOptions& options, base::ByteWriter& reply) {
  const uint8_t compressors = body.U8();
  for (uint8_t index = 0; index < compressors && body; ++index) {
    const std::string_view name = body.Text(body.U8());
    size_t header = 0;
    const std::optional<size_t> length = ReadLength(body, header);
    // The length includes its own bytes, so a smaller value would make the subtraction wrap
    // around. A one-byte length of 3 leaves two bytes: the form and the level.
    if (!length || *length < header || *length - header > body.Remaining()) return Verdict::Malformed;
    // Cut out before the name is compared, so that another compressor's data are passed over and
    // the next turn starts at the next name.
    base::ByteReader data{body.Bytes(*length - header)};
    if (name != kStreamCompressor) continue;
    const uint8_t form = data.U8();
    const uint8_t level = data.U8();
    if (!data || !data.AtEnd() || form != kZlibDataForm || level < kMinZlibLevel || level > kMaxZlibLevel)
      return Verdict::Malformed;
    options.streamOps = ZlibStreamOps(level);
    reply.U8(index);
    return Verdict::Accepted;
  }
  return body ? Verdict::Refused : Verdict::Malformed;
}

// Accepts even when no name matches, with a count of 0. If the proxy lists an unknown name and
// then XC-FaxG42D, the reply is 1, 1, 2: one method, the proxy's index 1, opcode 2.
Verdict ParseBitmapMethods(base::ByteReader& body, NegotiatedOptions& options, base::ByteWriter& reply) {
  const uint8_t count = body.U8();
  std::vector<std::pair<size_t, uint8_t>> taken;  // the server's index, the proxy's
  for (uint8_t index = 0; index < count && body; ++index) {
    const std::string_view name = body.Text(body.U8());
    const auto found = std::ranges::find(kBitmapMethods, name, &LbxBitmapMethod::name);
    if (body && found != kBitmapMethods.end()) taken.emplace_back(found - kBitmapMethods.begin(), index);
  }
  if (!body) return Verdict::Malformed;
  // Puts the methods in the server's order of preference, on which LbxFirstBitmapMethod relies
  // when it takes the front.
  std::ranges::sort(taken);
  reply.U8(static_cast<uint8_t>(taken.size()));
  for (const auto& [server, proxy] : taken) {
    const auto opcode = static_cast<uint8_t>(kBitmapMethods[server].opcode);
    options.bitmapMethods.push_back(static_cast<uint8_t>(server));
    reply.U8(proxy).U8(opcode);
  }
  return Verdict::Accepted;
}

// Cuts the formats and depths of a known method down to those that the server's table also has.
// While that table is empty, the reply to a well-formed list is a count of 0.
Verdict ParsePixmapMethods(base::ByteReader& body, NegotiatedOptions& options, base::ByteWriter& reply) {
  struct Taken {
    size_t server;
    uint8_t proxy;
    PixmapMethodDepths allowed;
  };
  const uint8_t count = body.U8();
  std::vector<Taken> taken;
  for (uint8_t index = 0; index < count && body; ++index) {
    const std::string_view name = body.Text(body.U8());
    const uint8_t formats = body.U8();
    const base::ByteSpan depths = body.Bytes(body.U8());
    const auto found = std::ranges::find(kPixmapMethods, name, &PixmapMethod::name);
    if (!body || found == kPixmapMethods.end()) continue;
    Taken entry{.server = static_cast<size_t>(found - kPixmapMethods.begin()),
                .proxy = index,
                .allowed = {.formats = static_cast<uint8_t>(formats & found->formatMask)}};
    for (const uint8_t depth : depths) {
      if (std::ranges::count(found->depths, depth) > 0) entry.allowed.depths.push_back(depth);
    }
    taken.push_back(std::move(entry));
  }
  if (!body) return Verdict::Malformed;
  std::ranges::sort(taken, {}, &Taken::server);
  reply.U8(static_cast<uint8_t>(taken.size()));
  for (Taken& entry : taken) {
    // The two vectors grow together, since LbxFindPixmapMethodForDepth uses one index for both.
    options.pixmapMethods.push_back(static_cast<uint8_t>(entry.server));
    options.pixmapMethodDepths.push_back(std::move(entry.allowed));
    reply.U8(entry.proxy).U8(kPixmapMethods[entry.server].opcode);
  }
  return Verdict::Accepted;
}

Verdict ParseFlag(base::ByteReader& body, bool& flag, base::ByteWriter& reply) {
  const uint8_t value = body.U8();
  if (!body) return Verdict::Malformed;
  flag = value != 0;
  reply.U8(value);
  return Verdict::Accepted;
}

Verdict ParseColormapMethods(base::ByteReader& body, base::ByteWriter& reply) {
  const uint8_t count = body.U8();
  std::optional<uint8_t> chosen;  // the first place where it is listed
  for (uint8_t index = 0; index < count && body; ++index) {
    // The name is read first in the condition, so names after a match are still consumed and a
    // list cut short behind it is still malformed.
    if (body.Text(body.U8()) == kColormapMethod && body && !chosen) chosen = index;
  }
  if (!body) return Verdict::Malformed;
  reply.U8(chosen.value_or(0));
  return Verdict::Accepted;
}

Verdict ParseOption(uint8_t code, base::ByteReader& body, NegotiatedOptions& options, base::ByteWriter& reply) {
  switch (static_cast<OptionCode>(code)) {
    case OptionCode::ProxyDelta:
      return ParseDelta(body, options.proxyDeltaCount, options.proxyDeltaMaxLength, reply);
    case OptionCode::ServerDelta:
      return ParseDelta(body, options.serverDeltaCount, options.serverDeltaMaxLength, reply);
    case OptionCode::StreamCompression:
      return ParseStream(body, options, reply);
    case OptionCode::BitmapCompression:
      return ParseBitmapMethods(body, options, reply);
    case OptionCode::PixmapCompression:
      return ParsePixmapMethods(body, options, reply);
    case OptionCode::MessageCompression:
      return ParseFlag(body, options.trimEvents, reply);
    case OptionCode::UseTags:
      return ParseFlag(body, options.useTags, reply);
    case OptionCode::ColormapMethods:
      return ParseColormapMethods(body, reply);
  }
  // A code beyond the enumeration lands here. Refusing it, not failing the list, lets a proxy
  // offer options that this server does not know.
  return Verdict::Refused;
}

}  // namespace

// An option is a code, a length that counts the code and itself, and a body. The bytes 6, 3, 1 are
// UseTags with the one-byte body 1; as the first option it is answered with 0, 3, 1. A count of 0
// succeeds with the defaults and an empty reply.
std::optional<Negotiation> LbxOptionParse(base::ByteSpan list) {
  Negotiation negotiation;
  base::ByteWriter reply;
  base::ByteReader in{list};
  const uint8_t count = in.U8();
  if (!in) return std::nullopt;
  for (uint8_t index = 0; index < count; ++index) {
    const uint8_t code = in.U8();
    size_t header = 0;
    const std::optional<size_t> length = ReadLength(in, header);
    ++header;  // the code
    if (!length || *length < header || *length - header > in.Remaining()) return std::nullopt;
    base::ByteReader body{in.Bytes(*length - header)};
    base::ByteWriter entry;
    const Verdict verdict = ParseOption(code, body, negotiation.options, entry);
    if (verdict == Verdict::Malformed) return std::nullopt;
    if (verdict == Verdict::Refused) continue;
    // The entry names the option by its place in the proxy's list, not by its code, so a refused
    // option shows as a gap in the indexes.
    reply.U8(index).U8(static_cast<uint8_t>(entry.Size() + kEntryHeader)).Bytes(entry.View());
    ++negotiation.options.optionCount;
  }
  negotiation.reply = reply.Take();
  return negotiation;
}

// Searches only what was negotiated: an opcode that is in the server's table but was not agreed
// with this proxy gives null.
LbxBitmapMethod* LbxFindBitmapMethod(const NegotiatedOptions& options, uint8_t opcode) {
  for (const uint8_t index : options.bitmapMethods) {
    if (static_cast<uint8_t>(kBitmapMethods[index].opcode) == opcode) return &kBitmapMethods[index];
  }
  return nullptr;
}

LbxBitmapMethod* LbxFirstBitmapMethod(const NegotiatedOptions& options) {
  return options.bitmapMethods.empty() ? nullptr : &kBitmapMethods[options.bitmapMethods.front()];
}

PixmapMethod* LbxFindPixmapMethod(const NegotiatedOptions& options, uint8_t opcode) {
  for (const uint8_t index : options.pixmapMethods) {
    if (kPixmapMethods[index].opcode == opcode) return &kPixmapMethods[index];
  }
  return nullptr;
}

PixmapMethod* LbxFindPixmapMethodForDepth(const NegotiatedOptions& options, uint8_t format, uint8_t depth) {
  for (size_t method = 0; method < options.pixmapMethods.size(); ++method) {
    const PixmapMethodDepths& allowed = options.pixmapMethodDepths[method];
    // With `formats` 4 only format 2 passes, as 4 >> 2 & 1 is 1.
    if ((allowed.formats >> format & 1) != 0 && std::ranges::count(allowed.depths, depth) > 0)
      return &kPixmapMethods[options.pixmapMethods[method]];
  }
  return nullptr;
}

}  // namespace xserver::lbx
