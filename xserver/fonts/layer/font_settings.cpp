/*
 * Brings the font path, the default font and the root cursor into use, in that order, since the
 * fonts are looked up in the path. When a step fails the user is asked, and either goes to the
 * settings page and has the step tried again or ends the server. ApplyFontSettings therefore
 * returns only when all three are in place.
 */
#include "xserver/fonts/layer/font_settings.h"

#include "xserver/core/cursors/cursors.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/transport.h"
#include "xserver/fonts/layer/default_font_servers.h"
#include "xserver/fonts/layer/font_path.h"
#include "xserver/fonts/layer/open_font.h"

namespace xserver {
namespace {

void AskOrShutDown(Message question, std::string_view subject) {
  if (AskMessage(ReportKind::AskYesOther, nullptr, question, subject) == Answer::Yes) return;
  ReportServerFatalError(Message::ShutdownByUser);
}

bool LetUserChangePath() {
  // Set to false first, so that true afterwards means that a path was accepted while the page was
  // open. Closing the page without a change gives false.
  SetFontPathAccepted(false);
  OpenFontSettingsPage();
  return FontPathAccepted();
}

}  // namespace

void EnsureFontCacheFolderSetting() {
  if (!StoredSetting(StringSetting::FontCacheDirectory).empty()) return;
  ActiveSetting(StringSetting::FontCacheDirectory).clear();
  const std::string folder = GetFontCacheDirectory();
  StoreSetting(StringSetting::FontCacheDirectory, folder);
  ActiveSetting(StringSetting::FontCacheDirectory) = folder;
}

bool OpenDefaultFontOrAsk() {
  const std::string name = ActiveSetting(StringSetting::DefaultFont);
  if (SetDefaultFont(name) == Success) return true;
  AskOrShutDown(Message::AskDefaultFontMissing, name);
  return false;
}

bool MakeRootCursorOrAsk() {
  rootCursor = CreateRootCursor(kCursorFontName, kRootCursorGlyph);
  if (!rootCursor) AskOrShutDown(Message::AskCursorFontMissing, kCursorFontName);
  return rootCursor != nullptr;
}

void ApplyFontSettings() {
  EnsureFontCacheFolderSetting();
  FreeFontPathNames();
  // A path can be installed while a settings request is still pending, when a font server was left
  // out. The |= below keeps such a path good even if the user changes nothing.
  bool installed = ParseFontPathSetting(std::string(ActiveSetting(StringSetting::FontPath))) == Success;
  while (TakeFontSettingsRequest(false)) installed |= LetUserChangePath();
  while (!installed) {
    AskOrShutDown(Message::AskFontPathUnusable, ActiveSetting(StringSetting::FontPath));
    installed = LetUserChangePath();
  }
  while (!OpenDefaultFontOrAsk()) OpenFontSettingsPage();
  while (!MakeRootCursorOrAsk()) OpenFontSettingsPage();
}

}  // namespace xserver
