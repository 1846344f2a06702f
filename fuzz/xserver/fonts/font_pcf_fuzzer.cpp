/*
 * Runs the PCF reader on each input twice, as a file of its own and as patches to a valid font,
 * reading the whole font and then only its info.
 */
#include "fuzz/xserver/fonts/font_fuzzing.h"
#include "testing/host_process.h"
#include "xserver/fonts/formats/pcf_reader.h"
#include "xserver/fonts/testing/sample_fonts.h"

using namespace xserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteSpan input(data, size);
  // Made on the first call and kept, so bdftopcf runs once per process.
  static const std::string valid = [] {
    const testing::TempFolder folder;
    folder.Write("font.bdf", samples::TerminalBdf());
    testing::RunCommand("bdftopcf -t -o " + folder.Path("font.pcf") + ' ' + folder.Path("font.bdf"));
    return folder.Read("font.pcf").value();
  }();
  const base::ByteVector patched = Patched(base::AsBytes(valid), input);
  for (const base::ByteSpan file : {input, base::ByteSpan(patched)}) {
    FontRec font;
    if (PcfReadFont(font, file) == FontStatus::Successful) UseFont(font);
    FontInfo info;
    PcfReadInfo(info, file);
  }
  return 0;
}
