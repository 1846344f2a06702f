// The code table of the two-byte glyphs that a host has downloaded, kept for the host code set that has one (DEC Kanji
// 1983). Each entry pairs the local two-byte code that stands for a glyph with the host's own code for it, so that
// the character goes back to the host under the code that the host gave it.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "terminal/common/charsets/charset_code.h"
#include "terminal/common/charsets/double_byte.h"

namespace terminal {

inline constexpr CharsetCode kGlyphTableCharset = CharsetCode::DecKanji1983;

class GlyphCodeTable {
 public:
  // A second glyph under the same local code takes the place of the first.
  void Add(BytePair local, BytePair host);
  void Clear() { codes_.clear(); }
  bool empty() const { return codes_.empty(); }

  std::optional<size_t> GlyphIndexForCode(BytePair local) const;
  // The host's code of an index that GlyphIndexForCode gave.
  BytePair GlyphCodeAt(size_t index) const { return codes_.at(index).host; }

 private:
  struct Entry {
    BytePair local;
    BytePair host;
  };
  std::vector<Entry> codes_;
};

// The session's table.
GlyphCodeTable& DownloadedGlyphCodes();

}  // namespace terminal
