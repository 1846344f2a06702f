/*
 * Converts text that arrives in pieces of any length, taking double-byte characters through their
 * JIS row and cell. One filter reads Shift JIS and writes JIS with escape sequences, or EUC; the
 * other goes back to Shift JIS and can choose between EUC and Shift JIS input by the first
 * eight-bit bytes it meets. Both keep a shift state and the bytes that still wait for a partner
 * from one Convert to the next. So an object serves a single text, fed in order, and Finish has to
 * come last to write what is held.
 */
#include "protocols/ftp/kanji.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ftp {
namespace {

// A character of JIS X 0208: row and cell, each from 0x21 to 0x7E.
using JisCharacter = std::uint16_t;

constexpr char kEscape = '\x1B';
constexpr char kShiftOut = '\x0E';
constexpr char kShiftIn = '\x0F';
constexpr unsigned kEucKatakanaPrefix = 0x8E;
constexpr unsigned kHighBit = 0x80;
constexpr unsigned kFirstGraphic = 0x21;
constexpr unsigned kLastGraphic = 0x7E;

// Half-width Katakana, as in Shift JIS.
constexpr unsigned kFirstKatakana = 0xA1;
constexpr unsigned kVoicedMark = 0xDE;
constexpr unsigned kSemiVoicedMark = 0xDF;
// Indexed by the half-width byte minus 0xA1, so the order and the 63 entries must match the range
// up to 0xDF: 0xB6 picks entry 21, which is 0x252B.
constexpr JisCharacter kFullWidth[] = {
    0x2123, 0x2156, 0x2157, 0x2122, 0x2126, 0x2572, 0x2521, 0x2523, 0x2525, 0x2527, 0x2529, 0x2563, 0x2565,
    0x2567, 0x2543, 0x213C, 0x2522, 0x2524, 0x2526, 0x2528, 0x252A, 0x252B, 0x252D, 0x252F, 0x2531, 0x2533,
    0x2535, 0x2537, 0x2539, 0x253B, 0x253D, 0x253F, 0x2541, 0x2544, 0x2546, 0x2548, 0x254A, 0x254B, 0x254C,
    0x254D, 0x254E, 0x254F, 0x2552, 0x2555, 0x2558, 0x255B, 0x255E, 0x255F, 0x2560, 0x2561, 0x2562, 0x2564,
    0x2566, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x256D, 0x256F, 0x2573, 0x212B, 0x212C};

constexpr bool Within(unsigned value, unsigned first, unsigned last) { return value >= first && value <= last; }
constexpr bool IsKatakana(unsigned byte) { return Within(byte, kFirstKatakana, kSemiVoicedMark); }
constexpr bool IsShiftJisLead(unsigned byte) { return Within(byte, 0x81, 0x9F) || Within(byte, 0xE0, 0xEF); }
constexpr bool IsShiftJisTrail(unsigned byte) { return Within(byte, 0x40, 0xFC) && byte != 0x7F; }
constexpr bool IsEucByte(unsigned byte) { return Within(byte, kFirstGraphic + kHighBit, kLastGraphic + kHighBit); }
constexpr JisCharacter Pair(unsigned row, unsigned cell) { return static_cast<JisCharacter>(row << 8 | cell); }

JisCharacter FromShiftJis(unsigned lead, unsigned trail) {
  // A lead byte covers two rows, and the trail tells which: 0x88 gives row 0x2F, and a trail of
  // 0x9F moves on to the next row, so 0x88 0x9F becomes 0x3021. Trails leave out 0x7F, hence the
  // two offsets for the first row.
  const unsigned row = (lead - (lead >= 0xE0 ? 0xC1 : 0x81)) * 2 + kFirstGraphic;
  if (trail >= 0x9F) return Pair(row + 1, trail - 0x7E);
  return Pair(row, trail - (trail > 0x7F ? 0x20 : 0x1F));
}

void AppendShiftJis(JisCharacter character, std::string& out) {
  const unsigned row = character >> 8;
  const unsigned cell = character & 0xFF;
  // Reverses FromShiftJis: row 0x30 gives the lead 0x18 + 0x70 = 0x88, and cell 0x21 of an even
  // row gives the trail 0x9F. From row 0x5F on the lead jumps from 0x9F to 0xE0, over the bytes of
  // half-width Katakana.
  out += static_cast<char>((row + 1) / 2 + (row <= 0x5E ? 0x70 : 0xB0));
  out += static_cast<char>(cell + (row % 2 == 0 ? 0x7E : cell >= 0x60 ? 0x20 : 0x1F));
}

// The one full-width character for a half-width letter and the mark behind it; zero if there is none.
JisCharacter Combined(unsigned letter, unsigned mark) {
  constexpr unsigned kU = 0xB3, kKa = 0xB6, kTo = 0xC4, kHa = 0xCA, kHo = 0xCE;
  constexpr JisCharacter kVu = 0x2574;
  const JisCharacter plain = kFullWidth[letter - kFirstKatakana];
  if (mark == kVoicedMark && letter == kU) return kVu;
  // JIS puts the voiced form right behind the plain one and, for kHa to kHo, the semi-voiced one
  // behind that: 0x254F, 0x2550, 0x2551. The voiced kU does not follow its plain form and needs
  // the constant above.
  if (mark == kVoicedMark && (Within(letter, kKa, kTo) || Within(letter, kHa, kHo))) return plain + 1;
  return mark == kSemiVoicedMark && Within(letter, kHa, kHo) ? plain + 2 : 0;
}

bool AppendHalfWidth(JisCharacter character, std::string& out) {
  // Searches the encoder's mapping backwards, the plain letter before its marked forms. A pair
  // that does not combine yields zero, which no row and cell can equal. When nothing fits, `out`
  // is untouched and the caller writes the full-width form.
  for (unsigned letter = kFirstKatakana; IsKatakana(letter); ++letter) {
    for (const unsigned mark : {0u, kVoicedMark, kSemiVoicedMark}) {
      if (character != (mark ? Combined(letter, mark) : kFullWidth[letter - kFirstKatakana])) continue;
      out += static_cast<char>(letter);
      if (mark) out += static_cast<char>(mark);
      return true;
    }
  }
  return false;
}

enum class Shift { Ascii, Kanji, Katakana };

class Encoder final : public TextFilter {
 public:
  Encoder(KanjiCode code, bool widen) : code_(code), widen_(widen) {}

