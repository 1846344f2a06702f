#include "xserver/frontend/settings/font_page.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/scope_guard.h"
#include "xserver/core/cursors/cursors.h"
#include "xserver/core/records/cursor.h"
#include "xserver/core/records/font_ref.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/fonts/layer/default_font_servers.h"
#include "xserver/fonts/layer/font_path.h"
#include "xserver/fonts/layer/font_settings.h"
#include "xserver/fonts/layer/open_font.h"
#include "xserver/fonts/local/directory_files.h"

namespace xserver {
namespace {

constexpr int32_t kAskAboutFontServers = 0;  // the question switch's value that asks

std::string Text(const char (&field)[kFontRecordTextSize]) { return std::string(field, strnlen(field, sizeof field)); }

void PutText(char (&field)[kFontRecordTextSize], const std::string& text) {
  const size_t length = std::min(text.size(), sizeof field - 1);
  std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, sizeof field - length);
}

int32_t QuestionSwitch(const FontSettingsRecord& record) {
  return record.askAboutFontServers == 0 ? kNeverAskAboutFontServers : kAskAboutFontServers;
}

void TakeIntoWorkingCopies(const FontSettingsRecord& record) {
  ActiveSetting(StringSetting::FontBaseDirectory) = Text(record.baseDirectory);
  ActiveSetting(StringSetting::FontPath) = Text(record.fontPath);
  const std::string cacheFolder = Text(record.cacheFolder);
  StoreSetting(StringSetting::FontCacheDirectory, cacheFolder);
  ActiveSetting(StringSetting::FontCacheDirectory) = cacheFolder;
  ActiveSetting(Setting::CacheFonts) = record.cacheFonts;
  ActiveSetting(Setting::FontServerQuestion) = QuestionSwitch(record);
  ActiveSetting(Setting::ScaleFonts) = record.scaleFonts;
  ActiveSetting(Setting::LogFonts) = record.logFonts;
  ActiveSetting(Setting::TryDefaultFontServers) = record.tryDefaultFontServers;
  ActiveSetting(Setting::NativeWindowsFonts) = static_cast<int16_t>(record.nativeWindowsFonts);
  ActiveSetting(Setting::SubstituteDefaultFont) = record.substituteDefaultFont;
}

// False when the user wants to change the settings again; a no ends the server.
bool AskToChangeOrShutDown(Message question, std::string_view subject) {
  if (AskMessage(ReportKind::AskYesOther, nullptr, question, subject) == Answer::Yes) return false;
  ReportServerFatalError(Message::ShutdownByUser);
}

bool InstallNew(FontSettingsRecord& record, bool& folderDefaulted) {
  TakeIntoWorkingCopies(record);
  if (record.cacheFolder[0] == '\0') {
    EnsureFontCacheFolderSetting();
    PutText(record.cacheFolder, ActiveSetting(StringSetting::FontCacheDirectory));
    folderDefaulted = true;
  }
  fontDirectoryWarnings.reported = false;
  if (ParseFontPathSetting(Text(record.fontPath)) != Success) {
    if (!fontDirectoryWarnings.reported) ReportWarningMessage(nullptr, Message::FontPathRefused, Text(record.fontPath));
    return false;
  }
  if (TakeFontSettingsRequest(false)) return false;
  const std::string defaultFontName = ActiveSetting(StringSetting::DefaultFont);
  if (!defaultFont && SetDefaultFont(defaultFontName) != Success)
    return AskToChangeOrShutDown(Message::AskDefaultFontMissing, defaultFontName);
  if (!rootCursor) {
    rootCursor = CreateRootCursor(kCursorFontName, kRootCursorGlyph);
    if (!rootCursor) return AskToChangeOrShutDown(Message::AskCursorFontMissing, kCursorFontName);
  }
  return true;
}

// Quietly: the user has heard what was wrong with the new settings.
void PutBackOld(FontSettingsRecord& newSettings, const FontSettingsRecord& oldSettings, bool folderDefaulted) {
  TakeIntoWorkingCopies(oldSettings);
  if (folderDefaulted) StoreSetting(StringSetting::FontCacheDirectory, Text(oldSettings.cacheFolder));
  ActiveSetting(Setting::FontServerQuestion) = kNeverAskAboutFontServers;
  {
    const base::ScopedValue quiet{fontDirectoryWarnings.quiet, true};
    ParseFontPathSetting(Text(oldSettings.fontPath));
  }
  ActiveSetting(Setting::FontServerQuestion) = QuestionSwitch(oldSettings);
  newSettings = oldSettings;
}

}  // namespace

bool ApplyFontPageSettings(FontSettingsRecord& newSettings, FontSettingsRecord& oldSettings, bool force) {
  if (!force && FontPathAccepted()) return true;
  const bool acceptedBefore = FontPathAccepted();
  FreeFontPathNames();
  bool folderDefaulted = false;
  if (InstallNew(newSettings, folderDefaulted)) return true;
  PutBackOld(newSettings, oldSettings, folderDefaulted);
  SetFontPathAccepted(acceptedBefore);
  return false;
}

LRESULT FontPageQuery(int item, LPARAM data) {
  auto* request = reinterpret_cast<FontPageRequest*>(data);
  if (item == kQueryApplyFontPage && request && request->newSettings && request->oldSettings)
    request->result = ApplyFontPageSettings(*request->newSettings, *request->oldSettings, request->force != 0);
  return 1;
}

// The default font is opened at the next generation; the record does not carry it. The check at start-up asks
// again until the font opens, and reads the active copy: without this, a font mended on the page would never be tried.
bool ApplyFontSetting(int setting) {
  if (setting == static_cast<int>(StringSetting::DefaultFont)) {
    ActiveSetting(StringSetting::DefaultFont) = StoredSetting(StringSetting::DefaultFont);
    return true;
  }
  return false;
}

}  // namespace xserver
