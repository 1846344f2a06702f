// A device-independent bitmap from a module's resources, drawn with an optional border.
#pragma once

#include "base/bytes.h"
#include "base/win/handles.h"

namespace ftp {

class CDIBitmap {
 public:
  enum Border : UINT { kNoBorder = 0, kEtched = 2, kSunken = 4 };

  explicit CDIBitmap(UINT border = kNoBorder) : border_(border) {}

  // A failure changes nothing. The bytes are not copied.
  bool LoadFromResource(HMODULE module, int id);
  bool Load(base::ByteSpan bytes);
  void Release() { *this = CDIBitmap{border_}; }

  bool Loaded() const { return !bytes_.empty(); }
  // -1 without a picture.
  int Width() const { return width_; }
  int Height() const { return height_; }
  const RECT& Place() const { return place_; }
  void SetPlace(const RECT& place) { place_ = place; }
  void MoveTo(int x, int y) { place_ = {x, y, x + width_, y + height_}; }

  void Draw(HDC dc) const { Draw(dc, place_); }
  void Draw(HDC dc, const RECT& place) const;
  // None for a picture without a colour table.
  win::Palette MakePalette() const;

 private:
  UINT border_;
  base::ByteSpan bytes_;
  base::ByteSpan colours_;
  base::ByteSpan pixels_;
  size_t colourSize_ = 0;
  int width_ = -1;
  int height_ = -1;
  RECT place_{};
};

// Planes times bits per pixel.
int ColourDepth(HDC dc);
// Whether a display of that depth gets the pictures of 256 colours, rather than those of 16.
constexpr bool HasManyColours(int depth) { return depth >= 8; }
// Selects and realizes the palette, if there is one; gives the number of colours that changed.
UINT UsePalette(HDC dc, HPALETTE palette);

}  // namespace ftp
