// The library's font services: descriptions of the terminal's faces, fitting a cell to a face's sizes, and making
// fonts of a face that look right at a cell's size. A description is handed out by the library and stays valid until
// FreeFontDescriptions; callers may keep copies of its first kFontDescriptionHead bytes.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace terminal::usek {

inline constexpr size_t kFontFaceBytes = 32;

enum FontDescriptionFlag : uint8_t {
  kTrueTypeCopyInstalled = 0x02,  // a TrueType copy of the face is registered beside its bitmap sizes
};

// Laid out as the library hands it out; the handle and the pointer are as wide as the platform's.
struct FontDescription {
  char face[kFontFaceBytes];  // 0, zero-terminated
  HDC dc;                     // 32; none: a screen DC is taken for each call
#if !defined(_WIN64)
  uint32_t reserved36;
#endif
  uint8_t flags;  // 40, FontDescriptionFlag
  uint8_t reserved41[3];
  int32_t usable;  // 44, non-zero when the face is there
  int32_t reserved48;
  int32_t charset;         // 52
  int32_t weight;          // 56
  int32_t italic;          // 60
  uint8_t nativeHeight;    // 64: the size that the last fit or font of the face chose
  uint8_t nativeWidth;     // 65
  uint8_t smallestHeight;  // 66
  uint8_t smallestWidth;   // 67
  uint8_t largestHeight;   // 68
  uint8_t largestWidth;    // 69
  uint8_t reserved70[2];
  int32_t metricA;  // 72: the ascent of the last font made
  int32_t metricB;  // 76: its descent
  int32_t metricC;  // 80: its internal leading
#if defined(_WIN64)
  uint32_t reserved84;
#endif
  const struct FontSizes* extension;  // 84 (88 on 64-bit): the face's sizes
  uint8_t extensionData[320];
};

#if !defined(_WIN64)
static_assert(offsetof(FontDescription, dc) == 32 && offsetof(FontDescription, flags) == 40 &&
              offsetof(FontDescription, usable) == 44 && offsetof(FontDescription, charset) == 52 &&
              offsetof(FontDescription, nativeHeight) == 64 && offsetof(FontDescription, largestWidth) == 69 &&
              offsetof(FontDescription, metricA) == 72 && offsetof(FontDescription, metricC) == 80 &&
              offsetof(FontDescription, extension) == 84 && sizeof(FontDescription) == 408);
#endif
// What a copy keeps of a description: everything before its extension data.
inline constexpr size_t kFontDescriptionHead = offsetof(FontDescription, extensionData);

// The bitmap sizes of a face, by height, in the description's extension data.
struct FontSizes {
  static constexpr int kMost = 150;
  uint8_t count;
  uint8_t scalable;  // the face has no bitmap sizes
  uint8_t heights[kMost];
  uint8_t widths[kMost];
};
static_assert(sizeof(FontSizes) <= sizeof(FontDescription::extensionData));

enum class DescribedFace { Terminal, Symbol };

// The description of the terminal face ("v_ansi") or the symbol face ("v_symbol"), made on first use.
FontDescription* GetFontDescription(DescribedFace which);
// Reads the sizes of the face that the description names now, after its face, character set, weight or italic
// changed.
void RefreshFontDescription(FontDescription& description);
// Frees the descriptions; copies must no longer use their extensions.
void FreeFontDescriptions();
// Aims a copy's extension pointer at its own extension data.
void ReaimExtension(FontDescription& copy);

// The face's size for a cell, with the height in the low byte of the answer and the width in the next. A bitmap face
// answers the largest of its sizes that fits (`largestThatFits`; else the one nearest in height), or its smallest;
// a face without bitmap sizes the largest well-proportioned cell within the request, unless `ownSizesOnly` keeps
// the request. The chosen size becomes the description's native size.
int FitFontToCell(int width, int height, FontDescription& description, bool ownSizesOnly, bool largestThatFits);
inline int FittedHeight(int packed) { return packed & 0xFF; }
inline int FittedWidth(int packed) { return (packed >> 8) & 0xFF; }

// A font of a LOGFONT and a description: a bitmap face is taken at the largest of its sizes that fits the LOGFONT's
// height and width, or from its TrueType copy beyond them; a scalable face is made as wide as asked. The metrics of
// the font made go into the description; a description may be absent.
HFONT CreateDescribedFont(const LOGFONTA& font, FontDescription* description);
// A font of a face at a cell's width and height, as the status line takes it.
HFONT CreateFaceFont(int width, int height, int charset, const char* face);
// The metrics of a variable-pitch font give too small an average width for a cell; this corrects them.
void CorrectVariablePitchMetrics(TEXTMETRICA& metrics, HDC dc, HFONT font);
// The width of "M", which a cell takes for a scalable face.
int MeasureCellWidth(HDC dc);

}  // namespace terminal::usek
