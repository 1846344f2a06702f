// What the font page of the settings dialog hands the server to install, and what it gets back when the server could
// not use it. Shared with the settings dialog, which runs in the server's process.
#pragma once

#include <cstdint>

namespace xserver {

inline constexpr int kQueryApplyFontPage = 1;  // message 1151 on the font page, with a FontPageRequest
inline constexpr int kFontRecordTextSize = 261;

#pragma pack(push, 1)
struct FontSettingsRecord {
  char baseDirectory[kFontRecordTextSize];  // string setting 2051
  char fontPath[kFontRecordTextSize];       // 2053
  char cacheFolder[kFontRecordTextSize];    // 2054
  int32_t cacheFonts;                       // 1102
  int32_t askAboutFontServers;              // 0 sets the question switch (setting 1147) to "never ask"
  int32_t scaleFonts;                       // 1026
  int32_t logFonts;                         // 1070
  int32_t tryDefaultFontServers;            // 1184
  int32_t nativeWindowsFonts;               // 1071, low 16 bits
  int32_t substituteDefaultFont;            // 1062
};
#pragma pack(pop)
static_assert(sizeof(FontSettingsRecord) == 811);

struct FontPageRequest {
  FontSettingsRecord* newSettings;
  FontSettingsRecord* oldSettings;  // the server copies these over the new ones when it falls back to them
  int32_t force;                    // 0: only while the installed font path is not accepted
  int32_t result;                   // 1 when the new settings are in force
};

}  // namespace xserver
