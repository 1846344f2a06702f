/*
 * Turns encoded bytes into characters labelled with their set, one for each GetChar call. GetChar
 * takes bytes until one yields a character; ReadByte first serves an open escape or control
 * passage and otherwise picks the NEC, Shift-JIS or ISO 2022 reader by the current code set.
 * Designations and shifts yield nothing and only change the state that later bytes are read
 * against. Escapes that no reader knows go through as Control and Verbatim characters.
 */
#include "xserver/codecs/codeset/decoder.h"

#include "xserver/codecs/codeset/repertoire.h"
#include "xserver/codecs/codeset/shift_jis.h"

namespace xserver::codeset {
namespace {

using enum CharacterSet;

constexpr int kEnd = -1;
constexpr size_t kMaxParameterBytes = 511;
constexpr std::string_view kKanjiModeParameters = "?59";
constexpr std::string_view kClearScreenAndHome = "\x1b[2J\x1b[H";

constexpr bool IsGraphic(int byte) { return byte != kEnd && InRange(byte & kLowBits, '!', '~'); }
constexpr bool IsShiftJisLead(int byte) { return InRange(byte, 0x81, 0x9F) || byte >= 0xE0; }
constexpr bool IsKatakanaByte(int byte) { return InRange(byte, 0xA0, 0xDF); }

// A byte of Shift-JIS or NEC text that stands alone.
Character SingleByte(uint8_t byte) {
  if (InRange(byte, ' ', '~')) return {byte, Roman};
  if (IsKatakanaByte(byte)) return {byte, Katakana};
  return {byte, byte > control::kFirstC1 ? VendorGraphics : Control};
}

// The first byte of a two-byte character that has no second one.
Character Orphan(uint8_t byte) { return {byte, byte & kHighBit ? Katakana : Roman}; }

std::optional<GraphicSet> DesignationTarget(int intermediate) {
  if (!InRange(intermediate, '(', '/')) return std::nullopt;
  // Two runs of four intermediates share the modulo: '(' is 0x28 and gives G0, while '-' is 0x2D,
  // so 5 % 4 gives G1.
  return static_cast<GraphicSet>((intermediate - '(') % 4);
}

}  // namespace

Decoder::Decoder(std::string_view text, CodeSet codeSet, const JapaneseCodePages& codePages)
    : text_(text.substr(0, text.find('\0'))), codePages_(codePages), codeSet_(codeSet), state_(InitialState(codeSet)) {}

std::optional<Character> Decoder::GetChar() {
  while (Peek() != kEnd) {
    if (const Step character = ReadByte(static_cast<uint8_t>(Take()))) return character;
  }
  return std::nullopt;
}

int Decoder::Peek() const {
  const std::string_view source = inserted_.empty() ? text_ : inserted_;
  return source.empty() ? kEnd : static_cast<uint8_t>(source.front());
}

// Bytes in inserted_ go first. At the end this answers kEnd and removes nothing, so a designation
// cut short matches no case and leaves its set as it was.
int Decoder::Take() {
  const int byte = Peek();
  if (byte != kEnd) (inserted_.empty() ? text_ : inserted_).remove_prefix(1);
  return byte;
}

bool Decoder::TakeIf(int byte) {
  if (Peek() != byte) return false;
  Take();
  return true;
}

Decoder::Step Decoder::ReadByte(uint8_t byte) {
  switch (passage_) {
    case Passage::PassedEscape:
      // The byte after a passed escape goes out untouched; read as Roman, it could make the
      // encoder write a designation between the escape and its byte.
      passage_ = Passage::Text;
      return Character{byte, Verbatim};
    case Passage::ControlSequence:
      return ReadInControlSequence(byte);
    case Passage::ControlString:
      return ReadInControlString(byte);
    case Passage::Text:
      break;
  }
  if (codeSet_ == CodeSet::NecJis) return ReadNec(byte);
  if (codeSet_ == CodeSet::ShiftJis) return ReadShiftJis(byte);
  return ReadIso2022(byte);
}

Character Decoder::BeginControlSequence() {
  passage_ = Passage::ControlSequence;
  parameters_.clear();
  return {control::kControlSequence, Control};
}

Character Decoder::PassEscape() {
  if (InRange(Peek(), ' ', '~')) passage_ = Passage::PassedEscape;
  return {control::kEscape, Control};
}

Character Decoder::ReadInControlSequence(uint8_t byte) {
  if (InRange(byte, ' ', '?')) {
    // Bytes past the limit are still passed on; they are only not remembered for the comparison
    // below.
    if (parameters_.size() < kMaxParameterBytes) parameters_ += static_cast<char>(byte);
  } else if (InRange(byte, '@', '~')) {
    passage_ = Passage::Text;
    if (parameters_ == kKanjiModeParameters) {
      // ESC [?59h and ESC [?59l also change how the text after them is read, while the sequence
      // itself still reaches the output. A current DEC Kanji variant is kept, so for it 'h' only
      // resets the designations and shifts.
      if (byte == 'h') SwitchTo(IsDecKanji(codeSet_) ? codeSet_ : CodeSet::DecKanji1978);
      if (byte == 'l') SwitchTo(CodeSet::Jis7);
    }
  }
  return {byte, Verbatim};
}

Character Decoder::ReadInControlString(uint8_t byte) {
  // An ESC without a backslash after it stays part of the string. Both endings come out as one
  // String Terminator.
  const bool ends = byte == control::kStringTerminator || (byte == control::kEscape && TakeIf('\\'));
  if (!ends) return {byte, Verbatim};
  passage_ = Passage::Text;
  return {control::kStringTerminator, Control};
}

void Decoder::SwitchTo(CodeSet codeSet) {
  codeSet_ = codeSet;
  state_ = InitialState(codeSet);
}

Decoder::Step Decoder::ReadNec(uint8_t byte) {
  if (byte == control::kEscape) {
    if (TakeIf('[')) return BeginControlSequence();
    const bool kanjiIn = Peek() == 'K' || Peek() == 't';
    const bool kanjiOut = std::string_view{"EHNPQ"}.find(static_cast<char>(Peek())) != std::string_view::npos;
    if (!kanjiIn && !kanjiOut) return PassEscape();
    Take();
    necKanjiMode_ = kanjiIn;
    return std::nullopt;
  }
  if (!necKanjiMode_ || !IsGraphic(byte)) return SingleByte(byte);
  // The second byte is only looked at here, so a control after a lone first byte is still read as
  // a control.
  if (!IsGraphic(Peek())) return Orphan(byte);
  return FromNecKanji(RowCell(byte & kLowBits, Take() & kLowBits), codePages_);
}

Decoder::Step Decoder::ReadShiftJis(uint8_t byte) {
  if (byte == control::kEscape) {
    if (TakeIf('[')) return BeginControlSequence();
    if (!TakeIf('*')) return PassEscape();
    // ESC * is replaced by text that the next calls read as if it had stood there: its ESC [ comes
    // back through this method and opens a control sequence.
    inserted_ = kClearScreenAndHome;
    return std::nullopt;
  }
  if (IsShiftJisLead(byte) && IsShiftJisTrail(Peek())) return FromWindowsShiftJis(RowCell(byte, Take()));
  return SingleByte(byte);
}

// Low bytes are looked up through state_.left and high bytes through state_.right, so 0x31 may be
// a digit or half of a kanji, depending on the designations and shifts before it.
Decoder::Step Decoder::ReadIso2022(uint8_t byte) {
  if (byte == control::kEscape) return ReadIso2022Escape();
  if (byte == control::kShiftOut || byte == control::kShiftIn) {
    state_.left = byte == control::kShiftOut ? G1 : G0;
    return std::nullopt;
  }
  if (byte == ' ') return Character{byte, Roman};
  if (InRange(byte, '!', '~')) return ReadGraphic(byte, state_.designated[state_.left]);
  if (InRange(byte, 0xA0, 0xFE)) return ReadGraphic(byte, state_.designated[state_.right]);
  return ReadC1(byte);
}

Decoder::Step Decoder::ReadC1(uint8_t byte) {
  if (byte == control::kSingleShift2) return ReadSingleShifted(G2);
  if (byte == control::kSingleShift3) return ReadSingleShifted(G3);
  return Character{byte, Control};
}

Decoder::Step Decoder::ReadSingleShifted(GraphicSet from) {
  // A shift before a control or the end of the text is dropped, and that byte stays for the next
  // read.
  if (!IsGraphic(Peek())) return std::nullopt;
  return ReadGraphic(static_cast<uint8_t>(Take()), state_.designated[from]);
}

Decoder::Step Decoder::ReadIso2022Escape() {
  const int next = Peek();
  if (const auto target = DesignationTarget(next)) {
    Take();
    DesignateSingleByte(*target);
    return std::nullopt;
  }
  if (TakeIf('[')) return BeginControlSequence();
  if (TakeIf('P')) {
    passage_ = Passage::ControlString;
    return Character{control::kDeviceControlString, Control};
  }
  // The 7-bit form of a C1 control: 'N' is 0x4E and becomes 0x8E, the single shift to G2. '[' and
  // 'P' lie in this range too, so they must be tested first.
  if (InRange(next, '@', '_')) return ReadC1(static_cast<uint8_t>(Take() + control::kC1Offset));

  if (TakeIf('$')) {
    DesignateTwoByte();
  } else if (TakeIf('&')) {
    // The byte after '&' is consumed unexamined. The mark lasts until the next designation, where
    // it makes ESC $ B mean the 1990 edition.
    Take();
    revised_ = true;
  } else if (next == 'n' || next == 'o') {
    state_.left = Take() == 'n' ? G2 : G3;
  } else if (InRange(next, '|', '~')) {
    state_.right = static_cast<GraphicSet>(G1 + ('~' - Take()));
  } else {
    return PassEscape();
  }
  return std::nullopt;
}

void Decoder::DesignateSingleByte(GraphicSet target) {
  CharacterSet& set = state_.designated[target];
  switch (Take()) {
    case '0':
      set = DecSpecial;
      break;
    case '3':
      set = VendorGraphics;
      break;
    case '<':
      set = DecSupplemental;
      break;
    case '@':
    case 'A':
    case 'B':
    case 'H':
    case 'J':
      set = Roman;
      break;
    case 'G':
    case 'I':
      set = Katakana;
      break;
    case '"':
      if (Take() == '0') set = DecKanji;
      break;
  }
  revised_ = false;
}

void Decoder::DesignateTwoByte() {
  const auto target = DesignationTarget(Peek());
  if (target) Take();
  // Without an intermediate, as in ESC $ B, the target is G0; ESC $ ) B names G1.
  CharacterSet& set = state_.designated[target.value_or(G0)];
  switch (Take()) {
    case '0':
      set = Extension;
      break;
    case '1':
      set = DecKanji1978;
      break;
    case '3':
      set = DecKanji1983;
      break;
    case '@':
      set = Kanji1978;
      break;
    case 'B':
      set = revised_ ? Kanji1990 : Kanji1983;
      break;
    case 'D':
      set = Supplementary;
      break;
  }
  revised_ = false;
}

Character Decoder::ReadGraphic(uint8_t byte, CharacterSet set) {
  // Roman loses its high bit and the other single-byte sets gain it, so katakana 0x31 from the
  // left and 0xB1 from the right give the same code.
  if (!IsTwoByte(set)) return {static_cast<uint16_t>(set == Roman ? byte & kLowBits : byte | kHighBit), set};
  if (!IsGraphic(byte) || !IsGraphic(Peek())) return Orphan(byte);

  const int second = Take();
  const uint16_t code = RowCell(byte & kLowBits, second & kLowBits);
  // In EUC-JP an extension character travels in G3, told apart by its 7-bit second byte.
  const bool markedExtension = set == Supplementary && (byte & kHighBit) && !(second & kHighBit);
  // After a shift to G3, 0xA1 0x21 gives 0x2121 and, with the extension bit, 0xA121; 0xB0 0xA1 is
  // the plain supplementary code 0x3021.
  if (set == Extension || markedExtension) return {static_cast<uint16_t>(code | kJisExtensionBit), Extension};
  if (set == DecKanji) return {FromDecKanji(code), set};
  // A code in the 1978 arrangement moves to its 1983 place, as 0x3033 does to 0x724D, because the
  // encoder starts from that numbering.
  if (set == Kanji1978) return {Exchange1978(code), set};
  return {code, set};
}

}  // namespace xserver::codeset
