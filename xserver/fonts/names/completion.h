// Working out the sizes and resolutions that a name leaves open, and passing requested sizes through aliases.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xserver/fonts/names/xlfd.h"

namespace xserver {

inline constexpr int kDefaultPointSize = 120;  // tenths of a point
inline constexpr int kLowResolution = 75;
inline constexpr int kHighResolution = 100;

struct FontResolution {
  int x = kLowResolution;
  int y = kLowResolution;
  int pointSize = kDefaultPointSize;
};

// What the completing and writing of names takes from the server.
struct XlfdContext {
  std::optional<FontResolution> resolution;  // the client's
  RangeList rangeList = RangeList::Append;
};

// Fills in both sizes and both resolutions. False when they contradict each other or cannot be known.
bool FontFileCompleteXLFD(FontScalableRec& values, const FontScalableRec& defaults, const XlfdContext& context);

// The name to try in place of an alias. A size-free alias passes the requested sizes on to its target.
std::string TransferValuesToAlias(std::string_view aliasName, std::string_view resolved, FontScalableRec values,
                                  const XlfdContext& context);

// True when a font made for `instance` serves a request for `wanted`. Both are completed.
bool MatchScalable(const FontScalableRec& instance, const FontScalableRec& wanted);

}  // namespace xserver
