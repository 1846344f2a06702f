// What every source of fonts takes from the running server: its resolution, its log and its spelling of paths.
#pragma once

#include <string>
#include <vector>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/fonts/names/completion.h"

namespace xserver {

// Names the client that the font layer works for, while it works.
class FontWorkFor {
 public:
  explicit FontWorkFor(const ClientRec& client);
  ~FontWorkFor();
  FontWorkFor(const FontWorkFor&) = delete;
  FontWorkFor& operator=(const FontWorkFor&) = delete;

 private:
  const ClientRec* previous_;
};

// Those that the client the font layer works for asks for, when it has a way to say; else the screen's, as 75 or 100
// dots per inch.
std::vector<FontResolution> ClientResolutions();
// Completes names at the first of the client's resolutions.
XlfdContext CurrentXlfdContext();

template <class... Values>
void LogFontMessage(Message message, const Values&... values) {
  if (SettingOn(Setting::LogFonts)) LogInformationMessage(message, values...);
}

// Font paths are held with "/", and turned round for the file system.
std::string WithSlashes(std::string path);
std::string WithBackslashes(std::string path);

}  // namespace xserver
