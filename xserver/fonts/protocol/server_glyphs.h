// Builds the glyphs of a font from a font server's replies, and keeps track of the bitmaps that are still missing.
#pragma once

#include <span>
#include <vector>

#include "xserver/fonts/protocol/fs_replies.h"
#include "xserver/fonts/record/font.h"

namespace xserver {

class ServerGlyphs {
 public:
  explicit ServerGlyphs(FontRec& font) : font_(font) {}

  // The font has the information that the server gave. False when the extents do not go with it.
  bool TakeExtents(std::span<const CharMetrics> extents, int serverVersion);
  // The format in which to ask for bitmaps.
  uint32_t BitmapFormat() const;
  // The answer to a request for `ranges`, or for all characters when there are none. It may cover only the first of
  // them when it says so. False when it does not fit the request.
  bool TakeBitmaps(const fs::BitmapsReply& reply, std::span<const CharRange> ranges);

  bool Complete() const { return missingCount_ == 0; }
  // What to ask for in order to draw a text: each missing character with its neighbours, as far as one request goes.
  std::vector<CharRange> MissingRanges(std::span<const uint8_t> text, FontEncoding encoding) const;
  // The same for ranges of characters, or for the whole font when there are none.
  std::vector<CharRange> MissingRanges(std::span<const CharRange> asked) const;

 private:
  std::vector<size_t> CellsOf(std::span<const CharRange> ranges) const;

  FontRec& font_;
  bool wholeCells_ = false;    // every bitmap is padded to the character cell
  std::vector<bool> missing_;  // by cell
  size_t missingCount_ = 0;
};

}  // namespace xserver
