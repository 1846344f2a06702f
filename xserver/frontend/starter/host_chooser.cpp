/*
 * Lists the hosts that answered an XDMCP query in a dialog and passes the user's choice back to
 * the XDMCP code. InstallHostChooser puts the refresh and close functions into the frontend hooks;
 * a refresh opens the window if needed and then appends the hosts not yet listed. Choose and
 * Cancel only record the outcome and post WM_CLOSE, whose handler either starts the session or
 * stops XDMCP and then destroys the window. All state sits in one record shared by the whole file,
 * so there is one chooser at a time.
 */
#include "xserver/frontend/starter/host_chooser.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "base/text.h"
#include "base/win/window.h"
#include "xserver/companions/ztctrl/credentials.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/address.h"
#include "xserver/core/xdmcp/xdmcp.h"
#include "xserver/frontend/about/help.h"
#include "xserver/frontend/platform/language_dialog.h"
#include "xserver/frontend/program/local_window_manager.h"
#include "xserver/frontend/program/startup_timer.h"
#include "xserver/frontend/starter/client_starter_link.h"
#include "xserver/frontend/starter/host_chooser_ids.h"

namespace xserver {
namespace {

constexpr UINT kRefreshMessage = WM_USER + 1;
constexpr long kChooserClosed = 8;  // of the client starter's window notices
constexpr ULONG_PTR kChooserHelpContext = 1010;
// Name, address and status: two wide columns, then narrow ones.
constexpr std::array<int, 10> kTabStops{60, 60, 30, 30, 30, 30, 30, 30, 30, 30};

struct HostChooser {
  // Changes only while no chooser window exists, so AtStartup gives the same answer for as long as
  // a window is open.
  HWND window = nullptr;
  int templateId = IDD_HOST_CHOOSER;
  // The next host to list: those with lower numbers already have a line.
  size_t nextHost = 1;  // counted from 1, as the XDMCP code counts its hosts
  // Set by a click in the list or by finding the host chosen last time. From then on a refresh
  // keeps the selection instead of choosing one itself.
  bool selectionMade = false;
  // Tells the WM_CLOSE handler whether to pass on chosenHost or to stop XDMCP.
  bool hostChosen = false;
  size_t chosenHost = 0;
  SIZE initialSize{};
  // The window's size at the last layout, from which Resize works out how much it has grown.
  RECT lastRect{};
  // False until Initialise has recorded the sizes; size messages that arrive earlier must not
  // reach the layout.
  bool rectKept = false;
};

HostChooser chooser;

bool AtStartup() { return chooser.templateId == IDD_HOST_CHOOSER_AT_START; }

HWND List() { return GetDlgItem(chooser.window, IDC_HOST_CHOOSER_LIST); }

std::string LineText(HWND list, int line) {
  const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, line, 0);
  if (length < 0) return {};
  // One character more than the reported length, because LB_GETTEXT also writes a terminating
  // null; the resize below drops it again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(SendMessageA(list, LB_GETTEXT, line, reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// True when the host is the one chosen last time.
bool AddHostLine(HWND list, size_t index) {
  // Index starts at 1, so host 1 is element 0; passing 0 would run off the front of the list.
  const WillingHost& host = XdmcpWillingHosts()[index - 1];
  const std::string name = base::Trim(host.name).empty() ? FormatMessageString(Message::UnnamedXdmcpHost) : host.name;
  const std::string address = DottedAddress(host.address.InternetAddress());
  std::string line = name + " \t" + address;
  if (!base::Trim(host.status).empty()) line += " \t(" + host.status + ")";
  const LRESULT added = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  // The line carries its host number, so Choose need not work it out from the line's position or
  // text.
  if (added >= 0) SendMessageA(list, LB_SETITEMDATA, added, static_cast<LPARAM>(index));
  // The host offered at start is then known to the client starter's logins.
  if (AtStartup() && !base::Trim(host.name).empty()) ztctrl::RegisterCredentialHost(std::string(base::Trim(host.name)));
  const std::string last{base::Trim(StoredSetting(StringSetting::LastChosenHost))};
  // Compares the address, which is what Choose stores, so a host that has changed its name is
  // still recognised.
  return !last.empty() && last == address;
}

void AddNewHosts(HWND list, int* lastChosenLine) {
  const size_t count = XdmcpWillingHosts().size();
  // The position survives between calls: with 3 hosts listed and 5 known, only 4 and 5 are added.
  for (; chooser.nextHost <= count; ++chooser.nextHost) {
    const bool last = AddHostLine(list, chooser.nextHost);
    // The line just added is taken to be the last, so this counts on the list box appending its
    // strings.
    if (last && lastChosenLine) *lastChosenLine = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)) - 1;
  }
}

std::optional<RECT> StoredPlacement() {
  const RECT rect = ztctrl::GetWindowRectangle(StringSetting::HostChooserPlacement, RECT{});
  // An empty rectangle stands for no stored placement, and the window is then centred.
  if (IsRectEmpty(&rect)) return std::nullopt;
  return rect;
}

