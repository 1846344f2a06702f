#include "protocols/ftp/character_sets.h"

#include <algorithm>
#include <numeric>

#include "protocols/ftp/kanji.h"

namespace ftp {
namespace {

using Server = ServerCharacterSet;

// Sets for which Windows has no code page.
constexpr std::u16string_view kDecSupplemental =
    u"�¡¢£�¥�§¤©ª«����°±²³�µ¶·�¹º»¼½�¿"
    u"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ�ÑÒÓÔÕÖŒØÙÚÛÜŸ�ß"
    u"àáâãäåæçèéêëìíîï�ñòóôõöœøùúûüÿ��";
constexpr std::u16string_view kDecGreek =
    u"�¡¢£�¥�§¤©ª«����°±²³�µ¶·�¹º»¼½�¿"
    u"ϊΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟ�ΠΡΣΤΥΦΧΨΩάέήί�ό"
    u"ϋαβγδεζηθικλμνξο�πρστυφχψωςύώ΄��";
constexpr std::u16string_view kDecTurkish =
    u"�¡¢£�¥�§¤©ª«��İ�°±²³�µ¶·�¹º»¼½ı¿"
    u"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏĞÑÒÓÔÕÖŒØÙÚÛÜŸŞß"
    u"àáâãäåæçèéêëìíîïğñòóôõöœøùúûüÿş�";
constexpr std::u16string_view kHpRoman8 =
    u"\u00A0ÀÂÈÊËÎÏ´ˋˆ¨˜ÙÛ₤¯Ýý°ÇçÑñ¡¿¤£¥§ƒ¢"
    u"âêôûáéóúàèòùäëöüÅîØÆåíøæÄìÖÜÉïßÔ"
    u"ÁÃãÐðÍÌÓÒÕõŠšÚŸÿÞþ·µ¶¾—¼½ªº«■»±�";
constexpr std::u16string_view kHpGreek =
    u"\u00A0���������������������������ϊ�ϋ�"
    u"�ΑΒΓΔΕΖΗΘΙ�ΚΛΜΝΞΟΠΡΣΤΥΦ�ΧΨΩάήό��"
    u"ύαβγδεζηθι�κλμνξοπρστυφςχψωέίώϳ�";
constexpr std::u16string_view kHpTurkish =
    u"\u00A0ÇĞÈÊËÎÏ´ˋˆ¨˜ÙÛ₤�Ýý°��Ññ¡¿¤£¥§ƒ¢"
    u"�êô�áéóúàèòùäë��ÅîØÆåíøæÄì�İÖŞÜç"
    u"ğÃãÐðÍÌÓÒÕõŠšÚŸÿÞþ·µ¶¾—¼½ªºıöşü�";
constexpr std::u16string_view kDecCyrillic =
    u"юабцдефгхийклмнопярстужвьызшэщчъ"
    u"ЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ";
constexpr std::u16string_view kHebrewLetters =
    u"\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8\u05D9\u05DA\u05DB\u05DC\u05DD"
    u"\u05DE\u05DF\u05E0\u05E1\u05E2\u05E3\u05E4\u05E5\u05E6\u05E7\u05E8\u05E9\u05EA";

constexpr unsigned kLatin1 = 28591;
constexpr char kUntranslatable = '?';

// A code page, with a run of other characters laid over it from one byte on.
struct SingleByteSet {
  Server set;
  unsigned codePage;
  unsigned char firstOverlaid = 0;
  std::u16string_view overlay = {};
};

constexpr SingleByteSet kServerSets[] = {
    {Server::DecSupplemental, kLatin1, 0xA0, kDecSupplemental},
    {Server::DecGreek, kLatin1, 0xA0, kDecGreek},
    {Server::DecTurkish, kLatin1, 0xA0, kDecTurkish},
    {Server::DecCyrillic, kLatin1, 0xC0, kDecCyrillic},
    {Server::DecHebrew, kLatin1, 0xE0, kHebrewLetters},
    {Server::HpRoman8, kLatin1, 0xA0, kHpRoman8},
    {Server::HpGreek, kLatin1, 0xA0, kHpGreek},
    {Server::HpTurkish, kLatin1, 0xA0, kHpTurkish},
    {Server::HpHebrew, kLatin1, 0xE0, kHebrewLetters},
    {Server::SevenBitHebrew, kLatin1, 0x60, kHebrewLetters},
    {Server::Yuascii, kLatin1},
    {Server::IsoLatin1, kLatin1},
    {Server::IsoLatin2, 28592},
    {Server::IsoCyrillic, 28595},
    {Server::IsoArabic, 28596},
    {Server::IsoGreek, 28597},
    {Server::IsoHebrew, 28598},
    {Server::IsoTurkish, 28599},
    {Server::Pc437, 437},
    {Server::PcSpanish, 437},
    {Server::PcGreek, 737},
    {Server::Pc850, 850},
    {Server::Pc852, 852},
    {Server::Pc855, 855},
    {Server::Pc857, 857},
    {Server::PcTurkish, 857},
    {Server::Pc860, 860},
    {Server::Pc861, 861},
    {Server::Pc862, 862},
    {Server::Pc863, 863},
    {Server::Pc864, 864},
    {Server::Pc865, 865},
    {Server::Pc866, 866},
    {Server::Pc869, 869},
};

// In the order of ClientCharacterSet.
constexpr unsigned kClientCodePages[] = {0, 1, 1252, 1250, 1251, 1253, kLatin1, 852};

// A national set puts its own characters in these places of ASCII.
constexpr std::u16string_view kReplaceable = u"#@[\\]^_`{|}~";
constexpr std::u16string_view kYuascii = u"#ŽŠĐĆČ_žšđćč";

std::u16string_view Replacements(NationalSet set) {
  switch (set) {
    case NationalSet::British:
      return u"£@[\\]^_`{|}~";
    case NationalSet::CanadianFrench:
      return u"#àâçêî_ôéùèû";
    case NationalSet::Danish:
    case NationalSet::Norwegian:
      return u"#@ÆØÅ^_`æøå~";
    case NationalSet::Dutch:
      return u"£¾ÿ½|^_`¨ƒ¼´";
    case NationalSet::Finnish:
      return u"#@ÄÖÅÜ_éäöåü";
    case NationalSet::Flemish:
    case NationalSet::French:
      return u"£à°ç§^_`éùè¨";
    case NationalSet::German:
      return u"#§ÄÖÜ^_`äöüß";
    case NationalSet::Italian:
      return u"£§°çé^_ùàòèì";
    case NationalSet::Portuguese:
      return u"#@ÃÇÕ^_`ãçõ~";
    case NationalSet::SpanishEuropean:
    case NationalSet::SpanishLatin:
      return u"£§¡Ñ¿^_`°ñç~";
    case NationalSet::Swedish:
      return u"#ÉÄÖÅÜ_éäöåü";
    case NationalSet::SwissFrench:
    case NationalSet::SwissGerman:
      return u"ùàéçêîèôäöüû";
    default:
      return kReplaceable;
  }
}

void Replace(CharacterTable& table, std::u16string_view replacements) {
  for (std::size_t i = 0; i < kReplaceable.size(); ++i) table[kReplaceable[i]] = replacements[i];
}

std::optional<CharacterTable> TableOf(unsigned codePage, const CodePageSource& codePages) {
  if (codePage != kLatin1) return codePages(codePage);
  CharacterTable table;
  std::iota(table.begin(), table.end(), char16_t{0});
  return table;
}

std::optional<CharacterTable> ClientTable(ClientCharacterSet set, const CodePageSource& codePages) {
  const auto index = static_cast<std::size_t>(set);
  auto table = TableOf(kClientCodePages[index < std::size(kClientCodePages) ? index : 0], codePages);
  if (table && set == ClientCharacterSet::Yuascii) Replace(*table, kYuascii);
  return table;
}

std::optional<CharacterTable> ServerTable(const CharacterSetOptions& options, const CodePageSource& codePages) {
  const auto row = std::ranges::find(kServerSets, options.server, &SingleByteSet::set);
  if (row == std::end(kServerSets)) return std::nullopt;
  auto table = TableOf(row->codePage, codePages);
  if (!table) return std::nullopt;
  std::ranges::copy(row->overlay, table->begin() + row->firstOverlaid);
  const bool dec = options.server == Server::DecSupplemental || options.server == Server::IsoLatin1;
  const bool hp = options.server == Server::HpRoman8;
  if ((dec && options.decNational) || (hp && options.hpNational)) Replace(*table, Replacements(options.national));
  if (options.server == Server::Yuascii) Replace(*table, kYuascii);
  return table;
}

class ByteMap final : public TextFilter {
 public:
  ByteMap(const CharacterTable& from, const CharacterTable& to) {
    constexpr std::size_t kAsciiCount = 128;
    for (std::size_t byte = 0; byte < map_.size(); ++byte) {
      // The lowest byte wins, so that a national set's 7-bit code is preferred.
      const auto match = from[byte] == kNoCharacter ? to.end() : std::ranges::find(to, from[byte]);
      if (match != to.end()) {
        map_[byte] = static_cast<char>(match - to.begin());
      } else {
        map_[byte] = byte < kAsciiCount ? static_cast<char>(byte) : kUntranslatable;
      }
    }
  }

