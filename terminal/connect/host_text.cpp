#include "terminal/connect/host_text.h"

#include <windows.h>

#include "terminal/common/charsets/national_sets.h"
#include "terminal/common/settings/settings.h"

namespace terminal {
namespace {

using filk::Direction;

constexpr size_t kUpperHalf = 0x80;

ByteTable DosTable(Direction direction) {
  ByteTable table = filk::IdentityTable();
  char* upper = reinterpret_cast<char*>(&table[kUpperHalf]);
  if (direction == Direction::ToHost) OemToCharBuffA(upper, upper, kUpperHalf);
  if (direction == Direction::ToLocal) CharToOemBuffA(upper, upper, kUpperHalf);
  return table;
}

ByteTable Chain(ByteTable first, const ByteTable& second) {
  for (uint8_t& byte : first) byte = second[byte];
  return first;
}

void AddNationalSet(filk::Conversion& conversion) {
  const int set = GetSetting(SettingId::NationalReplacementSet);
  const bool toHost = conversion.direction == Direction::ToHost;
  if (set == 0 || !IsSettingOn(toHost ? SettingId::ConvertMcsToNrc : SettingId::ConvertNrcToMcs)) return;
  const NationalTables national{set};
  for (size_t byte = 0; byte < conversion.table.size(); ++byte) {
    if (toHost && national.outgoing[byte] != 0) conversion.table[byte] = national.outgoing[byte];
    if (!toHost && byte < kUpperHalf && national.incoming[byte] != 0) conversion.table[byte] = national.incoming[byte];
  }
}

}  // namespace

filk::Conversion HostConversion(Direction direction) {
  const CharsetCode local = WinCharsetToCharsetCode(GetSettingAs<WinCharset>(SettingId::WindowsCharSet));
  const CharsetCode host = HostCharsetCode(GetSetting(SettingId::HostCharacterSet));
  if (IsSettingOn(SettingId::DoubleByteInUse)) return {.direction = direction, .local = local, .host = host};
  return {direction, direction == Direction::ToHost ? MakeByteTable(local, host) : MakeByteTable(host, local)};
}

std::string ToHostText(std::string_view text) { return filk::ConvertText(HostConversion(Direction::ToHost), text); }

filk::Conversion TextFileConversion(Direction direction, HostSide host) {
  filk::Conversion conversion =
      host == HostSide::Untranslated ? filk::Conversion{direction} : HostConversion(direction);
  if (host == HostSide::WithNationalSet) AddNationalSet(conversion);
  if (GetSettingAs<TextFileCharacterSet>(SettingId::TextFileCharacterSet) == TextFileCharacterSet::Dos) {
    const ByteTable dos = DosTable(direction);
    conversion.table = direction == Direction::ToHost ? Chain(dos, conversion.table) : Chain(conversion.table, dos);
  }
  return conversion;
}

filk::TextRules TransferTextRules() {
  return {.ctrlZEnds = IsSettingOn(SettingId::ReadCtrlZAsEof),
          .tabsToSpaces = IsSettingOn(SettingId::ReadTabAsSpaces),
          .writeCtrlZ = IsSettingOn(SettingId::WriteCtrlZAsEof),
          .spacesToTabs = IsSettingOn(SettingId::WriteSpacesAsTab),
          .dropTrailingSpaces = IsSettingOn(SettingId::DeleteTrailingSpaces),
          .tabWidth = GetSetting(SettingId::SpacesPerTab)};
}

}  // namespace terminal
