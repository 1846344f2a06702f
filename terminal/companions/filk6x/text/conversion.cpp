/*
 * Converts bytes one at a time, keeping a held lead byte, a partial shift sequence and the current
 * shift between calls. Single-byte hosts go through the tables; double-byte ones go through
 * ToHost, or through TakeShiftSequence and then ToLocal. Finish must follow the last Convert, or
 * held bytes and the host's return to single-byte characters are lost.
 */
#include "terminal/companions/filk6x/text/conversion.h"

#include <utility>

namespace terminal::filk {
namespace {

constexpr uint8_t kTopBit = 0x80;
constexpr uint8_t kFirstKatakana = 0xA0;
constexpr uint8_t kLastKatakana = 0xDF;

// Relies on the JIS sets being neighbours in CharsetCode, Jis1990 first and Jis1978 last.
bool IsJis(CharsetCode code) { return code >= CharsetCode::Jis1990 && code <= CharsetCode::Jis1978; }

// The 1978 set has no supplementary plane, so its upper-half pairs stay two-byte characters.
bool HasSupplementarySet(CharsetCode code) { return code == CharsetCode::Jis1990 || code == CharsetCode::Jis1983; }

// Every Japanese host set, from Shift-JIS to EUC, takes the katakana of the upper half as single bytes.
bool TakesKatakana(CharsetCode host, uint8_t byte) {
  return host >= CharsetCode::ShiftJis && host <= CharsetCode::EucKanji && byte >= kFirstKatakana &&
         byte <= kLastKatakana;
}

void Append(std::string& out, int byte) { out += static_cast<char>(byte); }

}  // namespace

Converter::Converter(const Conversion& conversion)
    : conversion_(conversion), sequences_(DbcsShiftSequences(conversion.host)) {}

void Converter::Convert(std::string_view text, std::string& out) {
  const bool doubleByte = IsDoubleByte(conversion_.host);
  for (const uint8_t byte : text) {
    if (!doubleByte) {
      // A zero byte goes out even when the table leaves it 0; other bytes that become 0 are
      // dropped.
      if (byte == 0 || conversion_.table[byte] != 0) Append(out, conversion_.table[byte]);
      if (conversion_.table[byte] != 0 && conversion_.secondBytes[byte] != 0)
        Append(out, conversion_.secondBytes[byte]);
    } else if (conversion_.direction == Direction::ToHost) {
      ToHost(byte, out);
    } else if (!TakeShiftSequence(byte, out)) {
      ToLocal(byte, out);
    }
  }
}

void Converter::Finish(std::string& out) {
  if (conversion_.direction == Direction::ToHost) ShiftBack(out);
  if (lead_ != 0) Append(out, std::exchange(lead_, 0));
  out += std::exchange(sequence_, {});
}

std::string_view Converter::Sequence(Shift shift) const {
  // The order must be that of Shift, whose value is the index.
  const std::string_view all[] = {sequences_.singleByte, sequences_.katakana, sequences_.twoByte,
                                  sequences_.supplementary};
  return all[static_cast<int>(shift)];
}

// The shifts of EUC last for one character only.
void Converter::ShiftTo(Shift shift, std::string& out) {
  // For EUC shift_ stays SingleByte here, so each katakana gets its own prefix: 0xB1 goes as 8E B1
  // every time.
  if (shift != shift_) out += Sequence(shift);
  if (conversion_.host != CharsetCode::EucKanji) shift_ = shift;
}

void Converter::ToHost(uint8_t byte, std::string& out) {
  const CharsetCode host = conversion_.host;
  if (const uint8_t lead = std::exchange(lead_, 0)) {
    if (const auto glyph = DownloadedGlyph({lead, byte})) {
      ShiftTo(Shift::TwoByte, out);
      Append(out, glyph->lead);
      return Append(out, glyph->trail);
    }
    const auto pair = LocalPairToHost(host, {lead, byte});
    // A set top bit in the host's lead byte marks the supplementary set and is removed for
    // sending: Shift-JIS F0 40 becomes A1 21 and goes to a 1983 host as ESC $ ( D and then 21 21.
    const bool supplementary = pair && HasSupplementarySet(host) && (pair->lead & kTopBit);
    ShiftTo(!pair ? Shift::SingleByte : supplementary ? Shift::Supplementary : Shift::TwoByte, out);
    // A pair that the host lacks sends its first byte alone, as a single-byte character; the
    // second is dropped.
    if (!pair) return Append(out, lead);
    Append(out, supplementary ? pair->lead & ~kTopBit : pair->lead);
    return Append(out, pair->trail);
  }
  if (IsLeadByte(conversion_.local, byte)) {
    lead_ = byte;
    return;
  }
  const bool katakana = TakesKatakana(host, byte);
  ShiftTo(katakana ? Shift::Katakana : Shift::SingleByte, out);
  Append(out, katakana && IsJis(host) ? byte & ~kTopBit : byte);
}

std::optional<BytePair> Converter::DownloadedGlyph(BytePair pair) const {
  if (conversion_.host != kGlyphTableCharset || !glyphs_) return std::nullopt;
  const auto index = glyphs_->GlyphIndexForCode(pair);
  return index ? std::optional{glyphs_->GlyphCodeAt(*index)} : std::nullopt;
}

// Returns whether the byte was absorbed. A complete sequence is taken at once, so none may be the
// beginning of another. When the bytes turn out to be no sequence, the earlier ones go out
// unchanged and the newest is left to ToLocal: after ESC and x, ESC goes out and x is converted.
bool Converter::TakeShiftSequence(uint8_t byte, std::string& out) {
  if (lead_ != 0) return false;
  Append(sequence_, byte);
  bool begun = false;
  for (const Shift shift : {Shift::SingleByte, Shift::Katakana, Shift::TwoByte, Shift::Supplementary}) {
    begun |= Sequence(shift).starts_with(sequence_);
    if (Sequence(shift) != sequence_) continue;
    shift_ = shift;
    sequence_.clear();
    return true;
  }
  if (begun) return true;
  sequence_.pop_back();
  out += std::exchange(sequence_, {});
  return false;
}

void Converter::ToLocal(uint8_t byte, std::string& out) {
  // Controls and blanks pass unchanged even while shifted, unless a lead byte is waiting for its
  // partner.
  const bool graphic = byte > ' ';
  if (const uint8_t lead = std::exchange(lead_, 0)) {
    const auto pair = HostPairToLocal(conversion_.host, {lead, byte});
    if (!pair) return Append(out, '?');
    Append(out, pair->lead);
    Append(out, pair->trail);
  } else if (graphic && shift_ == Shift::Katakana) {
    Append(out, byte | kTopBit);
    if (conversion_.host == CharsetCode::EucKanji) shift_ = Shift::SingleByte;
  } else if (graphic && (shift_ != Shift::SingleByte || IsLeadByte(conversion_.host, byte))) {
    // The top bit restores the mark that ToHost removes, 21 becoming A1, so that the lookup can
    // tell the two sets apart.
    lead_ = shift_ == Shift::Supplementary ? byte | kTopBit : byte;
  } else {
    Append(out, byte);
  }
}

std::string ConvertText(const Conversion& conversion, std::string_view text) {
  std::string out;
  Converter converter{conversion};
  converter.Convert(text, out);
  converter.Finish(out);
  return out;
}

}  // namespace terminal::filk
