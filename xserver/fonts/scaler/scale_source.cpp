/*
 * Picks, from the ready-made bitmaps of a family, the one to scale to a requested size, and works
 * out the factors between the two. FindBestToScale enters each instance that has a bitmap into a
 * SourceContest, which keeps two leaders: the best by its factors, and the best that can be used
 * as it is, which takes precedence. Unless the winner's factors are both exactly 1, the requested
 * name itself is then looked up, aliases included. Last, a requested average width is worked into
 * the request, so the caller gets that back changed.
 */
#include "xserver/fonts/scaler/scale_source.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace xserver {
namespace {

constexpr int kMaxAliasSteps = 20;
constexpr double kWorstFactor = 10000;
constexpr int kVerticalWeight = 10;  // a good vertical factor counts ten times a horizontal one
constexpr int kHorizontalWeight = 1;

// Whole factors give the cleanest glyphs, and small ones are better than large ones.
int FactorScore(double factor, int weight) {
  // With the vertical weight of 10, a factor of 1 gives 160, 2 gives 40, 1.5 gives 30 / 1 = 30 and
  // 3 gives 30 / 3 = 10. Shrinking gives 0.
  constexpr int kUnchanged = 16;
  constexpr int kDoubled = 4;
  constexpr int kEnlarged = 3;
  if (factor == 1) return kUnchanged * weight;
  if (factor == 2) return kDoubled * weight;
  return factor > 1 ? kEnlarged * weight / TruncateToInt(factor) : 0;
}

// Within a pixel of the request, so that it can be used as it is.
bool IsCloseEnough(const SizeMatrix& source, const SizeMatrix& request, const ScaleFactors& factors) {
  // The entries are compared one by one because the factors hold only lengths: turning an 8-pixel
  // font by [0 8 -8 0] gives factors of 1 and 1, yet it needs new glyphs.
  return factors.dx > kNearlyZero && factors.dy > kNearlyZero &&
         std::abs(factors.rescale * request[0] - source[0]) < 1 &&
         std::abs(factors.rescale * request[1] - source[1]) < kNearlyZero &&
         std::abs(request[2] - source[2]) < kNearlyZero && std::abs(request[3] - source[3]) < 1;
}

// A zero divisor, as from a size below one pixel truncated to 0, gives 0 instead of a crash.
long long Quotient(long long dividend, long long divisor) { return divisor == 0 ? 0 : dividend / divisor; }

long long ClosenessScore(int requested, int stretch, int source, int weight) {
  constexpr int kFullScore = 8;
  // The clamp to 16 bits leaves room in 64 bits for the later multiplication by the score and
  // weight.
  const long long wanted = static_cast<long long>(requested) * std::clamp<int>(stretch, INT16_MIN, INT16_MAX);
  if (Quotient(wanted, source) >= 1) return Quotient(Quotient(kFullScore * weight, requested) * stretch, source);
  return Quotient(wanted * kFullScore * weight, source);
}

long long UnscaledScore(const SizeMatrix& source, const SizeMatrix& request, double rescale) {
  return ClosenessScore(TruncateToInt(request[3]), 1, TruncateToInt(source[3]), kVerticalWeight) +
         ClosenessScore(TruncateToInt(request[0]), TruncateToInt(rescale), TruncateToInt(source[0]), kHorizontalWeight);
}

// A bitmap is as many pixels high as its name says. Its completed values hold the height that its point size
// implies at its resolution instead, which may be a pixel off (13 pixels at 12 points and 75 dots per inch are 12.5).
FontScalableRec ReadyMadeValues(const FontScaledInstance& instance) {
  FontScalableRec values = instance.values;
  const auto named = ParseXlfdName(instance.bitmap->name);
  if (!named || named->pixel.form != SizeForm::Scalar || values.pixel.form != SizeForm::NormalisedScalar) return values;
  const double height = named->pixel.matrix[3];
  // With 100 by 75 dots per inch, a bitmap 12 pixels high gets a horizontal size of 16.
  const double aspect = values.yResolution > 0 ? static_cast<double>(values.xResolution) / values.yResolution : 1;
  values.pixel.matrix = {height * aspect, 0, 0, height};
  return values;
}

// Holds the request by reference, so the request must outlive the contest and may change only
// after the last Enter.
class SourceContest {
 public:
  explicit SourceContest(const FontScalableRec& request) : request_(request) {}

  void Enter(const FontDirectory& directory, const FontScaledInstance& instance) {
    const FontScalableRec values = ReadyMadeValues(instance);
    const ScaleFactors factors = ComputeScaleFactors(values, request_);
    // A factor stays 0 when the source has no usable size in that direction, and such a bitmap
    // cannot be scaled.
    if (!(factors.dx > 0 && factors.dy > 0)) return;
    ScaleSource source{&directory, instance.bitmap, factors, values.averageWidth};

    const int score = FactorScore(factors.dy, kVerticalWeight) + FactorScore(factors.dx, kHorizontalWeight);
    // The score is negated because the lowest rank wins. Equal scores fall to the smaller vertical
    // factor, so among bitmaps that must all shrink the largest is taken; on a full tie the
    // earlier entrant stays.
    const Rank rank{-score, factors.dy, factors.dx};
    if (rank < bestRank_) {
      bestRank_ = rank;
      best_ = source;
    }

    const SizeMatrix& size = values.pixel.matrix;
    if (!IsCloseEnough(size, request_.pixel.matrix, factors)) return;
    const long long closeness = UnscaledScore(size, request_.pixel.matrix, factors.rescale);
    if (closeness <= bestCloseness_) return;
    bestCloseness_ = closeness;
    // The glyphs are kept as they are, so the raw factors must start from the requested size
    // instead: a 12-pixel source for a 12.5-pixel request has sdy 83.3 and dy 1.042, which gives
    // 80, or 1000 / 12.5.
    source.factors = {1, 1, factors.sdx / factors.dx, factors.sdy / factors.dy, factors.rescale};
    bestUnscaled_ = source;
  }

