// The "SNF" resource of a converted font: its X information, glyph metrics, properties and ink.
#pragma once

#include <optional>

#include "base/bytes.h"
#include "xserver/fonts/record/font.h"

namespace xserver {

// None when the properties outgrow the resource's 16-bit counts.
std::optional<base::ByteVector> WriteSnfResource(const FontRec& font);

// How the opening and closing version words of the information record are judged: a font to be drawn needs both at
// the current version (else BadFontName); reading only its information needs them equal (else BadFontFormat).
enum class SnfVersions { BothCurrent, Equal };

// Fills all of a new font but its glyph bitmaps.
FontStatus ReadSnfResource(FontRec& font, base::ByteSpan resource, SnfVersions versions);

}  // namespace xserver
