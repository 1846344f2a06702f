/*
 * Lists the names that match a pattern, starting with the bitmaps as they are. If the pattern
 * parses as an XLFD name, its zero form is used to find the families, and each family is completed
 * from the request and written out in that size. Other patterns just get the scalable names that
 * match.
 */
#include "xserver/fonts/directory/scaled_names.h"

#include <algorithm>
#include <iterator>

namespace xserver {
namespace {

// A size that the client gave is echoed as given; only a wildcard shows what was worked out.
void KeepRequestedSize(FontSize& completed, const FontSize& requested, int yResolution) {
  if (requested.Given() || !requested.wildcard || yResolution == 0) completed = requested;
}

std::optional<std::string> ScaledName(const std::string& familyName, const FontScalableRec& request,
                                      const XlfdContext& context) {
  const auto family = ParseXlfdName(familyName);
  FontScalableRec values = request;
  if (!family || !FontFileCompleteXLFD(values, *family, context)) return std::nullopt;
  KeepRequestedSize(values.pixel, request.pixel, request.yResolution);
  KeepRequestedSize(values.point, request.point, request.yResolution);
  // A width that was not asked for is listed as 0, whatever the completion worked out.
  if (request.averageWidth <= 0) values.averageWidth = 0;
  if (request.xResolution == 0) values.xResolution = 0;
  if (request.yResolution == 0) values.yResolution = 0;
  return XlfdWithValues(familyName, values, context.rangeList);
}

}  // namespace

FontNameList ListWithScaledNames(const FontDirectory& directory, std::string_view text, size_t max,
                                 const XlfdContext& context) {
  FontNameList names = directory.nonScalable.FindNames(text, max);
  auto request = ParseXlfdName(text);
  if (!request) {
    std::ranges::move(directory.scalable.FindNames(text, max - names.size()), std::back_inserter(names));
    return names;
  }

  request->ranges = ParseCharRanges(text);
  const std::string zeroForm = *XlfdZeroForm(text);
  for (const FontTable* table : {&directory.scalable, &directory.nonScalable}) {
    for (const std::string& family : table->FindNames(zeroForm, max - names.size(), &*request)) {
      const auto scaled = ScaledName(family, *request, context);
      // The search allowed for one name a family, but a family can add two, so the limit is
      // checked again before each one.
      if (!scaled || names.size() == max) continue;
      names.push_back(*scaled);
      if (*scaled != family && names.size() < max && FontFileMatchName(family, text)) names.push_back(family);
    }
  }
  return names;
}

}  // namespace xserver
