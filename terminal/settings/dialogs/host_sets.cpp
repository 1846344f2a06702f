/*
 * Looks a host set number up in a table of character-set codes to get its Windows character set,
 * and collects the host sets to offer for a record. The offer runs through the same lookup, so
 * both keep to one numbering, the table's index.
 */
#include "terminal/settings/dialogs/host_sets.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "terminal/common/charsets/national_sets.h"

namespace terminal {
namespace {

// The character-set code of each value of the host character set setting.
constexpr uint8_t kHostSetCodes[] = {5,  15, 31, 32, 6,  33, 34, 35, 36, 37, 38, 39, 40, 41, 16, 19, 20, 21, 22,
                                     23, 51, 52, 53, 54, 55, 56, 57, 59, 60, 61, 62, 64, 63, 65, 66, 67, 58, 73,
                                     68, 75, 76, 74, 81, 79, 80, 82, 78, 77, 85, 86, 87, 88, 90, 24, 91};
constexpr int kWesternSets[] = {0, 1, 4};
constexpr size_t kMostOffered = 55;
constexpr int kNationalSets = 12;

}  // namespace

// The index is the setting's value: 4 gives code 6, while -1 or 55 gives nullopt.
std::optional<WinCharset> HostSetWinCharset(int hostSet) {
  if (hostSet < 0 || static_cast<size_t>(hostSet) >= std::size(kHostSetCodes)) return std::nullopt;
  return CharsetCodeToWinCharset(static_cast<CharsetCode>(kHostSetCodes[hostSet]));
}

std::vector<int> OfferedHostSets(const SettingsRecord& record) {
  const WinCharset present = HostSetWinCharset(record.Number(SettingId::HostCharacterSet)).value_or(WinCharset::Ansi);
  const auto font = static_cast<WinCharset>(record.Number(SettingId::FontCharSet));
  std::vector<int> offered;
  bool western = false;
  // National sets can share a Windows character set, so a set already listed is skipped and keeps
  // its earlier place.
  const auto addAllOf = [&](WinCharset charset) {
    western = western || charset == WinCharset::Ansi;
    for (int set = 0; set < static_cast<int>(std::size(kHostSetCodes)); ++set) {
      if (HostSetWinCharset(set) == charset && std::ranges::find(offered, set) == offered.end()) offered.push_back(set);
    }
  };
  // The record's own character set goes first, so its host sets head the list.
  addAllOf(present);
  if (font != present) addAllOf(font);
  for (int national = 1; national <= kNationalSets; ++national)
    addAllOf(CharsetCodeToWinCharset(NationalSetCode(national)));
  // Without an Ansi pass, these three are still offered, at the end.
  if (!western) {
    for (const int set : kWesternSets)
      if (std::ranges::find(offered, set) == offered.end()) offered.push_back(set);
  }
  if (offered.size() > kMostOffered) offered.resize(kMostOffered);
  return offered;
}

}  // namespace terminal
