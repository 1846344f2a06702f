// The function tables of the VT emulation, and what they need of one another.
#pragma once

#include <optional>
#include <string>

#include "terminal/engine/vt/vt_emulation.h"

namespace terminal::vt {

inline const std::string kCsi = "\x9B";
inline const std::string kDcs = "\x90";
inline const std::string kSt = "\x9C";

VtFunctions CursorFunctions();
VtFunctions EditingFunctions();
VtFunctions RectangleFunctions();
VtFunctions RenditionFunctions();
VtFunctions CharsetFunctions();
VtFunctions ModeFunctions();
VtFunctions ReportFunctions();
VtFunctions StateReportFunctions();
VtFunctions DeviceFunctions();

// Acts on a sequence that designates a character set, and on no other.
void DesignateCharset(VtEmulation& vt, std::string_view sequenceName);
// The characters that designate a set, as they follow the one that names the slot.
std::string DesignatorOf(const Emulator& terminal, int slot);
void DesignateByName(Emulator& terminal, int slot, std::string_view designator, bool ninetySix);

void SelectGraphicRendition(Emulator& terminal, std::span<const int> parameters);
// The parameters that select the current rendition.
std::string RenditionParameters(const Emulator& terminal);
// The video attributes that a parameter switches on or off; none for any other parameter.
struct AttributeChange {
  CellAttributes mask = 0;
  bool on = false;
};
AttributeChange AttributeChangeOf(int parameter);

// The rectangle in four parameters, placed by origin mode and cut to the page; nothing if it is empty.
std::optional<CellRect> RectangleAt(const Screen& screen, const Sequence& sequence, size_t first);

void EraseInDisplay(VtEmulation& vt, const Sequence& sequence);

std::optional<std::string> DecodeHex(std::string_view digits);

}  // namespace terminal::vt