  std::optional<ScaleSource> Winner() const { return bestUnscaled_ ? bestUnscaled_ : best_; }

 private:
  using Rank = std::tuple<int, double, double>;  // the lowest wins

  const FontScalableRec& request_;
  // A candidate that scores 0 still beats this start as long as its vertical factor is below
  // kWorstFactor.
  Rank bestRank_{0, kWorstFactor, kWorstFactor};
  std::optional<ScaleSource> best_;
  // Below zero, so that a close bitmap whose score comes out as 0 is still recorded.
  long long bestCloseness_ = -1;
  std::optional<ScaleSource> bestUnscaled_;
};

// The bitmap that the requested name itself leads to, directly or through aliases.
std::optional<ScaleSource> FindExactBitmap(std::span<const FontDirectory* const> directories, std::string name,
                                           const XlfdContext& context) {
  int aliasSteps = 0;
  for (size_t i = 0; i < directories.size() && !name.empty();) {
    const FontDirectory* directory = directories[i++];
    const FontEntry* entry = directory->nonScalable.FindName(name);
    if (entry && entry->type == FontEntryType::Bitmap) {
      FontScalableRec values = ParseXlfdName(entry->name).value_or(FontScalableRec{});
      if (!values.pixel.Given()) FontFileCompleteXLFD(values, values, context);
      // Measured against itself, a bitmap with a known size gets factors of 1, while sdx and sdy
      // still lead to kRawPixelSize.
      return ScaleSource{directory, entry, ComputeScaleFactors(values, values), values.averageWidth};
    }
    // An alias may point into an earlier directory, so the search starts again from the first.
    // Once the steps are used up, an alias counts as a miss, which ends a loop of aliases.
    if (entry && entry->type == FontEntryType::Alias && aliasSteps++ < kMaxAliasSteps) {
      name = entry->resolved;
      i = 0;
    }
  }
  return std::nullopt;
}

}  // namespace

ScaleFactors ComputeScaleFactors(const FontScalableRec& source, const FontScalableRec& request) {
  const SizeMatrix& from = source.pixel.matrix;
  const SizeMatrix& to = request.pixel.matrix;
  ScaleFactors factors;
  // The length of a matrix row is compared, so a rotation alone leaves the factor at 1.
  if (const double width = std::hypot(from[0], from[1]); width >= kNearlyZero) {
    factors.dx = std::hypot(to[0], to[1]) / width;
    factors.sdx = kRawPixelSize / width;
  }
  // A requested average width overrules the horizontal size, unless the request gives a matrix.
  // From 12 pixels and width 60 to 12 pixels and width 90, dx goes from 1 to 1.5 and rescale
  // becomes 1.5.
  if (source.averageWidth > 0 && request.averageWidth > 0 && factors.dx != 0 && !request.HasMatrix()) {
    const double byWidth = static_cast<double>(request.averageWidth) / source.averageWidth;
    factors.rescale = byWidth / factors.dx;
    factors.dx = byWidth;
  }
  if (const double height = std::hypot(from[2], from[3]); height >= kNearlyZero) {
    factors.dy = std::hypot(to[2], to[3]) / height;
    factors.sdy = kRawPixelSize / height;
  }
  return factors;
}

std::optional<ScaleSource> FindBestToScale(std::span<const FontDirectory* const> directories, const FontDirectory* home,
                                           const FontEntry& entry, FontScalableRec& request,
                                           const XlfdContext& context) {
  const std::string zeroForm = XlfdZeroForm(entry.name).value_or(entry.name);
  SourceContest contest(request);
  for (const FontDirectory* directory : directories) {
    const FontEntry* family = directory == home ? &entry : directory->scalable.FindName(zeroForm);
    if (!family) continue;
    for (const FontScaledInstance& instance : family->scaled) {
      if (instance.bitmap) contest.Enter(*directory, instance);
    }
  }

  std::optional<ScaleSource> source = contest.Winner();
  if (!source || source->factors.dx != 1 || source->factors.dy != 1) {
    if (const auto exact = FindExactBitmap(directories, request.xlfdName, context)) source = exact;
  }
  if (source && source->factors.rescale != 1) {
    // The old point size no longer fits the stretched matrix, so it is dropped before the values
    // are completed again. Only the horizontal row is stretched; factors.dx already includes the
    // change.
    request.point.form = SizeForm::None;
    request.pixel.matrix[0] *= source->factors.rescale;
    request.pixel.matrix[1] *= source->factors.rescale;
    FontFileCompleteXLFD(request, request, context);
  }
  return source;
}

}  // namespace xserver
