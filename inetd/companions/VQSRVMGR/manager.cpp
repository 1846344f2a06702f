// VQSRVMGR: shows the daemon's servers, starts and stops them, and installs the daemon as a service.
#include <winsock2.h>

#include <commctrl.h>

#include <algorithm>
#include <bit>
#include <ctime>
#include <map>

#include "base/path.h"
#include "base/win/dialog.h"
#include "base/win/module.h"
#include "base/win/process.h"
#include "base/win/window.h"
#include "inetd/common/server_record.h"
#include "inetd/common/service_configuration.h"
#include "inetd/common/status_area.h"
#include "inetd/common/suite_registry.h"
#include "inetd/companions/VQSRVMGR/ids.h"

namespace inetd {
namespace {

constexpr char kSettingsKey[] = "Server Manager\\Window";
constexpr char kPositionValue[] = "Position";
constexpr char kSelectionValue[] = "Selected Server";
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 500;

using InterfaceFunction = void(HWND owner);
using FunctionName = char (ServerStatusEntry::*)[kNameSize];

constexpr std::pair<int, FunctionName> kLibraryButtons[] = {
    {IDC_CONFIGURE, &ServerStatusEntry::configureName},    {IDC_ACTIVITY_LOG, &ServerStatusEntry::activityLogName},
    {IDC_STATUS_VIEW, &ServerStatusEntry::statusViewName}, {IDC_SHOW_WINDOW, &ServerStatusEntry::showWindowName},
    {IDC_HIDE_WINDOW, &ServerStatusEntry::hideWindowName},
};

// What each button's failure means and what the user can do about it; a button not named here calls its library.
constexpr std::pair<int, UINT> kFailureTexts[] = {
    {IDC_START, IDS_REQUEST_FAILED},           {IDC_STOP, IDS_REQUEST_FAILED},
    {IDC_AUTOMATIC, IDS_REQUEST_FAILED},       {IDC_START_DAEMON, IDS_START_DAEMON_FAILED},
    {IDC_STOP_DAEMON, IDS_STOP_DAEMON_FAILED}, {IDC_INSTALL, IDS_INSTALL_FAILED},
    {IDC_REMOVE, IDS_REMOVE_FAILED},           {IDC_SERVICE_AUTOMATIC, IDS_START_TYPE_FAILED},
};

// A column's title, and its share of the width in percent.
constexpr std::pair<UINT, int> kColumns[] = {
    {IDS_COLUMN_SERVER, 37}, {IDS_COLUMN_STATUS, 15}, {IDS_COLUMN_STARTUP, 17}, {IDS_COLUMN_LAST_ACTIVE, 31}};

std::string Text(UINT id) { return win::LoadText(win::ThisModule(), id); }

std::string Field(std::span<const char> field) { return {field.begin(), std::ranges::find(field, '\0')}; }

std::string LocalTimeText(std::time_t time) {
  char text[32];
  return {text, time ? std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&time)) : 0};
}

std::string DaemonPath() { return base::JoinPath(win::ProgramFolder(), "VQINETD.exe"); }

// An installed service is first pointed at this folder, in case the suite has moved.
bool StartDaemon() {
  if (IsServiceInstalled()) return SetServicePath(DaemonPath()) && StartInstalledService();
  return win::StartProgram(DaemonPath(), kStartedByManager).has_value();
}

class Manager : public win::Dialog {
 public:
  Manager() : Dialog(win::ThisModule(), IDD_MANAGER) {}

 private:
  struct LoadedLibrary {
    win::Library module;
    std::string deleteWindowName;
  };