  void Convert(std::string_view text, std::string& out) override {
    for (const char c : text) out += map_[static_cast<unsigned char>(c)];
  }

 private:
  std::array<char, 256> map_;
};

std::optional<KanjiCode> KanjiCodeOf(Server set) {
  switch (set) {
    case Server::Jis1990:
      return KanjiCode::Jis1990;
    case Server::Jis1983:
      return KanjiCode::Jis1983;
    case Server::Jis1978:
      return KanjiCode::Jis1978;
    case Server::DecKanji1983:
    case Server::DecKanji1978:
    case Server::Euc:
      return KanjiCode::Euc;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<TextFilter> MakeCharacterSetFilter(Direction direction, const CharacterSetOptions& options,
                                                   const CodePageSource& codePages) {
  if (const auto code = KanjiCodeOf(options.server)) {
    if (direction == Direction::ToServer) return MakeKanjiEncoder(*code, options.changeKatakana);
    return MakeKanjiDecoder(*code, options.changeKatakana, options.detectKanji);
  }
  const auto client = ClientTable(options.client, codePages);
  const auto server = ServerTable(options, codePages);
  if (!client || !server) return nullptr;
  if (direction == Direction::ToServer) return std::make_unique<ByteMap>(*client, *server);
  return std::make_unique<ByteMap>(*server, *client);
}

}  // namespace ftp
