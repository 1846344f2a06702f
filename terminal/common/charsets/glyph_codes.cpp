/*
 * Keeps pairs of local and host codes, where a pair's position is its glyph index. New pairs go to
 * the end, so earlier indices stay as they are.
 */
#include "terminal/common/charsets/glyph_codes.h"

#include <algorithm>

namespace terminal {

void GlyphCodeTable::Add(BytePair local, BytePair host) {
  if (const auto index = GlyphIndexForCode(local)) {
    // A repeated local code takes the new host code and keeps its index.
    codes_[*index].host = host;
  } else {
    codes_.push_back({local, host});
  }
}

std::optional<size_t> GlyphCodeTable::GlyphIndexForCode(BytePair local) const {
  const auto found = std::ranges::find(codes_, local, &Entry::local);
  if (found == codes_.end()) return std::nullopt;
  return static_cast<size_t>(found - codes_.begin());
}

GlyphCodeTable& DownloadedGlyphCodes() {
  static GlyphCodeTable table;
  return table;
}

}  // namespace terminal
