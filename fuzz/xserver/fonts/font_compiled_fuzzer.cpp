/*
 * Parses the input as a compiled font directory, then as changes to a valid one. If the changed
 * one parses, each of its scalable families is searched for a font to scale.
 */
#include "fuzz/xserver/fonts/font_fuzzing.h"
#include "xserver/fonts/directory/compiled_directory.h"
#include "xserver/fonts/scaler/scale_font.h"
#include "xserver/fonts/testing/sample_fonts.h"

using namespace xserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteSpan input(data, size);
  // Built and compiled on the first call only, from one font and an alias for it.
  static const base::ByteVector valid = [] {
    FontDirectory directory("d");
    directory.AddFontFile(samples::kTerminalName, "a.pcf", {});
    directory.AddFontAlias("alias", samples::kTerminalName);
    return CompileFontDirectory(directory);
  }();
  ParseCompiledFontDirectory(input, "d");
  const auto directory = ParseCompiledFontDirectory(Patched(valid, input), "d");
  if (!directory) return 0;
  const FontDirectory* const path[] = {directory.get()};
  for (const auto& family : directory->scalable.All()) {
    // Only a request that the family's defaults could complete goes on to the search.
    FontScalableRec request;
    if (FontFileCompleteXLFD(request, family->defaults, {}))
      FindBestToScale(path, directory.get(), *family, request, {});
  }
  return 0;
}
