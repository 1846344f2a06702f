/*
 * Takes font names made from the input through listing, parsing, completion, matching and scaling
 * against a directory with one font file. A name that fails a step after the listing goes no
 * further.
 */
#include "fuzz/xserver/fonts/font_fuzzing.h"
#include "xserver/fonts/directory/scaled_names.h"
#include "xserver/fonts/scaler/scale_font.h"
#include "xserver/fonts/testing/sample_fonts.h"

using namespace xserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteSpan input(data, size);
  constexpr double kLargestWorthTheTime = 300;
  static const auto font = samples::ReadBdf(samples::WideBdf());
  static const FontDirectory directory = [] {
    FontDirectory made("d");
    made.AddFontFile(samples::kWideName, "a.pcf", {});
    return made;
  }();
  const FontDirectory* const path[] = {&directory};
  const XlfdContext context{FontResolution{}};

  const std::string text(base::AsText(input));
  // The text stands alone, then starts at the pixel size field, then at the horizontal resolution.
  // In the second name, "9-120" gives pixel size 9 and point size 120 and completes the fourteen
  // fields.
  for (const std::string& name : {text, "-test-wide-*-*-*--" + text + "-*-*-p-*-*-*", "-*-*-*-*-*--9-*-" + text}) {
    ListWithScaledNames(directory, name, size, context);
    auto values = ParseXlfdName(name);
    if (!values) continue;
    values->ranges = ParseCharRanges(name);
    TransferValuesToAlias("-a-b-c-d-e--0-0-0-0-p-0-f-g", name, *values, context);
    if (!FontFileCompleteXLFD(*values, {}, context)) continue;
    const auto source = FindBestToScale(path, &directory, *directory.scalable.All()[0], *values, context);
    // Larger factors are skipped because bitmaps scaled that far would take too long.
    if (!source || std::max(source->factors.dx, source->factors.dy) > kLargestWorthTheTime) continue;
    if (const auto scaled = ScaleFont(*font, *source, *values, RangeList::Append)) UseFont(*scaled);
  }
  return 0;
}
