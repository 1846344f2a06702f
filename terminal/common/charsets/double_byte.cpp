/*
 * Converts two-byte characters between host and local codes by arithmetic on their row and cell in
 * a 94 by 94 table, without a mapping table. JIS-based hosts are repacked to and from Shift-JIS;
 * the other double-byte hosts keep their codes, apart from the top bits that HostPairToLocal sets.
 */
#include "terminal/common/charsets/double_byte.h"

namespace terminal {
namespace {

using enum CharsetCode;

constexpr int kTopBit = 0x80;
constexpr int kFirstGraphic = 0x21;
constexpr int kRowLength = 94;

// Shift-JIS packs two rows of the 94 by 94 JIS table behind each lead byte. The lead bytes leave
// out the single-byte katakana, and the trail bytes leave out DEL.
constexpr int kFirstLead = 0x81;
constexpr int kKatakanaStart = 0xA0;
constexpr int kKatakanaEnd = 0xE0;
constexpr int kLastLead = 0xFC;
constexpr int kFirstTrail = 0x40;
constexpr int kSkippedTrail = 0x7F;
constexpr int kLastTrail = 0xFC;

BytePair MakePair(int lead, int trail) { return {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)}; }

bool IsJisBased(CharsetCode code) { return code != ShiftJis && CharsetCodeToWinCharset(code) == WinCharset::ShiftJis; }

bool TravelsInUpperHalf(CharsetCode code) { return code == DecKanji1983 || code == DecKanji1978 || code == EucKanji; }

// Row and cell count from 0. Row 15, cell 0, which is JIS 0x3021, gives lead 0x81 + 7 = 0x88 and
// trail 0x40 + 94 = 0x9E, moved to 0x9F by the step over 0x7F.
BytePair ShiftJisAt(int row, int cell) {
  int lead = kFirstLead + row / 2;
  if (lead >= kKatakanaStart) lead += kKatakanaEnd - kKatakanaStart;
  int trail = kFirstTrail + row % 2 * kRowLength + cell;
  if (trail >= kSkippedTrail) ++trail;
  return MakePair(lead, trail);
}

}  // namespace

bool IsLeadByte(CharsetCode code, uint8_t byte) {
  if (!IsDoubleByte(code) || byte < kFirstLead || byte == 0xFF) return false;
  if (code == ShiftJis) return byte < kKatakanaStart || (byte >= kKatakanaEnd && byte <= kLastLead);
  // 0x85 thus leads in Big5 but not in GbChinese, whose lead bytes start at 0xA1.
  return UsesC1Area(code) || byte > kKatakanaStart;
}

std::optional<BytePair> HostPairToLocal(CharsetCode host, BytePair pair) {
  if (UsesC1Area(host)) return pair.trail >= kFirstTrail ? std::optional{pair} : std::nullopt;
  // Dropping the top bit lets 0x30 0x21 and 0xB0 0xA1 name the same character.
  const int row = (pair.lead & ~kTopBit) - kFirstGraphic;
  const int cell = (pair.trail & ~kTopBit) - kFirstGraphic;
  if (row < 0 || row >= kRowLength || cell < 0 || cell >= kRowLength) return std::nullopt;
  return IsJisBased(host) ? ShiftJisAt(row, cell) : MakePair(pair.lead | kTopBit, pair.trail | kTopBit);
}

std::optional<BytePair> LocalPairToHost(CharsetCode host, BytePair pair) {
  if (!IsJisBased(host)) return pair;
  const bool validTrail = pair.trail >= kFirstTrail && pair.trail <= kLastTrail && pair.trail != kSkippedTrail;
  if (!IsLeadByte(ShiftJis, pair.lead) || !validTrail) return std::nullopt;

  // Undoes ShiftJisAt: 0x88 0x9F gives lead 7 and trail 94, hence row 15 and cell byte 0x21.
  const int lead = pair.lead - kFirstLead - (pair.lead >= kKatakanaEnd ? kKatakanaEnd - kKatakanaStart : 0);
  const int trail = pair.trail - kFirstTrail - (pair.trail > kSkippedTrail ? 1 : 0);
  const int row = lead * 2 + trail / kRowLength;
  const int cell = kFirstGraphic + trail % kRowLength;
  // Leads from 0xF0 on lie beyond the 94 rows and hold the user-defined characters: 0xF0 0x40 is
  // row 94 and becomes 0xA1 0x21. The marked lead byte tells the caller to send the supplementary
  // sequence.
  if (row >= kRowLength) {
    if (host != Jis1990 && host != Jis1983) return std::nullopt;
    return MakePair((kFirstGraphic + row - kRowLength) | kTopBit, cell);
  }
  const int half = TravelsInUpperHalf(host) ? kTopBit : 0;
  return MakePair((kFirstGraphic + row) | half, cell | half);
}

// The views point at string literals, so they stay valid after the call.
ShiftSequences DbcsShiftSequences(CharsetCode host) {
  switch (host) {
    case Jis1990:
      return {"\033(J", "\033(I", "\033&@\033$B", "\033$(D"};
    case Jis1983:
      return {"\033(J", "\033(I", "\033$B", "\033$(D"};
    case Jis1978:
      return {"\033(J", "\033(I", "\033$@", ""};
    case EucKanji:
      return {"", "\x8E", "", ""};
    case NecKanji:
      return {"\033H", "\033H", "\033K", ""};
    default:
      return {};
  }
}

}  // namespace terminal
