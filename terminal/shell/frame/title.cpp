#include "terminal/shell/frame/title.h"

#include "base/path.h"
#include "base/win/window.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/shell/model/title_template.h"

namespace terminal {
namespace {

std::string DocumentName() {
  const std::string& path = App().settingsFile;
  if (path.empty()) return LoadLangString(IDS_UNTITLED);
  const std::string_view name = base::FileNameOf(path);
  return std::string(ExplorerHidesExtensions() ? base::StripFileExtension(name) : name);
}

}  // namespace

std::string DefaultTitleTemplate() {
  return LoadLangString(App().mode.Has(AppMode::NewShell) ? IDS_NEW_SHELL_TITLE : IDS_OLD_SHELL_TITLE);
}

std::string ExpandTitleTemplate() {
  const vcom::Connection& connection = CurrentConnection();
  const std::string pattern = GetSettingString(SettingId::Caption);
  return ExpandTitle(pattern.empty() ? DefaultTitleTemplate() : pattern,
                     {.program = LoadLangString(IDS_PROGRAM_NAME),
                      .settingsFile = DocumentName(),
                      .settingsTitle = GetSettingString(SettingId::SettingsTitle),
                      .connection = connection.Description(),
                      .host = connection.Text(vcom::Property::Host),
                      .connectionType = connection.Text(vcom::Property::Type),
                      .status = LoadLangString(IsConnected() ? IDS_CONNECTED : IDS_NOT_CONNECTED),
                      .date = FormatDate(),
                      .version = kProgramVersion});
}

void UpdateWindowTitle() {
  if (!MainWindow()) return;
  const std::string title = ExpandTitleTemplate();
  if (title != win::WindowText(MainWindow())) SetWindowTextA(MainWindow(), title.c_str());
}

}  // namespace terminal