void StorePlacement(HWND window) {
  ztctrl::SetWindowRectangle(StringSetting::HostChooserPlacement, win::WindowRect(window));
}

void Place(HWND window) {
  const std::optional<RECT> stored = StoredPlacement();
  if (!stored) return win::CentreWindow(window);
  RECT rect = *stored;
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // A window kept from a larger screen comes back onto this one.
  OffsetRect(&rect, std::min(0L, work.right - rect.right), std::min(0L, work.bottom - rect.bottom));
  // Comes second so that the top left corner wins when the window is larger than the work area. On
  // a work area from 0 to 1024, a window from 0 to 1200 is first moved to -176 and then back to 0;
  // one from 1200 to 1600 ends at 624 to 1024.
  OffsetRect(&rect, std::max(0L, work.left - rect.left), std::max(0L, work.top - rect.top));
  SetWindowPos(window, nullptr, rect.left, rect.top, win::Width(rect), win::Height(rect), SWP_NOZORDER);
}

void Initialise(HWND window) {
  chooser.window = window;
  const HWND list = List();
  SendMessageA(list, LB_SETTABSTOPS, kTabStops.size(), reinterpret_cast<LPARAM>(kTabStops.data()));
  chooser.selectionMade = false;
  chooser.hostChosen = false;
  chooser.nextHost = 1;
  int lastChosenLine = -1;
  AddNewHosts(list, &lastChosenLine);
  chooser.selectionMade = lastChosenLine >= 0;
  // Without a remembered host the first line is selected, but selectionMade stays false, so a
  // later refresh may still move to the remembered one.
  SendMessageA(list, LB_SETCURSEL, std::max(lastChosenLine, 0), 0);
  SetFocus(list);
  // The template's own size is recorded before Place, because the resize that Place may cause lays
  // out the controls from lastRect and needs rectKept to be set.
  chooser.lastRect = win::WindowRect(window);
  chooser.initialSize = {win::Width(chooser.lastRect), win::Height(chooser.lastRect)};
  chooser.rectKept = true;
  Place(window);
}

void Refresh() {
  const HWND list = List();
  const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
  // Read before any line is added, so that the same entry can be found again afterwards.
  const std::string selectedText = chooser.selectionMade && selected >= 0 ? LineText(list, int(selected)) : "";
  int lastChosenLine = -1;
  // With a selection already made, the host chosen last time is not looked for and cannot take its
  // place.
  AddNewHosts(list, chooser.selectionMade ? nullptr : &lastChosenLine);
  if (!chooser.selectionMade && lastChosenLine >= 0) {
    chooser.selectionMade = true;
    SendMessageA(list, LB_SETCURSEL, lastChosenLine, 0);
  } else if (chooser.selectionMade) {
    // The -1 makes the search cover the whole list from its first line.
    const LRESULT line = SendMessageA(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(selectedText.c_str()));
    if (line >= 0 && line != selected) SendMessageA(list, LB_SETCURSEL, line, 0);
  } else {
    SendMessageA(list, LB_SETCURSEL, 0, 0);
  }
}

