/*
 * Reads the input as a BDF font, then as changes to a sample chosen by the input's length, and
 * uses each font that reads.
 */
#include "fuzz/xserver/fonts/font_fuzzing.h"
#include "xserver/fonts/testing/sample_fonts.h"

using namespace xserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteSpan input(data, size);
  static const std::string valid[] = {samples::TerminalBdf(), samples::WideBdf()};
  if (const auto font = samples::ReadBdf(base::AsText(input))) UseFont(*font);
  if (const auto font = samples::ReadBdf(base::AsText(Patched(base::AsBytes(valid[size % 2]), input)))) UseFont(*font);
  return 0;
}