  void Convert(std::string_view text, std::string& out) override {
    for (const unsigned char byte : text) {
      // A byte that does not complete the held one is looked at afresh, because it may start a
      // character itself. The held byte has then already been written alone.
      if (held_ && TakeSecond(std::exchange(held_, 0), byte, out)) continue;
      if (IsShiftJisLead(byte) || IsKatakana(byte)) {
        held_ = byte;
      } else {
        PutSingle(byte, out);
      }
    }
  }

  void Finish(std::string& out) override {
    if (held_) PutSingle(std::exchange(held_, 0), out);
    // JIS text has to end in ASCII, or whatever is joined to it would be read as Kanji or
    // Katakana.
    ShiftTo(Shift::Ascii, out);
  }

 private:
  // True when the two bytes made one character.
  bool TakeSecond(unsigned first, unsigned second, std::string& out) {
    JisCharacter character = 0;
    if (IsShiftJisLead(first) && IsShiftJisTrail(second)) character = FromShiftJis(first, second);
    if (IsKatakana(first) && widen_) character = Combined(first, second);
    if (character) {
      PutKanji(character, out);
    } else {
      PutSingle(first, out);
    }
    return character != 0;
  }

  void PutSingle(unsigned byte, std::string& out) {
    if (IsKatakana(byte) && widen_) return PutKanji(kFullWidth[byte - kFirstKatakana], out);
    ShiftTo(IsKatakana(byte) ? Shift::Katakana : Shift::Ascii, out);
    if (IsKatakana(byte) && code_ == KanjiCode::Euc) out += static_cast<char>(kEucKatakanaPrefix);
    // With EUC, `shift_` stays at Ascii, so the byte keeps its high bit behind the prefix. With
    // JIS, 0xB1 goes out as 0x31 after the escape sequence.
    out += static_cast<char>(shift_ == Shift::Katakana ? byte - kHighBit : byte);
  }

  void PutKanji(JisCharacter character, std::string& out) {
    ShiftTo(Shift::Kanji, out);
    const unsigned high = code_ == KanjiCode::Euc ? kHighBit : 0;
    out += {static_cast<char>(character >> 8 | high), static_cast<char>(character | high)};
  }

  void ShiftTo(Shift shift, std::string& out) {
    // EUC is tested first, so `shift_` does not change there. For JIS, a run of characters from
    // one set gets a single escape sequence, and a line break, being ASCII, shifts back before it
    // is written.
    if (code_ == KanjiCode::Euc || std::exchange(shift_, shift) == shift) return;
    if (shift == Shift::Kanji && code_ == KanjiCode::Jis1990) out += {kEscape, '&', '@'};
    out += kEscape;
    if (shift == Shift::Kanji) out += code_ == KanjiCode::Jis1978 ? "$@" : "$B";
    if (shift == Shift::Katakana) out += "(I";
    if (shift == Shift::Ascii) out += "(B";
  }

  KanjiCode code_;
  bool widen_;
  Shift shift_ = Shift::Ascii;
  unsigned held_ = 0;  // a lead byte, or a letter that a mark may follow
};

class Decoder final : public TextFilter {
 public:
  Decoder(KanjiCode code, bool narrow, bool detect)
      : euc_(code == KanjiCode::Euc), escapes_(!euc_ || detect), narrow_(narrow), undecided_(detect) {}