void MoveBy(HWND control, int dx, int dy) {
  RECT rect = win::WindowRect(control);
  // SetWindowPos takes a child's position in its parent's client coordinates, so the screen
  // rectangle is converted first, as two points.
  MapWindowPoints(nullptr, chooser.window, reinterpret_cast<POINT*>(&rect), 2);
  SetWindowPos(control, nullptr, rect.left + dx, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  InvalidateRect(control, nullptr, TRUE);
}

// Gives all the growth to the list, moves the buttons down by the added height and centres them
// across. If the client area is now 400 wide and Cancel is 80 wide with its left edge at 140, it
// belongs at 160, so all three buttons move 20 to the right.
void Resize() {
  const RECT now = win::WindowRect(chooser.window);
  const int dx = win::Width(now) - win::Width(chooser.lastRect);
  const int dy = win::Height(now) - win::Height(chooser.lastRect);
  const HWND list = List();
  RECT listRect = win::WindowRect(list);
  SetWindowPos(list, nullptr, 0, 0, win::Width(listRect) + dx, win::Height(listRect) + dy, SWP_NOMOVE | SWP_NOZORDER);
  InvalidateRect(list, nullptr, TRUE);
  // Cancel stays in the middle, and the other two keep their distance from it.
  const HWND cancel = GetDlgItem(chooser.window, IDCANCEL);
  RECT cancelRect = win::WindowRect(cancel);
  MapWindowPoints(nullptr, chooser.window, reinterpret_cast<POINT*>(&cancelRect), 2);
  const int across = (win::Width(win::ClientRect(chooser.window)) - win::Width(cancelRect)) / 2 - cancelRect.left;
  for (const int id : {IDCANCEL, IDOK, IDC_HOST_CHOOSER_HELP}) MoveBy(GetDlgItem(chooser.window, id), across, dy);
  // Only on the start-up form while its timer runs; this control moves sideways but keeps its
  // height.
  if (IsStartupTimerPending()) MoveBy(GetDlgItem(chooser.window, IDC_HOST_CHOOSER_WAITING), across, 0);
  // The next resize measures from here; otherwise the same growth would be applied twice.
  chooser.lastRect = now;
}

void Choose() {
  const HWND list = List();
  const LRESULT line = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (line < 0) return;
  chooser.chosenHost = static_cast<size_t>(SendMessageA(list, LB_GETITEMDATA, line, 0));
  const std::vector<WillingHost>& hosts = XdmcpWillingHosts();
  // Also catches a failed LB_GETITEMDATA, whose -1 becomes a huge unsigned number. The chooser
  // then stays open.
  if (chooser.chosenHost < 1 || chooser.chosenHost > hosts.size()) return;
  chooser.hostChosen = true;
  StoreSetting(StringSetting::LastChosenHost, DottedAddress(hosts[chooser.chosenHost - 1].address.InternetAddress()));
  if (AtStartup()) StartupTimerExpired(/*noAnswer=*/false);
  ClientStarterUpdateWindow(kChooserClosed, 0);
  // Posted, not sent, so the window is destroyed only after this command has returned. hostChosen
  // must be set by then.
  PostMessageA(chooser.window, WM_CLOSE, 0, 0);
}

void Cancel() {
  XdmcpStop();
  ClientStarterUpdateWindow(kChooserClosed, 0);
  PostMessageA(chooser.window, WM_CLOSE, 0, 0);
  if (AtStartup()) StartupTimerExpired(/*noAnswer=*/true);
  // With no session coming, the local window manager is started if the settings ask for it and
  // none is active.
  if (SettingOn(Setting::StartWindowManager) && !desktopHooks.LocalWindowManagerActive()) StartLocalWindowManager();
}

void Command(WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case IDOK:
      return Choose();
    case IDCANCEL:
      return Cancel();
    case IDC_HOST_CHOOSER_HELP:
      ShowHelp(chooser.window, StoredSetting(StringSetting::HelpFile), HELP_CONTEXT, kChooserHelpContext);
      return;
    case IDC_HOST_CHOOSER_LIST:
      if (HIWORD(wParam) == LBN_DBLCLK) return Choose();
      // Windows sends this notice for the user's own selections, not for LB_SETCURSEL, so the
      // lines selected by this code do not count as a choice.
      if (HIWORD(wParam) == LBN_SELCHANGE) chooser.selectionMade = true;
      return;
  }
}

INT_PTR CALLBACK ChooserProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs for every message, but its result is returned only for those not handled below.
  const INT_PTR preset = ztctrl::PreProcessDialogMessage(window, message, wParam, lParam, ztctrl::DialogKind::Window);
  switch (message) {
    case WM_INITDIALOG:
      Initialise(window);
      return FALSE;  // the focus is set
    case kRefreshMessage:
      Refresh();
      return TRUE;
    case WM_SIZE:
      if (chooser.rectKept) Resize();
      return TRUE;
    case WM_GETMINMAXINFO:
      if (chooser.rectKept) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        // The user can enlarge the window but not shrink it below the template's size, where the
        // controls would run into each other.
        limits->ptMinTrackSize = {chooser.initialSize.cx, chooser.initialSize.cy};
      }
      return TRUE;
    case WM_COMMAND:
      Command(wParam);
      return TRUE;
    case WM_CLOSE:
      if (chooser.hostChosen)
        XdmcpChooseHost(chooser.chosenHost);
      else
        XdmcpStop();
      // The placement has to be read while the window still exists.
      StorePlacement(window);
      DestroyWindow(window);
      return TRUE;
    case WM_DESTROY:
      chooser.window = nullptr;
      // Keeps early size messages of the next window from being measured against this one's
      // rectangle.
      chooser.rectKept = false;
      return TRUE;
    default:
      return preset;
  }
}

}  // namespace

void ShowHostChooser() {
  HWND window = chooser.window;
  // The form is chosen only for a new window; an open one keeps the form it was created with.
  if (!IsWindow(window)) chooser.templateId = IsStartupTimerPending() ? IDD_HOST_CHOOSER_AT_START : IDD_HOST_CHOOSER;
  ShowLanguageDialog(nullptr, &window, &ChooserProcedure, chooser.templateId, 0, true);
  if (window) ShowWindow(window, SW_SHOW);
}

void RefreshHostChooser() {
  if (!IsWindow(chooser.window)) ShowHostChooser();
  // Checked again because opening the window may have failed.
  if (IsWindow(chooser.window)) SendMessageA(chooser.window, kRefreshMessage, 0, 0);
}

void CloseHostChooser() {
  // Sent, so the window is gone when this returns. Without a chosen host, XDMCP is stopped as
  // well.
  if (IsWindow(chooser.window)) SendMessageA(chooser.window, WM_CLOSE, 0, 0);
}

HWND HostChooserHandle() { return chooser.window; }

void InstallHostChooser() {
  frontendHooks.UpdateXdmcpChooser = &RefreshHostChooser;
  frontendHooks.CloseXdmcpChooser = &CloseHostChooser;
}

}  // namespace xserver
