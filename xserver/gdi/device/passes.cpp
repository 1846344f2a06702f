#include "xserver/gdi/device/passes.h"

#include "xserver/gdi/color/pixel_colors.h"

namespace xserver {
namespace {

// A set of the planes inside the plane mask, chosen by the source pixel.
enum class Planes { None, All, WhereSet, WhereClear };

// Every function clears some planes and then sets or inverts some.
struct Recipe {
  Planes cleared;
  GX second;
  Planes changed;
};

constexpr Recipe kRecipes[] = {
    {Planes::All, GX::Noop, Planes::None},            // Clear
    {Planes::WhereClear, GX::Noop, Planes::None},     // And
    {Planes::WhereClear, GX::Xor, Planes::WhereSet},  // AndReverse
    {Planes::WhereClear, GX::Or, Planes::WhereSet},   // Copy
    {Planes::WhereSet, GX::Noop, Planes::None},       // AndInverted
    {Planes::None, GX::Noop, Planes::None},           // Noop
    {Planes::None, GX::Xor, Planes::WhereSet},        // Xor
    {Planes::None, GX::Or, Planes::WhereSet},         // Or
    {Planes::WhereSet, GX::Xor, Planes::WhereClear},  // Nor
    {Planes::None, GX::Xor, Planes::WhereClear},      // Equiv
    {Planes::None, GX::Xor, Planes::All},             // Invert
    {Planes::WhereSet, GX::Xor, Planes::All},         // OrReverse
    {Planes::WhereSet, GX::Or, Planes::WhereClear},   // CopyInverted
    {Planes::None, GX::Or, Planes::WhereClear},       // OrInverted
    {Planes::WhereClear, GX::Xor, Planes::All},       // Nand
    {Planes::None, GX::Or, Planes::All},              // Set
};

Pixel Choose(Planes planes, Pixel planeMask, Pixel pixel) {
  if (planes == Planes::WhereSet) return planeMask & pixel;
  if (planes == Planes::WhereClear) return planeMask & ~pixel;
  return planes == Planes::All ? planeMask : 0;
}

// The colour of the result of a function that ignores the destination.
COLORREF ResultColor(const DrawableRec& drawable, GX function, Pixel pixel) {
  if (function == GX::Clear || function == GX::Set)
    return gdiPixelColor(drawable, function == GX::Set ? kAllPlanes : 0);
  return gdiPixelColor(drawable, function == GX::Copy ? pixel : ~pixel);
}

// Without a background, the clear bits leave the destination alone.
Passes FromRecipe(const DrawableRec& drawable, const Paint& paint, std::optional<Pixel> background) {
  const Recipe& recipe = kRecipes[static_cast<size_t>(paint.function)];
  const Pixel planeMask = paint.planeMask & FullPlaneMask(drawable.depth);
  Passes passes;
  const auto add = [&](GX function, Planes planes, Pixel inversion) {
    const Pixel set = Choose(planes, planeMask, paint.foreground);
    const Pixel clear = background ? Choose(planes, planeMask, *background) : 0;
    if (set == 0 && clear == 0) return;
    passes.Add({function, gdiPlanesColor(drawable, set ^ inversion), gdiPlanesColor(drawable, clear ^ inversion)});
  };
  add(GX::And, recipe.cleared, kAllPlanes);
  add(recipe.second, recipe.changed, 0);
  return passes;
}

// GDI does not colour what it copies between monochrome bitmaps, so there the colours become part of the function.
Passes ForDepth(const DrawableRec& drawable, const Passes& passes) {
  if (drawable.depth != 1) return passes;
  Passes monochrome;
  for (const Pass& pass : passes) {
    monochrome.Add({WithSourceBitsAs(pass.function, pass.color == kWhite, pass.clearColor == kWhite), kWhite, kBlack});
  }
  return monochrome;
}

}  // namespace

Passes gdiPlanemaskBrushes(const DrawableRec& drawable, const Paint& paint) {
  if (!CoversAllPlanes(paint.planeMask, drawable.depth)) return FromRecipe(drawable, paint, std::nullopt);
  if (IgnoresDestination(paint.function))
    return Pass{GX::Copy, ResultColor(drawable, paint.function, paint.foreground)};

  // With all planes alike, no brush is needed.
  const Pixel pixel = paint.foreground & FullPlaneMask(drawable.depth);
  if (pixel != 0 && pixel != FullPlaneMask(drawable.depth)) return Pass{paint.function, gdiPixelColor(drawable, pixel)};
  const GX reduced = WithSourceBitsAs(paint.function, pixel != 0, pixel != 0);
  return IgnoresDestination(reduced) ? Pass{GX::Copy, ResultColor(drawable, reduced, 0)} : Pass{reduced};
}

Passes gdiMaskedRops(const DrawableRec& drawable, const Paint& paint) {
  if (!CoversAllPlanes(paint.planeMask, drawable.depth) || !IgnoresDestination(paint.function)) {
    return ForDepth(drawable, FromRecipe(drawable, paint, std::nullopt));
  }
  // Worked out in colours, which is exact even where they do not mirror the planes.
  const COLORREF color = ResultColor(drawable, paint.function, paint.foreground);
  const COLORREF zeros = gdiPlanesColor(drawable, 0);
  const COLORREF ones = gdiPlanesColor(drawable, kAllPlanes);
  Passes passes;
  if (color != ones) passes.Add({GX::And, zeros, ones});
  if (color != zeros) passes.Add({GX::Or, color, zeros});
  return ForDepth(drawable, passes);
}

Passes gdiOpaqueMaskedRops(const DrawableRec& drawable, const Paint& paint) {
  if (!CoversAllPlanes(paint.planeMask, drawable.depth)) {
    return ForDepth(drawable, FromRecipe(drawable, paint, paint.background));
  }
  if (IgnoresDestination(paint.function)) {
    return ForDepth(drawable, Pass{GX::Copy, ResultColor(drawable, paint.function, paint.foreground),
                                   ResultColor(drawable, paint.function, paint.background)});
  }
  return ForDepth(drawable, Pass{paint.function, gdiPlanesColor(drawable, paint.foreground),
                                 gdiPlanesColor(drawable, paint.background)});
}

}  // namespace xserver
