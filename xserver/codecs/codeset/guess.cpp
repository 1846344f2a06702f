/*
 * Guesses the encoding of a text by walking its bytes until a pattern settles the matter. Guesser
 * starts at NotJapanese, and its After methods judge the bytes that follow a telling one;
 * EucOrShiftJis means that both still fit and lets the walk go on, while any other finding ends
 * it. GuessJapaneseCodeSet then lets the configured code set decide where it agrees with the
 * guess.
 */
#include "xserver/codecs/codeset/character.h"
#include "xserver/codecs/codeset/code_set.h"

namespace xserver {
namespace {

using namespace codeset;

constexpr bool IsKatakana(int byte) { return InRange(byte, 0xA1, 0xDF); }
constexpr bool IsEucByte(int byte) { return InRange(byte, 0xA1, 0xFE); }
constexpr bool IsOnlyEucByte(int byte) { return byte == 0xFD || byte == 0xFE; }
constexpr bool IsHighLead(int byte) { return InRange(byte, 0xE0, 0xFE); }
// EUC-JP uses 0x8E and 0x8F as its single shifts, so those two alone do not prove Shift-JIS.
constexpr bool IsOnlyShiftJisLead(int byte) {
  return InRange(byte, 0x81, 0x9F) && byte != control::kSingleShift2 && byte != control::kSingleShift3;
}

class Guesser {
 public:
  explicit Guesser(std::string_view text) : text_(text) {}

  CodeSet Guess() {
    while (at_ < text_.size() && (guess_ == CodeSet::NotJapanese || guess_ == CodeSet::EucOrShiftJis)) {
      const int byte = Next();
      if (byte == control::kEscape) {
        AfterEscape();
      } else if (byte == control::kSingleShift2) {
        AfterSingleShift2();
      } else if (byte == control::kSingleShift3) {
        AfterSingleShift3();
      } else if (IsOnlyShiftJisLead(byte)) {
        guess_ = CodeSet::ShiftJis;
      } else if (IsHighLead(byte)) {
        AfterHighLead();
      } else if (IsKatakana(byte)) {
        AfterKatakana();
      }
    }
    return guess_;
  }

 private:
  static constexpr int kEnd = -1;

  int Next() { return at_ < text_.size() ? static_cast<uint8_t>(text_[at_++]) : kEnd; }

  void AfterEscape() {
    int byte = Next();
    bool designation = byte == '-';
    if (byte == '$') {
      byte = Next();
      if (byte == '@') guess_ = CodeSet::Jis1978;
      if (byte == 'B') guess_ = CodeSet::Jis1983;
      if (byte == 'D') guess_ = CodeSet::Jis1990;
    }
    // After ESC $ the following byte is tested here too, so ESC $ ) B and ESC ( B both give
    // CompoundText, while ESC $ B stays Jis1983.
    designation |= byte == '(' || byte == ')';
    if (designation && InRange(Next(), '@', '_')) guess_ = CodeSet::CompoundText;
  }

  void AfterSingleShift2() {
    const int byte = Next();
    // 0x8E 0xB1 is one katakana in EUC-JP but also one two-byte character in Shift-JIS.
    if (IsKatakana(byte)) {
      guess_ = CodeSet::EucOrShiftJis;
    } else if (IsShiftJisTrail(byte)) {
      guess_ = CodeSet::ShiftJis;
    }
  }

  void AfterSingleShift3() {
    const int byte = Next();
    if (IsEucByte(byte)) {
      // EUC-JP needs two high bytes after 0x8F; with only one, the pair must be Shift-JIS.
      guess_ = IsEucByte(Next()) ? CodeSet::EucOrShiftJis : CodeSet::ShiftJis;
    } else if (IsShiftJisTrail(byte)) {
      guess_ = CodeSet::ShiftJis;
    }
  }

  void AfterHighLead() {
    const int byte = Next();
    if (IsOnlyEucByte(byte)) {
      guess_ = CodeSet::EucJp;
    } else if (IsEucByte(byte)) {
      guess_ = CodeSet::EucOrShiftJis;
    } else if (IsShiftJisTrail(byte)) {
      guess_ = CodeSet::ShiftJis;
    }
  }

  void AfterKatakana() {
    int byte = Next();
    // This also covers the end of the text, where Next answers -1: a katakana byte without a high
    // partner cannot be half of an EUC pair.
    if (byte < 0xA0) guess_ = CodeSet::ShiftJis;
    if (IsEucByte(byte)) guess_ = CodeSet::EucOrShiftJis;
    if (!IsHighLead(byte)) return;
    // The pairing of the bytes is now in doubt, up to the next byte that no code set takes as a trail.
    while (guess_ == CodeSet::EucOrShiftJis && (byte = Next()) >= '@') {
      if (IsOnlyShiftJisLead(byte)) guess_ = CodeSet::ShiftJis;
      if (IsOnlyEucByte(byte)) guess_ = CodeSet::EucJp;
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  CodeSet guess_ = CodeSet::NotJapanese;
};

}  // namespace

CodeSet GuessJapaneseCodeSet(std::string_view text, CodeSet configured) {
  if (configured == CodeSet::Unset) return CodeSet::Unset;
  const CodeSet guess = Guesser{text}.Guess();
  const bool configuredEucLike = IsDecKanji(configured) || configured == CodeSet::EucJp;
  if (guess == CodeSet::EucJp && configuredEucLike) return configured;
  // With another setting, such as Jis1983, the undecided EucOrShiftJis itself is returned, and
  // callers must be ready for it.
  if (guess == CodeSet::EucOrShiftJis && (configuredEucLike || configured == CodeSet::ShiftJis)) return configured;
  return guess;
}

}  // namespace xserver
