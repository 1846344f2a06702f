/*
 * Reads the input, and a valid FON file changed by it, as fonts, and uses each one that reads
 * successfully.
 */
#include "fuzz/xserver/fonts/font_fuzzing.h"
#include "xserver/fonts/formats/fon_reader.h"
#include "xserver/fonts/testing/sample_fonts.h"

using namespace xserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteSpan input(data, size);
  // The result of reading is used unchecked, so only BDF text that is known to read may be passed.
  static const auto converted = [](const std::string& bdf) {
    base::ByteVector file;
    ConvertFontToFon(*samples::ReadBdf(bdf), "tmp0.fon", file);
    return file;
  };
  static const base::ByteVector valid[] = {converted(samples::TerminalBdf()), converted(samples::WideBdf())};
  // An input of odd length changes the wide sample, one of even length the terminal sample.
  const base::ByteVector patched = Patched(valid[size % 2], input);
  for (const base::ByteSpan file : {input, base::ByteSpan(patched)}) {
    FontRec font;
    if (FonReadFont(font, file) == FontStatus::Successful) UseFont(font);
  }
  return 0;
}
