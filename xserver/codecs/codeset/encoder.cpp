/*
 * Writes characters as bytes of one target code set, adding the escape sequences and shifts that a
 * reader of the output needs. PutChar handles verbatim bytes and controls itself and sends the
 * rest to the method of the code set, which designates a set to one of G0 to G3, invokes it where
 * needed and writes the code into the low or high half. state_ mirrors what the output has told
 * its reader, so a sequence is written only on a change and has to be recorded there. Close comes
 * last.
 */
#include "xserver/codecs/codeset/encoder.h"

#include "xserver/codecs/codeset/repertoire.h"

namespace xserver::codeset {
namespace {

using enum CharacterSet;

constexpr Character kReplacement{0x2222, Kanji1983};  // the white square
constexpr uint16_t kFirstAddedIn1990 = 0x7425;
constexpr uint16_t kLastAddedIn1990 = 0x7426;

constexpr bool IsSevenBitJis(CodeSet set) {
  return set == CodeSet::Jis1978 || set == CodeSet::Jis1983 || set == CodeSet::JisSupplementary ||
         set == CodeSet::Jis1990;
}
constexpr bool IsEuc(CodeSet set) { return set == CodeSet::EucJp || set == CodeSet::EucOrShiftJis; }
constexpr bool IsDecGraphics(CharacterSet set) { return set == DecSpecial || set == DecSupplemental; }

}  // namespace

Encoder::Encoder(CodeSet codeSet, const JapaneseCodePages& codePages)
    : codePages_(codePages),
      codeSet_(codeSet),
      state_(IsSevenBitJis(codeSet) ? Iso2022State{} : InitialState(codeSet)) {}

void Encoder::PutChar(Character character) {
  if (character.set == Verbatim) return Put(character.code);
  if (character.set == Control) return PutControl(static_cast<uint8_t>(character.code));
  if (character.set == VendorGraphics) {
    // The methods below never meet VendorGraphics; a byte without a counterpart reaches them as
    // the blank '_'.
    character = {VendorGraphicsToDecSpecial(static_cast<uint8_t>(character.code)), DecSpecial};
  }

  if (codeSet_ == CodeSet::ShiftJis) {
    PutShiftJis(character);
  } else if (codeSet_ == CodeSet::CompoundText) {
    PutCompoundText(character);
  } else if (IsEuc(codeSet_)) {
    PutEuc(character);
  } else if (IsSevenBitJis(codeSet_)) {
    PutSevenBitJis(character);
  } else if (IsDecKanji(codeSet_)) {
    PutDecKanji(character);
  }
}

void Encoder::PutControl(uint8_t byte) {
  if (InRange(byte, control::kFirstC1, control::kLastC1)) {
    // C1 controls leave in their 7-bit form, so 0x9B becomes ESC [. Written raw, it would read as
    // a lead byte in Shift-JIS.
    Put(control::kEscape);
    Put(byte - control::kC1Offset);
    return;
  }
  // A line never ends in kanji mode.
  if (InRange(byte, control::kBackspace, control::kCarriageReturn)) DesignateRoman();
  Put(byte);
}

void Encoder::PutShiftJis(Character character) {
  if (character.set == Supplementary) {
    character = PreferExtension(character);
    // No extension place was found and Shift-JIS has no room for JIS X 0212, so the white square
    // stands in: 0x2222 goes out as 0x81 0xA0.
    if (character.set == Supplementary) character = kReplacement;
  }
  if (IsTwoByte(character.set)) {
    const uint16_t code = ToWindowsShiftJis(character.code);
    Put(code >> 8);
    Put(code);
  } else if (character.set == Roman) {
    PutLeft(character);
  } else if (character.set == Katakana) {
    PutRight(character);
  } else {
    Put(' ');
  }
}

void Encoder::PutEuc(Character character) {
  character = PreferSupplementary(character);
  if (character.set == Roman) {
    DesignateRoman();
    PutLeft(character);
  } else if (IsKanji(character.set)) {
    DesignateKanjiToG1(character.code);
    PutRight(character);
  } else if (character.set == Katakana || character.set == DecSupplemental) {
    Designate(G2, character.set, character.set == Katakana ? "*I" : "*<");
    Put(control::kSingleShift2);
    PutRight(character);
  } else if (character.set == DecSpecial) {
    Designate(G0, DecSpecial, "(0");
    PutLeft(character);
  } else if (IsTwoByte(character.set)) {
    Designate(G3, Supplementary, "$+D");
    Put(control::kSingleShift3);
    Put(character.code >> 8 | kHighBit);
    // Both kinds travel in G3 under one designation. Extension code 0xA121 goes out as 0x8F 0xA1
    // 0x21, and its low second byte lets the decoder tell it from a supplementary character.
    Put(character.set == Extension ? character.code : character.code | kHighBit);
  }
}

void Encoder::PutSevenBitJis(Character character) {
  const bool old = codeSet_ == CodeSet::Jis1978;
  const bool hasSupplementary = codeSet_ == CodeSet::JisSupplementary || codeSet_ == CodeSet::Jis1990;
  character = hasSupplementary ? PreferSupplementary(character) : PreferExtension(character);

  if (character.set == Roman) {
    DesignateRoman();
  } else if (IsKanji(character.set)) {
    // The state records Kanji1983 for all four code sets, whichever edition the sequence names; it
    // only has to show that G0 holds kanji.
    Designate(G0, Kanji1983, old ? "$@" : codeSet_ == CodeSet::Jis1990 ? "&@\x1b$B" : "$B");
    InvokeLeft(G0);
    // The code arrives in the 1983 arrangement, and the exchange is its own inverse, so 0x724D
    // goes back to 0x3033.
    if (old) character.code = Exchange1978(character.code);
  } else if (IsTwoByte(character.set)) {
    Designate(G0, character.set, character.set == Extension ? "$0" : "$D");
    InvokeLeft(G0);
  } else if (character.set == Katakana) {
    Designate(G1, Katakana, old ? ")G" : ")I");
    InvokeLeft(G1);
  } else if (IsDecGraphics(character.set)) {
    DesignateDecGraphicsToG1(character.set);
    InvokeLeft(G1);
  } else {
    return;
  }
  PutLeft(character);
}

void Encoder::PutCompoundText(Character character) {
  character = PreferSupplementary(character);
  if (character.set == Roman) {
    DesignateRoman();
    PutLeft(character);
    return;
  }
  if (IsKanji(character.set)) {
    // Sets other than Roman take turns in G1 and are written with high bits, so they need no
    // shift; Roman keeps the low half to itself.
    DesignateKanjiToG1(character.code);
  } else if (IsTwoByte(character.set)) {
    Designate(G1, character.set, character.set == Extension ? "$)0" : "$)D");
  } else if (character.set == Katakana) {
    Designate(G1, Katakana, ")I");
  } else if (character.set == Latin1) {
    Designate(G1, Latin1, "-A");
  } else if (IsDecGraphics(character.set)) {
    DesignateDecGraphicsToG1(character.set);
  } else {
    return;
  }
  PutRight(character);
}

void Encoder::PutDecKanji(Character character) {
  if (character.set == Roman) {
    DesignateRoman();
    PutLeft(character);
  } else if (IsTwoByte(character.set)) {
    character = PreferExtension(character);
    if (character.set == Supplementary) character = kReplacement;
    // G3 is invoked without a designation. After katakana, which puts G2 on the right, this writes
    // ESC |.
    InvokeRight(G3);
    if (codeSet_ == CodeSet::DecKanji && character.set != Extension) character.code = ToDecKanji(character.code);
    PutRight(character);
  } else if (character.set == Katakana) {
    Designate(G2, Katakana, "*I");
    InvokeRight(G2);
    PutRight(character);
  } else if (IsDecGraphics(character.set)) {
    DesignateDecGraphicsToG1(character.set);
    InvokeLeft(G1);
    PutLeft(character);
  }
}

std::string Encoder::Close() {
  // A G0 that still holds Nothing has not been designated, so there is nothing to return to Roman.
  if (state_.designated[G0] != Nothing) DesignateRoman();
  InvokeLeft(G0);
  if (IsDecKanji(codeSet_)) InvokeRight(G3);
  if (IsEuc(codeSet_)) Designate(G2, Katakana, "*I");
  // The output is moved out, so the encoder is spent after this call.
  return std::move(output_);
}

void Encoder::Designate(GraphicSet target, CharacterSet set, std::string_view sequence) {
  CharacterSet& held = state_.designated[target];
  // Kanji editions count as equal here, so a G1 raised to Kanji1990 is not designated again for
  // ordinary kanji.
  if (held == set || (IsKanji(held) && IsKanji(set))) return;
  Escape(sequence);
  held = set;
}

void Encoder::DesignateRoman() {
  Designate(G0, Roman, codeSet_ == CodeSet::Jis1978 ? "(H" : IsSevenBitJis(codeSet_) ? "(J" : "(B");
  InvokeLeft(G0);
}

void Encoder::DesignateKanjiToG1(uint16_t code) {
  Designate(G1, Kanji1983, "$)B");
  // These two codes need the 1990 edition announced, even when Designate has just written the
  // plain sequence. Once katakana or another set has taken G1, the next such character announces
  // it again.
  if (InRange(code, kFirstAddedIn1990, kLastAddedIn1990) && state_.designated[G1] != Kanji1990) {
    Escape("&@\x1b$)B");
    state_.designated[G1] = Kanji1990;
  }
}

void Encoder::DesignateDecGraphicsToG1(CharacterSet set) { Designate(G1, set, set == DecSpecial ? ")0" : ")<"); }

void Encoder::InvokeLeft(GraphicSet set) {
  if (state_.left == set) return;
  // Anything but G0 becomes Shift Out, so callers may pass only G0 or G1.
  Put(set == G0 ? control::kShiftIn : control::kShiftOut);
  state_.left = set;
}

void Encoder::InvokeRight(GraphicSet set) {
  if (state_.right == set) return;
  Escape(set == G2 ? "}" : "|");
  state_.right = set;
}

void Encoder::Escape(std::string_view sequence) {
  // Sequences are given without their first ESC; a string that holds two of them carries the
  // second ESC itself.
  Put(control::kEscape);
  output_ += sequence;
}

void Encoder::PutLeft(Character character) {
  // Clearing the high bit also removes the extension mark, so a reader knows the set only from its
  // designation: 0xC021 goes out as 0x40 0x21.
  if (IsTwoByte(character.set)) Put(character.code >> 8 & kLowBits);
  Put(character.code & kLowBits);
}

void Encoder::PutRight(Character character) {
  if (IsTwoByte(character.set)) Put(character.code >> 8 | kHighBit);
  Put(character.code | kHighBit);
}

Character Encoder::PreferSupplementary(Character character) const {
  if (character.set != Extension) return character;
  const auto code = ExtensionToSupplementary(character.code, codePages_);
  // A character without a counterpart keeps its set, so callers still have to handle Extension.
  return code ? Character{*code, Supplementary} : character;
}

Character Encoder::PreferExtension(Character character) const {
  if (character.set != Supplementary) return character;
  const auto code = SupplementaryToExtension(character.code, codePages_);
  return code ? Character{*code, Extension} : character;
}

}  // namespace xserver::codeset
