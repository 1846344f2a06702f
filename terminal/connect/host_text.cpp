/*
 * Builds the byte tables that turn local text into the host's and back, from the character set
 * settings. Up to three layers are combined: the DOS set of text files, the Windows and host sets,
 * and the national replacement set. The tables are indexed by the incoming byte, so the order of
 * the layers depends on the direction.
 */
#include "terminal/connect/host_text.h"

#include <windows.h>

#include "terminal/common/charsets/national_sets.h"
#include "terminal/common/settings/settings.h"

namespace terminal {
namespace {

using filk::Direction;

constexpr size_t kUpperHalf = 0x80;

// Only the upper 128 bytes are converted, in place, which both Windows functions allow in their
// ANSI form. The lower half stays the identity.
ByteTable DosTable(Direction direction) {
  ByteTable table = filk::IdentityTable();
  char* upper = reinterpret_cast<char*>(&table[kUpperHalf]);
  if (direction == Direction::ToHost) OemToCharBuffA(upper, upper, kUpperHalf);
  if (direction == Direction::ToLocal) CharToOemBuffA(upper, upper, kUpperHalf);
  return table;
}

// Applies `first` and then `second`: if first[0x91] is 0xE6 and second[0xE6] is 'a', the result
// holds 'a' at 0x91.
ByteTable Chain(ByteTable first, const ByteTable& second) {
  for (uint8_t& byte : first) byte = second[byte];
  return first;
}

// The Windows letters that are two letters, which a 7-bit set that has no place for them sends as those two.
struct Ligature {
  uint8_t character;
  char first;
  char second;
};
constexpr Ligature kLigatures[] = {
    {0x8C, 'O', 'E'}, {0x9C, 'o', 'e'}, {0xC6, 'A', 'E'}, {0xDF, 's', 's'}, {0xE6, 'a', 'e'},
};

// Overwrites single entries of a table that is already filled, so it must run after the character
// set conversion. A 0 in the national tables means that the byte is not replaced, and set 0 turns
// the whole step off.
void AddNationalSet(filk::Conversion& conversion) {
  const int set = GetSetting(SettingId::NationalReplacementSet);
  const bool toHost = conversion.direction == Direction::ToHost;
  if (set == 0 || !IsSettingOn(toHost ? SettingId::ConvertMcsToNrc : SettingId::ConvertNrcToMcs)) return;
  const NationalTables national{set};
  for (size_t byte = 0; byte < conversion.table.size(); ++byte) {
    if (toHost && national.outgoing[byte] != 0) conversion.table[byte] = national.outgoing[byte];
    if (!toHost && byte < kUpperHalf && national.incoming[byte] != 0) conversion.table[byte] = national.incoming[byte];
  }
  if (!toHost) return;
  for (const Ligature& ligature : kLigatures) {
    // A set that shows the letter has a 7-bit code for it.
    if (national.outgoing[ligature.character] != 0) continue;
    // 0x8C goes out as 'O' from the main table followed by 'E' from the second one.
    conversion.table[ligature.character] = static_cast<uint8_t>(ligature.first);
    conversion.secondBytes[ligature.character] = static_cast<uint8_t>(ligature.second);
  }
}

}  // namespace

filk::Conversion HostConversion(Direction direction) {
  const CharsetCode local = WinCharsetToCharsetCode(GetSettingAs<WinCharset>(SettingId::WindowsCharSet));
  const CharsetCode host = HostCharsetCode(GetSetting(SettingId::HostCharacterSet));
  // Double-byte text does not fit a table of single bytes, so here the conversion carries the two
  // character set codes instead.
  if (IsSettingOn(SettingId::DoubleByteInUse)) return {.direction = direction, .local = local, .host = host};
  return {direction, direction == Direction::ToHost ? MakeByteTable(local, host) : MakeByteTable(host, local)};
}

CharsetPair GetCharsetPair(Direction direction) {
  const CharsetCode local = WinCharsetToCharsetCode(GetSettingAs<WinCharset>(SettingId::WindowsCharSet));
  const CharsetCode host = HostCharsetCode(GetSetting(SettingId::HostCharacterSet));
  const int translation = local == host ? 0 : 1;
  return direction == Direction::ToHost ? CharsetPair{translation, local, host} : CharsetPair{translation, host, local};
}

std::string ToHostText(std::string_view text) { return filk::ConvertText(HostConversion(Direction::ToHost), text); }

filk::Conversion TextFileConversion(Direction direction, HostSide host) {
  // Returns before the DOS step, so the text file's character set plays no part in this case.
  if (host == HostSide::NationalSetOnly) {
    filk::Conversion conversion{direction};
    AddNationalSet(conversion);
    return conversion;
  }
  filk::Conversion conversion =
      host == HostSide::Untranslated ? filk::Conversion{direction} : HostConversion(direction);
  if (host == HostSide::WithNationalSet) AddNationalSet(conversion);
  if (GetSettingAs<TextFileCharacterSet>(SettingId::TextFileCharacterSet) == TextFileCharacterSet::Dos) {
    const ByteTable dos = DosTable(direction);
    // Sending goes from DOS to Windows to host, receiving from host to Windows to DOS.
    conversion.table = direction == Direction::ToHost ? Chain(dos, conversion.table) : Chain(conversion.table, dos);
    // The second letters are indexed by Windows codes and must move to DOS codes as well. Where
    // DOS has the letter 0xE6 at 0x91, entry 0x91 takes over the 'e' of entry 0xE6; otherwise the
    // pair would lose its second half.
    if (direction == Direction::ToHost) conversion.secondBytes = Chain(dos, conversion.secondBytes);
  }
  return conversion;
}

filk::TextRules TransferTextRules() {
  return {.ctrlZEnds = IsSettingOn(SettingId::ReadCtrlZAsEof),
          .tabsToSpaces = IsSettingOn(SettingId::ReadTabAsSpaces),
          .writeCtrlZ = IsSettingOn(SettingId::WriteCtrlZAsEof),
          .spacesToTabs = IsSettingOn(SettingId::WriteSpacesAsTab),
          .dropTrailingSpaces = IsSettingOn(SettingId::DeleteTrailingSpaces),
          .tabWidth = GetSetting(SettingId::SpacesPerTab),
          .onlyCrEndsLine = true};
}

}  // namespace terminal
