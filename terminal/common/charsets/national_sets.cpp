#include "terminal/common/charsets/national_sets.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace terminal {
namespace {

struct NationalSet {
  CharsetCode code;
  std::u16string_view characters;  // what the set shows in the replaceable positions of ASCII
};

constexpr NationalSet kSets[] = {
    {CharsetCode::Ascii, u"#@[\\]^_`{|}~"},     {CharsetCode::Dutch, u"£¾ÿ½|^_`¨f¼´"},
    {CharsetCode::Finnish, u"#@ÄÖÅÜ_éäöåü"},    {CharsetCode::French, u"£à°ç§^_`éùè¨"},
    {CharsetCode::Canadian, u"#àâçêî_ôéùèû"},   {CharsetCode::German, u"#§ÄÖÜ^_`äöüß"},
    {CharsetCode::Italian, u"£§°çé^_ùàòèì"},    {CharsetCode::Norwegian, u"#@ÆØÅ^_`æøå~"},
    {CharsetCode::Portuguese, u"#@ÃÇÕ^_`ãçõ~"}, {CharsetCode::Spanish, u"£§¡Ñ¿^_`°ñç~"},
    {CharsetCode::Swedish, u"#ÉÄÖÅÜ_éäöåü"},    {CharsetCode::Swiss, u"ùàéçêîèôäöüû"},
    {CharsetCode::British, u"£@[\\]^_`{|}~"},
};

const NationalSet& SetAt(int nationalSet) {
  return kSets[nationalSet >= 0 && nationalSet < std::ssize(kSets) ? nationalSet : 0];
}

}  // namespace

NationalTables::NationalTables(int nationalSet) {
  std::iota(incoming.begin(), incoming.end(), uint8_t{0});
  std::ranges::copy(incoming, outgoing.begin());

  const NationalSet& set = SetAt(nationalSet);
  for (size_t i = 0; i < set.characters.size(); ++i) {
    const auto position = static_cast<uint8_t>(kSets[0].characters[i]);
    const auto shown = static_cast<uint8_t>(set.characters[i]);
    outgoing[shown] = position;
    incoming[position] = shown;
  }
  // The Dutch florin is shown as an "f", but a typed "f" is the letter.
  if (set.code == CharsetCode::Dutch) outgoing['f'] = 0;
}

CharsetCode NationalSetCode(int nationalSet) { return SetAt(nationalSet).code; }

int NationalSetOfCode(CharsetCode code) {
  const auto set = std::ranges::find(kSets, code, &NationalSet::code);
  return set == std::end(kSets) ? 0 : static_cast<int>(set - std::begin(kSets));
}

}  // namespace terminal
