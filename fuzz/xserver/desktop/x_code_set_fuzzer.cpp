// Text of a selection, between any two Japanese code sets.
#include "xserver/codecs/codeset/tests/host_code_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using enum xserver::CodeSet;
  constexpr xserver::CodeSet kSets[] = {Unset,        Jis7,         NecJis,  CompoundText, DecKanji,
                                        DecKanji1978, DecKanji1983, Jis1978, Jis1983,      JisSupplementary,
                                        Jis1990,      ShiftJis,     EucJp};
  // Two bytes are needed to choose the code sets; the text after them may be empty.
  if (size < 2) return 0;
  const xserver::CodeSet from = kSets[data[0] % std::size(kSets)];
  const std::string_view text{reinterpret_cast<const char*>(data + 2), size - 2};
  xserver::GuessJapaneseCodeSet(text, from);
  // The first byte chooses the source set and the second the target: 14 and 11 convert from Jis7
  // to ShiftJis. Both may name the same set, and the converted text is then counted.
  xserver::CountDbcsChars(
      xserver::ConvertCodeSet(text, from, kSets[data[1] % std::size(kSets)], testing::kHostCodePages));
  return 0;
}
