// The kinds of font path element. The font layer registers them at the start of every generation, the folders of
// font files first and then the font servers, and a kind's number is its place in that order. A kind tells by its
// name check which names are its elements and makes them; the rest of a kind's work is done by its elements.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "xserver/fonts/element/font_path_element.h"

namespace xserver {

struct FontPathKind {
  // May respell the name as the kind keeps it.
  bool (*nameCheck)(std::string& name);
  // A new element, not yet initialised. `configured` says that the font path setting names it.
  std::shared_ptr<FontPathElement> (*makeElement)(const std::string& name, bool configured);
  // Runs before every new font path is built; may be null.
  void (*setPathHook)();
};

inline constexpr int kNoFontPathKind = -1;
// Font servers are named by it, in any case, and folders of font files never are.
inline constexpr std::string_view kFontServerPrefix = "tcp/";

// Gives the kind's number.
int RegisterFPEFunctions(const FontPathKind& kind);
// Forgets every kind, at the end of a generation.
void FreeFPEFunctions();

// The first kind whose name check accepts the name, or kNoFontPathKind. The checks on the way may respell the name.
int DetermineFpeKind(std::string& name);
std::shared_ptr<FontPathElement> MakeFontPathElement(int kind, const std::string& name, bool configured);
void RunSetPathHooks();

}  // namespace xserver
