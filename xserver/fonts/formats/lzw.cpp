#include "xserver/fonts/formats/lzw.h"

#include <algorithm>
#include <climits>

namespace xserver {
namespace {

constexpr uint8_t kMagic[] = {0x1F, 0x9D};
constexpr size_t kHeaderSize = 3;
constexpr uint8_t kBlockModeFlag = 0x80;
constexpr uint8_t kMaxWidthBits = 0x1F;
constexpr unsigned kInitialWidth = 9;
constexpr unsigned kSmallestMaxWidth = 12;
constexpr unsigned kLargestMaxWidth = 16;
constexpr unsigned kLiteralCount = 256;
constexpr unsigned kClearCode = 256;

// Codes come in groups of eight, least significant bit first. A change of width drops the rest of the group.
class CodeReader {
 public:
  explicit CodeReader(std::span<const uint8_t> bytes) : rest_(bytes) {}

  unsigned Width() const { return width_; }
  void SetWidth(unsigned width) {
    width_ = width;
    group_ = {};
  }

  std::optional<unsigned> Next() {
    if (!GroupHasCode()) {
      group_ = rest_.first(std::min<size_t>(width_, rest_.size()));
      rest_ = rest_.subspan(group_.size());
      bit_ = 0;
      if (!GroupHasCode()) return std::nullopt;
    }
    unsigned window = 0;
    for (size_t i = (bit_ + width_ - 1) / CHAR_BIT + 1; i-- > bit_ / CHAR_BIT;) window = window << CHAR_BIT | group_[i];
    const unsigned code = (window >> (bit_ % CHAR_BIT)) & ((1u << width_) - 1);
    bit_ += width_;
    return code;
  }

 private:
  bool GroupHasCode() const { return bit_ + width_ <= group_.size() * CHAR_BIT; }

  std::span<const uint8_t> rest_;
  std::span<const uint8_t> group_;
  size_t bit_ = 0;
  unsigned width_ = kInitialWidth;
};

// Every string of the code table has already been written once, so the table only points into the output.
struct Phrase {
  size_t start = 0;
  size_t length = 0;
};

std::vector<uint8_t> Decode(CodeReader codes, unsigned maxWidth, bool blockMode, size_t maxSize) {
  const size_t firstFreeCode = blockMode ? kClearCode + 1 : kLiteralCount;
  std::vector<Phrase> table(firstFreeCode);
  std::vector<uint8_t> out;
  std::optional<Phrase> previous;

  while (out.size() < maxSize) {
    if (table.size() >= (size_t{1} << codes.Width()) && codes.Width() < maxWidth) codes.SetWidth(codes.Width() + 1);
    const auto code = codes.Next();
    if (!code) break;
    if (blockMode && *code == kClearCode) {
      table.resize(firstFreeCode);
      codes.SetWidth(kInitialWidth);
      previous.reset();
      continue;
    }
    // The new string is the previous one and the first byte of this one, which will follow it in the output.
    if (previous && table.size() < (size_t{1} << maxWidth)) table.push_back({previous->start, previous->length + 1});
    if (*code >= table.size()) break;

    const size_t start = out.size();
    if (*code < kLiteralCount) {
      out.push_back(static_cast<uint8_t>(*code));
    } else {
      const Phrase phrase = table[*code];
      out.resize(start + phrase.length);
      for (size_t i = 0; i < phrase.length; ++i) out[start + i] = out[phrase.start + i];  // may overlap by one byte
    }
    previous = Phrase{start, out.size() - start};
  }
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> DecompressLzw(std::span<const uint8_t> packed, size_t maxSize) {
  if (packed.size() < kHeaderSize || !std::ranges::equal(packed.first(std::size(kMagic)), kMagic)) return std::nullopt;
  const uint8_t flags = packed[kHeaderSize - 1];
  const unsigned maxWidth = flags & kMaxWidthBits;
  if (maxWidth < kSmallestMaxWidth || maxWidth > kLargestMaxWidth) return std::nullopt;
  return Decode(CodeReader(packed.subspan(kHeaderSize)), maxWidth, flags & kBlockModeFlag, maxSize);
}

}  // namespace xserver
