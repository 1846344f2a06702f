// Cuts a string into runs that one ExtTextOut can draw, each character placed as the X font's metrics say.
#pragma once

#include <string>
#include <vector>

#include "xserver/gdi/text/text_line.h"

namespace xserver {

struct TextRun {
  unsigned row = 0;  // of the font; each has a Windows font of its own
  int x = 0;         // from the start of the text
  size_t start = 0;  // in bytes
  size_t length = 0;
};

class TextLayout {
 public:
  explicit TextLayout(const TextLine& line);

  int Width() const { return width_; }
  // All that the glyphs can cover when the text starts at `origin`.
  BoxRec InkBox(Offset origin) const;

  std::span<const TextRun> Runs() const { return runs_; }
  const char* Bytes(const TextRun& run) const { return bytes_.data() + run.start; }
  // Null when the Windows font's own widths are right.
  const int* Advances(const TextRun& run) const { return evenlySpaced_ ? nullptr : advances_.data() + run.start; }

 private:
  void Place(unsigned code, int x);

  const FontRec& font_;
  bool evenlySpaced_;
  int width_ = 0;
  int left_ = 0;
  int right_ = 0;
  int lastX_ = 0;
  std::vector<TextRun> runs_;
  std::string bytes_;
  std::vector<int> advances_;  // one for each byte
};

}  // namespace xserver
