#include "terminal/connect/connection/library_requests.h"

#include "base/path.h"
#include "base/text.h"
#include "base/win/window.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/companions/vcomNGx/connection.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/connection_dialogs.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"

namespace terminal {
namespace {

using vcom::Property;
using vcom::Request;
using vcom::SaveAnswer;

bool connectionDialogOpen = false;

bool RequireFullPath(const std::string& name) {
  if (filk::IsFullName(name)) return true;
  ShowMessage(IDS_FULL_PATH_NEEDED, kWarning, {name});
  return false;
}

void ProposeSettingsFileName(vcom::Connection& connection) {
  if (App().settingsFile.empty()) return;
  const std::string name = base::ToUpper(base::StemOf(App().settingsFile));
  connection.SetText(Property::SettingsFile, LocateProductFile(ProductFolder::Settings, name).value_or(name));
}

// An earlier stamp gives way to the new one, together with the line break that led to it.
void StampComments() {
  const std::string marker = LoadLangString(IDS_SAVED_FOR_CONNECTION);
  std::string comments = GetSettingString(SettingId::SettingsComments);
  const size_t stamp = comments.find(marker);
  if (stamp != std::string::npos) {
    comments.erase(stamp);
    if (comments.ends_with("\r\n")) comments.erase(comments.size() - 2);
  }
  if (!comments.empty()) comments += "\r\n";
  const SYSTEMTIME now = filk::Now();
  SetSettingText(SettingId::SettingsComments,
                 comments + marker + filk::DateText(now) + ' ' + filk::TimeText(now) + ' ');
}

SaveAnswer SaveSettingsFile(const vcom::Connection& connection) {
  std::string name = connection.Text(Property::SettingsFile);
  if (!RequireFullPath(name)) return SaveAnswer::BadName;
  if (base::ExtensionOf(name).empty())
    name += '.' + std::string{base::TrimLeft(LoadLangString(IDS_SETTINGS_EXTENSION), ".")};
  if (filk::Exists(name)) return SaveAnswer::Done;
  if (name.find('\\') == std::string::npos) {
    name = GetUserDirectory() + '\\' + name;
    if (filk::Exists(name)) return SaveAnswer::Done;
  }
  const Answer answer = ShowMessage(IDS_CREATE_SETTINGS_FILE, Question(Buttons::YesNoCancel), {name});
  if (answer != Answer::Yes) return answer == Answer::No ? SaveAnswer::Done : SaveAnswer::Cancelled;
  StampComments();
  if (GetSettingString(SettingId::SettingsTitle).empty()) {
    SetSettingText(SettingId::SettingsTitle, connection.Text(Property::Name));
  }
  return ConnectUp().SaveDocumentFile(DocumentKind::Session, name) ? SaveAnswer::Done : SaveAnswer::Cancelled;
}

bool LoadSettingsFile(const std::string& name) {
  const bool loading = App().state.HasAny(AppState::Starting | AppState::DocumentLoading);
  if (name.empty() || (loading && !connectionDialogOpen)) return true;
  const auto path = LocateProductFile(ProductFolder::Settings, name);
  return path && ConnectUp().LoadSessionDocument(*path);
}

LRESULT Serve(Request request, HWND owner, LPARAM argument) {
  const auto standIn = UseDialogOwner(owner);
  const auto connection = [&]() -> vcom::Connection& { return *win::FromParam<vcom::Connection>(argument); };
  switch (request) {
    case Request::AskSettingsFile:
      return AskSettingsFile(owner, *win::FromParam<vcom::SettingsFileRequest>(argument));
    case Request::SaveSettingsFile:
      return base::ToNumber(SaveSettingsFile(connection()));
    case Request::LoadSettingsFile:
      return LoadSettingsFile(win::FromParam<const char>(argument));
    case Request::IsScriptFileName:
      return RequireFullPath(connection().Text(Property::ConnectScript));
    case Request::DisplayConnectionStatus:
      Shell().SetStatusLineMode(StatusMode::Normal, win::FromParam<const char>(argument));
      break;
    case Request::GenerateSettingsFileName:
      ProposeSettingsFileName(connection());
      break;
    case Request::SetupConfirmed:
      SettleLinkedConnection(owner);
      break;
  }
  return true;
}

}  // namespace

std::optional<LRESULT> HandleConnectionRequest(UINT message, WPARAM wParam, LPARAM lParam) {
  for (int number = 0; number <= base::ToNumber(Request::SetupConfirmed); ++number) {
    if (message != vcom::RequestMessage(Request{number})) continue;
    // The argument is an address, which means nothing when it comes from another program.
    if (InSendMessage() || lParam == 0) return 0;
    return Serve(Request{number}, reinterpret_cast<HWND>(wParam), lParam);
  }
  return std::nullopt;
}

base::ScopedValue<bool> NoteConnectionDialogOpen() { return {connectionDialogOpen, true}; }

}  // namespace terminal