  void OnInit() override {
    SendMessageA(Hwnd(), WM_SETICON, ICON_BIG, win::ToParam(LoadIconA(Resources(), MAKEINTRESOURCEA(IDI_MANAGER))));
    const HWND list = Item(IDC_SERVERS);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    for (int index = 0; const auto& [title, share] : kColumns) {
      std::string text = Text(title);
      LVCOLUMNA column{.mask = LVCF_TEXT | LVCF_WIDTH,
                       .cx = win::Width(win::ClientRect(list)) * share / 100,
                       .pszText = text.data()};
      ListView_InsertColumn(list, index++, &column);
    }
    const auto frame = std::bit_cast<RECT>(ReadSuiteBlock(Root::User, kSettingsKey, kPositionValue, {}));
    if (!IsRectEmpty(&frame) && MonitorFromRect(&frame, MONITOR_DEFAULTTONULL))
      SetWindowPos(Hwnd(), nullptr, frame.left, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    Refresh();
    ShowServiceState();
    SetTimer(Hwnd(), kRefreshTimer, kRefreshMs, nullptr);
  }

  void OnCancel() override {
    if (!IsIconic(Hwnd()))
      WriteSuiteBlock(Root::User, kSettingsKey, kPositionValue, std::bit_cast<SuiteBlock>(win::WindowRect(Hwnd())));
    if (const auto* server = Selected())
      WriteSuiteText(Root::User, kSettingsKey, kSelectionValue, Field(server->displayName));
    for (const auto& [name, library] : libraries_)
      if (const auto close = win::FindExport<InterfaceFunction>(library.module, library.deleteWindowName.c_str()))
        close(Hwnd());
    Dialog::OnCancel();
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM lParam) override {
    if (message == WM_TIMER) Refresh();
    if (message == WM_NOTIFY && win::FromParam<NMHDR>(lParam)->code == LVN_ITEMCHANGED) EnableServerControls();
    return std::nullopt;
  }

  void OnCommand(int id, int) override {
    SetLastError(ERROR_SUCCESS);
    if (!Perform(id)) {
      const DWORD error = GetLastError();
      UINT text = IDS_LIBRARY_FAILED;
      for (const auto& [button, failure] : kFailureTexts)
        if (button == id) text = failure;
      std::string message = Text(text);
      if (error != ERROR_SUCCESS) message += "\n\n" + win::SystemErrorText(error);
      MessageBoxA(Hwnd(), message.c_str(), win::WindowText(Hwnd()).c_str(), MB_ICONERROR);
    }
    ShowServiceState();
  }

  bool Perform(int id) {
    switch (id) {
      case IDC_START:
        return StatusView{}.Post(kStartServerRequest, SelectedIndex());
      case IDC_STOP:
        return StatusView{}.Post(kStopServerRequest, SelectedIndex());
      case IDC_AUTOMATIC:
        return StatusView{}.Post(kStartTypeRequest, SelectedIndex(), Item(id).Checked());
      case IDC_START_DAEMON:
        return StartDaemon();
      case IDC_STOP_DAEMON:
        return StopInstalledService() || StatusView{}.Post(WM_CLOSE);
      case IDC_INSTALL:
        return InstallService(DaemonPath(), Item(IDC_SERVICE_AUTOMATIC).Checked());
      case IDC_REMOVE:
        return RemoveService(kServiceName);
      case IDC_SERVICE_AUTOMATIC:
        return !IsServiceInstalled() || SetServiceAutomatic(Item(id).Checked());
    }
    for (const auto& [button, name] : kLibraryButtons)
      if (button == id && Selected()) return CallLibrary(*Selected(), name);
    return true;
  }

  // A library stays loaded, since its windows may outlive the call.
  bool CallLibrary(const ServerStatusEntry& server, FunctionName name) {
    const std::string fileName = Field(server.libraryName);
    LoadedLibrary& library = libraries_[fileName];
    if (const auto path = FindServerLibrary(fileName); path && !library.module)
      library = {win::Library{LoadLibraryExA(path->c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)},
                 Field(server.deleteWindowName)};
    const auto function = win::FindExport<InterfaceFunction>(library.module, Field(server.*name).c_str());
    if (function) function(Hwnd());
    return function;
  }

  void Refresh() {
    const StatusView status;
    status.Post(kRefreshRequest);
    servers_.clear();
    for (size_t i = 0; status && i < status->serverCount && i < kMaxServers; ++i)
      servers_.push_back(status->servers[i]);
    ShowServers();
    EnableServerControls();
    Item(IDC_DAEMON_STATE).SetText(Text(status ? IDS_DAEMON_RUNNING : IDS_DAEMON_STOPPED));
    Item(IDC_START_DAEMON).Enable(!status);
    Item(IDC_STOP_DAEMON).Enable(static_cast<bool>(status));
  }

  void ShowServers() {
    const HWND list = Item(IDC_SERVERS);
    const int count = static_cast<int>(servers_.size());
    while (ListView_GetItemCount(list) > count) ListView_DeleteItem(list, count);
    for (int row = 0; row < count; ++row) {
      const ServerStatusEntry& server = servers_[row];
      std::string cells[] = {Field(server.displayName), Text(server.stopped ? IDS_STOPPED : IDS_RUNNING),
                             Text(server.automatic ? IDS_AUTOMATIC : IDS_MANUAL), LocalTimeText(server.lastStart)};
      if (row == ListView_GetItemCount(list)) AddRow(row, cells[0]);
      for (int column = 0; column < std::ssize(cells); ++column)
        ListView_SetItemText(list, row, column, cells[column].data());
    }
  }

  void AddRow(int row, const std::string& name) {
    const bool selected = row == 0 || name == ReadSuiteText(Root::User, kSettingsKey, kSelectionValue, "");
    const LVITEMA item{.mask = LVIF_STATE,
                       .iItem = row,
                       .state = selected ? LVIS_SELECTED | LVIS_FOCUSED : 0u,
                       .stateMask = LVIS_SELECTED | LVIS_FOCUSED};
    ListView_InsertItem(Item(IDC_SERVERS), &item);
  }

  void EnableServerControls() {
    const ServerStatusEntry* server = Selected();
    Item(IDC_START).Enable(server && server->stopped);
    Item(IDC_STOP).Enable(server && !server->stopped);
    Item(IDC_AUTOMATIC).Enable(server);
    Item(IDC_AUTOMATIC).SetChecked(server && server->automatic);
    for (const auto& [button, name] : kLibraryButtons) Item(button).Enable(server && (server->*name)[0] != '\0');
  }

  void ShowServiceState() {
    const bool installed = IsServiceInstalled();
    Item(IDC_INSTALL).Enable(!installed);
    Item(IDC_REMOVE).Enable(installed);
    if (installed) Item(IDC_SERVICE_AUTOMATIC).SetChecked(IsServiceAutomatic());
  }

  size_t SelectedIndex() const { return ListView_GetNextItem(Item(IDC_SERVERS), -1, LVNI_SELECTED); }
  const ServerStatusEntry* Selected() const {
    return SelectedIndex() < servers_.size() ? &servers_[SelectedIndex()] : nullptr;
  }

  std::vector<ServerStatusEntry> servers_;
  std::map<std::string, LoadedLibrary> libraries_;
};

}  // namespace
}  // namespace inetd

int WINAPI WinMain(HINSTANCE, HINSTANCE, char*, int) { return inetd::Manager{}.RunModal(nullptr) < 0; }
