/*
 * Reads the input, and a valid font list changed by it, each as a font list and as an alias list.
 * Both results go into one new directory, which is sorted once all names are in.
 */
#include "fuzz/xserver/fonts/font_fuzzing.h"
#include "xserver/fonts/directory/index_files.h"
#include "xserver/fonts/testing/sample_fonts.h"

using namespace xserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteSpan input(data, size);
  // The leading 2 is the number of font lines that follow.
  static const std::string valid =
      std::string("2\na.pcf ") + samples::kTerminalName + "\nb.bdf.Z " + samples::kWideName + '\n';
  const base::ByteVector patched = Patched(base::AsBytes(valid), input);
  for (const base::ByteSpan file : {input, base::ByteSpan(patched)}) {
    FontDirectory directory("d");
    ParseFontsDir(base::AsText(file), directory, {});
    for (const FontAlias& alias : ParseFontsAlias(base::AsText(file)).aliases)
      directory.AddFontAlias(alias.name, alias.resolved);
    directory.AddFileNameAliases();
    directory.Sort();
  }
  return 0;
}
