// The "SNF" resource of a converted font: its X information, glyph metrics, properties and ink.
#pragma once

#include <optional>

#include "base/bytes.h"
#include "xserver/fonts/record/font.h"

namespace xserver {

// None when the properties outgrow the resource's 16-bit counts.
std::optional<base::ByteVector> WriteSnfResource(const FontRec& font);

// Fills all of a new font but its glyph bitmaps.
FontStatus ReadSnfResource(FontRec& font, base::ByteSpan resource);

}  // namespace xserver
