// Video attributes, ANSI colours and character protection.
#include "terminal/engine/vt/vt_functions.h"

namespace terminal::vt {
namespace {

using enum Level;

struct AttributeParameter {
  CellAttributes mask;
  int on;
  int off;
};

constexpr AttributeParameter kAttributes[] = {{attribute::kBold, 1, 22},
                                              {attribute::kUnderline, 4, 24},
                                              {attribute::kBlink, 5, 25},
                                              {attribute::kReverse, 7, 27},
                                              {attribute::kInvisible, 8, 28}};

constexpr int kForeground = 30;
constexpr int kBackground = 40;
constexpr int kExtendedColor = 8;
constexpr int kDefaultColor = 9;

// The PC counts blue, green, red where ANSI counts red, green, blue; so the table is its own inverse.
constexpr uint8_t kPcColor[] = {0, 4, 2, 6, 1, 5, 3, 7};

void SelectColor(uint8_t& color, int choice, uint8_t fallback) {
  if (choice >= 0 && choice < kExtendedColor) color = kPcColor[choice];
  if (choice == kDefaultColor) color = fallback;
}

// The arguments of a palette or RGB colour, which must not be taken for attributes.
size_t ExtendedColorArguments(std::span<const int> rest) {
  constexpr int kRgb = 2;
  constexpr size_t kRgbArguments = 4;
  constexpr size_t kPaletteArguments = 2;
  if (rest[0] != kForeground + kExtendedColor && rest[0] != kBackground + kExtendedColor) return 0;
  return rest.size() > 1 && rest[1] == kRgb ? kRgbArguments : kPaletteArguments;
}

void SelectProtection(VtEmulation& vt, const Sequence& s) {
  constexpr int kProtect = 1;
  constexpr int kUnprotect = 2;
  if (s[0] <= kUnprotect) vt.terminal.SetRenditionFlag(attribute::kProtected, s[0] == kProtect);
}

constexpr VtFunction kFunctions[] = {
    {"[m", Vt100, [](auto& vt, auto& s) { SelectGraphicRendition(vt.terminal, s.Parameters()); }},  // SGR
    {"[\"q", Vt400, SelectProtection},                                                              // DECSCA
};

}  // namespace

AttributeChange AttributeChangeOf(int parameter) {
  if (parameter == 0) return {attribute::kVideo | attribute::kInvisible | attribute::kDim, false};
  for (const AttributeParameter& attribute : kAttributes) {
    if (parameter == attribute.on || parameter == attribute.off) return {attribute.mask, parameter == attribute.on};
  }
  return {};
}

void SelectGraphicRendition(Emulator& terminal, std::span<const int> parameters) {
  Rendition rendition = terminal.GetRendition();
  const ColorPair normal = terminal.colors.normal;
  for (size_t i = 0; i < parameters.size(); i += 1 + ExtendedColorArguments(parameters.subspan(i))) {
    const AttributeChange change = AttributeChangeOf(parameters[i]);
    rendition.Set(change.mask, change.on);
    if (parameters[i] == 0) rendition.colors = normal;
    if (!terminal.colors.ansi) continue;
    SelectColor(rendition.colors.foreground, parameters[i] - kForeground, normal.foreground);
    SelectColor(rendition.colors.background, parameters[i] - kBackground, normal.background);
  }
  terminal.SetRendition(rendition);
}

std::string RenditionParameters(const Emulator& terminal) {
  const Rendition& rendition = terminal.GetRendition();
  std::string text = "0";
  const auto add = [&](int parameter) { text += ";" + std::to_string(parameter); };
  for (const AttributeParameter& attribute : kAttributes) {
    if (rendition.Has(attribute.mask)) add(attribute.on);
  }
  const auto [foreground, background] = rendition.colors;
  if (foreground != terminal.colors.normal.foreground) add(kForeground + kPcColor[foreground % kBrightColor]);
  if (background != terminal.colors.normal.background) add(kBackground + kPcColor[background % kBrightColor]);
  return text;
}

VtFunctions RenditionFunctions() { return kFunctions; }

}  // namespace terminal::vt