  void Convert(std::string_view text, std::string& out) override {
    if (undecided_) Detect(text);
    held_ += text;
    std::string_view rest = held_;
    while (const std::size_t used = rest.empty() ? 0 : Take(rest, out)) rest.remove_prefix(used);
    // Take stops at an incomplete character or escape sequence, and those bytes stay in front of
    // the next piece. `rest` is a view of `held_`, so `held_` may change only after the loop.
    held_.erase(0, held_.size() - rest.size());
  }

  void Finish(std::string& out) override { out += std::exchange(held_, {}); }

 private:
  // Eight-bit text is EUC unless it holds a byte that EUC does not use.
  void Detect(std::string_view text) {
    const auto high = [](unsigned char byte) { return byte >= kHighBit; };
    const auto foreign = [&](unsigned char byte) {
      return high(byte) && !IsEucByte(byte) && byte != kEucKatakanaPrefix;
    };
    // ASCII and seven-bit JIS prove nothing, so the choice waits for the first piece with a high
    // bit and then stands for the rest of the text. A byte 0x88 in that piece, for example,
    // decides for Shift JIS.
    if (std::ranges::none_of(text, high)) return;
    undecided_ = false;
    euc_ = std::ranges::none_of(text, foreign);
  }

  // Converts one character or escape sequence; zero when more bytes are needed.
  std::size_t Take(std::string_view text, std::string& out) {
    const unsigned first = static_cast<unsigned char>(text[0]);
    if (escapes_ && text[0] == kEscape) return TakeEscape(text, out);
    if (escapes_ && (text[0] == kShiftOut || text[0] == kShiftIn)) {
      shift_ = text[0] == kShiftOut ? Shift::Katakana : Shift::Ascii;
      return 1;
    }
    const bool jisPair = shift_ == Shift::Kanji && Within(first, kFirstGraphic, kLastGraphic);
    const bool widePair = euc_ ? IsEucByte(first) || first == kEucKatakanaPrefix : IsShiftJisLead(first);
    if ((jisPair || widePair) && text.size() < 2) return 0;
    // If the two bytes do not belong together, only the first is passed on, and the second gets
    // its own turn.
    if ((jisPair || widePair) && TakePair(first, static_cast<unsigned char>(text[1]), out)) return 2;
    out += static_cast<char>(shift_ == Shift::Katakana && IsKatakana(first + kHighBit) ? first + kHighBit : first);
    return 1;
  }

  bool TakePair(unsigned first, unsigned second, std::string& out) const {
    if (euc_ && first == kEucKatakanaPrefix) {
      if (IsKatakana(second)) out += static_cast<char>(second);
      return IsKatakana(second);
    }
    const bool shiftJis = !euc_ && first >= kHighBit;
    // Seven-bit JIS and EUC differ only in the high bit. Lifting the second byte by 0x80 where the
    // first lacks that bit lets one range check serve both, and it turns down a line break inside
    // a pair.
    if (shiftJis ? !IsShiftJisTrail(second) : !IsEucByte(second + (first < kHighBit ? kHighBit : 0))) return false;
    const JisCharacter character = shiftJis ? FromShiftJis(first, second) : Pair(first & ~kHighBit, second & ~kHighBit);
    if (!narrow_ || !AppendHalfWidth(character, out)) AppendShiftJis(character, out);
    return true;
  }

  std::size_t TakeEscape(std::string_view text, std::string& out) {
    constexpr std::size_t kLength = 3;
    if (text.size() < kLength) return 0;
    const std::string_view name = text.substr(1, kLength - 1);
    // Both names lead to the same shift, so the decoder reads any of the JIS variants. "&@" is
    // dropped without a change of shift, since "$B" follows it.
    if (name == "$B" || name == "$@") {
      shift_ = Shift::Kanji;
    } else if (name == "(I") {
      shift_ = Shift::Katakana;
    } else if (name == "(B" || name == "(J") {
      shift_ = Shift::Ascii;
    } else if (name != "&@") {
      // Nothing of an unknown sequence is lost: the escape goes out alone and the bytes behind it
      // are read in the current shift.
      out += kEscape;
      return 1;
    }
    return kLength;
  }

  bool euc_;
  bool escapes_;
  bool narrow_;
  bool undecided_;
  Shift shift_ = Shift::Ascii;
  std::string held_;
};

}  // namespace

std::unique_ptr<TextFilter> MakeKanjiEncoder(KanjiCode code, bool widenKatakana) {
  return std::make_unique<Encoder>(code, widenKatakana);
}

std::unique_ptr<TextFilter> MakeKanjiDecoder(KanjiCode code, bool narrowKatakana, bool detect) {
  return std::make_unique<Decoder>(code, narrowKatakana, detect);
}

}  // namespace ftp
