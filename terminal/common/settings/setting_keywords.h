// The keywords by which the command language's SET statement and VALUE function name settings.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "terminal/common/flags.h"
#include "terminal/common/settings/setting_id.h"

namespace terminal {

enum class KeywordFlag : unsigned {
  Preferred = 0x01,  // among the synonyms of one setting
  Listed = 0x02,
  Readable = 0x04,
  Settable = 0x08,
  Ignored = 0x10,          // obsolete: accepted, but does nothing
  ConnectionNames = 0x20,  // the communications library names the values
  ConnectionHeld = 0x40,   // SET stores straight into the connection
};
TERMINAL_FLAGS(KeywordFlags, KeywordFlag);

struct SettingKeyword {
  std::string_view keyword;
  SettingId id;
  KeywordFlags flags;
};

// Decodes the stored keyword table; a table that is cut short leaves no keywords.
bool LoadSettingKeywords(base::ByteSpan stored);
std::span<const SettingKeyword> SettingKeywords();
const SettingKeyword* FindSettingKeyword(std::string_view keyword);
// What messages call a setting: its preferred keyword, else its last one, else its internal name, else its number.
std::string GetSettingKeyword(SettingId id);

}  // namespace terminal
