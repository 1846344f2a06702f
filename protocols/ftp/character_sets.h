// Translation between the character set of this computer and that of a server.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ftp {

// The numbers are stored in the registry.
enum class ClientCharacterSet {
  WindowsDefault = 0,
  Dos,
  WindowsAnsi,
  WindowsLatin2,
  WindowsCyrillic,
  WindowsGreek,
  Yuascii,
  Dos852,
};

enum class ServerCharacterSet {
  DecSupplemental = 100,
  IsoLatin1,
  Pc437,
  Pc850,
  HpRoman8,
  Pc852,
  Pc855,
  Pc857,
  Pc860,
  Pc861,
  Pc863,
  Pc864,
  Pc865,
  Pc866,
  Pc869,
  IsoLatin2,
  IsoCyrillic,
  IsoArabic,
  IsoGreek,
  IsoHebrew,
  IsoTurkish,
  ShiftJis,
  Jis1990,
  Jis1983,
  Jis1978,
  DecKanji1983,
  DecKanji1978,
  Euc,
  Big5,
  Ccdc,
  GbChinese,
  Korean,
  HpGreek,
  DecGreek,
  PcGreek,
  Yuascii,
  JisKatakana,
  NecN88,
  Pc862,
  HpHebrew,
  DecHebrew,
  SevenBitHebrew,
  DecCyrillic,
  HpTurkish,
  DecTurkish,
  PcSpanish,
  PcTurkish,
  SBig5,
  Thai988,
  ThaiTiso,
  ThaiKu,
  ThaiPrime,
};

enum class NationalSet {
  UsAscii = 0,
  British = 1,
  CanadianFrench = 2,
  French = 3,
  German = 4,
  Italian = 5,
  Norwegian = 6,
  Swedish = 7,
  SwissFrench = 8,
  SwissGerman = 9,
  Portuguese = 12,
  SpanishEuropean = 15,
  Danish = 16,
  Finnish = 17,
  CanadianEnglish = 21,
  SpanishLatin = 23,
  Dutch = 24,
  Flemish = 25,
};

enum class Direction { ToServer, FromServer };

// For one direction.
struct CharacterSetOptions {
  ClientCharacterSet client = ClientCharacterSet::WindowsDefault;
  ServerCharacterSet server = ServerCharacterSet::DecSupplemental;
  NationalSet national = NationalSet::UsAscii;
  bool decNational = false;     // a DEC or Latin-1 server uses the 7-bit national set
  bool hpNational = false;      // a Roman-8 server does
  bool changeKatakana = false;  // full-width on the server, half-width here
  bool detectKanji = false;     // the server's text shows which Kanji code it uses
};

// The Unicode character of each byte.
using CharacterTable = std::array<char16_t, 256>;
inline constexpr char16_t kNoCharacter = 0xFFFD;

// Gives the table of a single-byte Windows code page; 0 is the ANSI and 1 the OEM code page.
using CodePageSource = std::function<std::optional<CharacterTable>(unsigned codePage)>;

// One step of a text's conversion. The text may be cut into pieces anywhere.
class TextFilter {
 public:
  virtual ~TextFilter() = default;
  // Appends to `out`.
  virtual void Convert(std::string_view text, std::string& out) = 0;
  // Appends what was held back, at the end of the text.
  virtual void Finish(std::string& /*out*/) {}
};

// Null when the bytes go through as they are: the Chinese, Korean and Thai sets are used unchanged
// by a Windows of that language. The Japanese sets are translated to and from Shift JIS.
std::unique_ptr<TextFilter> MakeCharacterSetFilter(Direction direction, const CharacterSetOptions& options,
                                                   const CodePageSource& codePages);

}  // namespace ftp
