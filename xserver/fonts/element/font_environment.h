// What every source of fonts takes from the running server: its resolution, its log and its spelling of paths.
#pragma once

#include <string>

#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/fonts/names/completion.h"

namespace xserver {

// The screen's resolution, as 75 or 100 dots per inch.
FontResolution ClientResolution();
XlfdContext CurrentXlfdContext();

template <class... Values>
void LogFontMessage(Message message, const Values&... values) {
  if (SettingOn(Setting::LogFonts)) LogInformationMessage(message, values...);
}

// Font paths are held with "/", and turned round for the file system.
std::string WithSlashes(std::string path);
std::string WithBackslashes(std::string path);

}  // namespace xserver
