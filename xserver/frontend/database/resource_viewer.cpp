#include "xserver/frontend/database/resource_viewer.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/text.h"
#include "base/win/controls.h"
#include "base/win/window.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/settings/settings.h"
#include "xserver/frontend/about/help.h"
#include "xserver/frontend/database/resource_loader.h"
#include "xserver/frontend/database/resource_viewer_ids.h"
#include "xserver/frontend/dialogs/file_dialog.h"
#include "xserver/frontend/program/text_editor.h"

namespace xserver {
namespace {

constexpr size_t kTabWidth = 8;
constexpr size_t kExpansionAllowance = 80;
constexpr DWORD kViewerHelpContext = 1124;
constexpr char kSaveFile[] = "xrdb.sav";
constexpr int kButtons[] = {IDC_RESOURCE_VIEWER_HELP, IDC_RESOURCE_VIEWER_CLOSE, IDC_RESOURCE_VIEWER_SAVE};

struct Viewer {
  HWND window = nullptr;
  SIZE smallest{};  // the size the template gave it
  RECT last{};      // laid out for this rectangle
};

Viewer viewer;

// Each tab goes to the next multiple of 8, counted in the line as read.
std::string ExpandTabs(std::string_view line) {
  std::string expanded;
  for (size_t index = 0; index < line.size(); ++index) {
    if (line[index] == '\t')
      expanded.append(kTabWidth - index % kTabWidth, ' ');
    else
      expanded += line[index];
  }
  return expanded.substr(0, line.size() + kExpansionAllowance);
}

// In screen coordinates; none while no rectangle is kept.
std::optional<RECT> StoredPlace() {
  const RECT place = ztctrl::GetWindowRectangle(StringSetting::ResourceViewerPlacement, RECT{});
  if (place.right <= place.left || place.bottom <= place.top) return std::nullopt;
  return place;
}

void StorePlace(HWND dialog) {
  RECT place = win::WindowRect(dialog);
  if (IsIconic(dialog)) {
    WINDOWPLACEMENT placement{.length = sizeof placement};
    if (!GetWindowPlacement(dialog, &placement)) return;
    place = placement.rcNormalPosition;
  }
  ztctrl::SetWindowRectangle(StringSetting::ResourceViewerPlacement, place);
}

// Inside the work area, no larger than it.
RECT KeptOnScreen(RECT place) {
  MONITORINFO monitor{.cbSize = sizeof monitor};
  GetMonitorInfoA(MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT work = monitor.rcWork;
  const LONG width = std::min(win::Width(place), win::Width(work));
  const LONG height = std::min(win::Height(place), win::Height(work));
  const LONG left = std::clamp(place.left, work.left, work.right - width);
  const LONG top = std::clamp(place.top, work.top, work.bottom - height);
  return {left, top, left + width, top + height};
}

// The list takes what the window gained; the buttons keep their places below it.
void LayOut(HWND dialog) {
  const RECT now = win::WindowRect(dialog);
  const int dx = win::Width(now) - win::Width(viewer.last);
  const int dy = win::Height(now) - win::Height(viewer.last);
  viewer.last = now;
  if (dx == 0 && dy == 0) return;
  const auto placeOf = [&](int id) {
    RECT place = win::WindowRect(GetDlgItem(dialog, id));
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    return place;
  };
  const RECT list = placeOf(IDC_RESOURCE_VIEWER_LIST);
  SetWindowPos(GetDlgItem(dialog, IDC_RESOURCE_VIEWER_LIST), nullptr, 0, 0, win::Width(list) + dx,
               win::Height(list) + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (const int id : kButtons) {
    const RECT button = placeOf(id);
    SetWindowPos(GetDlgItem(dialog, id), nullptr, button.left + dx / 2, button.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(dialog, nullptr, TRUE);
}

void InitViewer(HWND dialog) {
  viewer.window = dialog;
  const HWND list = GetDlgItem(dialog, IDC_RESOURCE_VIEWER_LIST);
  FillResourceList(list);
  SetFocus(list);
  viewer.last = win::WindowRect(dialog);
  viewer.smallest = {win::Width(viewer.last), win::Height(viewer.last)};
  if (const std::optional<RECT> stored = StoredPlace()) {
    const RECT place = KeptOnScreen(*stored);
    SetWindowPos(dialog, nullptr, place.left, place.top, win::Width(place), win::Height(place),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  } else {
    win::CentreWindowOver(dialog, nullptr);  // on the screen, not over the page
  }
}

INT_PTR CALLBACK ViewerProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR filtered = ztctrl::PreProcessDialogMessage(dialog, message, wParam, lParam, ztctrl::DialogKind::Viewer);
  switch (message) {
    case WM_INITDIALOG:
      InitViewer(dialog);
      return FALSE;  // the focus is set
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED && viewer.window == dialog && !IsRectEmpty(&viewer.last)) LayOut(dialog);
      return TRUE;
    case WM_GETMINMAXINFO:
      if (viewer.smallest.cx > 0)
        win::FromParam<MINMAXINFO>(lParam)->ptMinTrackSize = {viewer.smallest.cx, viewer.smallest.cy};
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_RESOURCE_VIEWER_CLOSE:
        case IDCANCEL:
          PostMessageA(dialog, WM_CLOSE, 0, 0);
          return TRUE;
        case IDC_RESOURCE_VIEWER_HELP:
          ShowHelp(dialog, StoredSetting(StringSetting::HelpFile), HELP_CONTEXT, kViewerHelpContext);
          return TRUE;
        case IDC_RESOURCE_VIEWER_SAVE:
          SaveResourcesWithDialog(dialog, false);
          return TRUE;
      }
      return filtered;
    case WM_CLOSE:
      StorePlace(dialog);
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      viewer = {};
      return TRUE;
    default:
      return filtered;
  }
}

}  // namespace

void FillResourceList(HWND list) {
  const win::ListControl lines{list};
  lines.Clear();
  int number = 0;
  const std::string resources = ResourceText().value_or("");
  std::string_view text = resources;
  // A backslash that ends the text, continuing a line into nothing, ends the scan.
  if (text.ends_with('\\')) text.remove_suffix(1);
  for (const std::string_view line : base::Split(text, '\n'))
    if (!line.empty()) lines.Add(ExpandTabs(line), ++number);
}

void OpenResourceViewer(HWND owner) {
  if (IsWindow(viewer.window)) {
    ShowWindow(viewer.window, SW_SHOW);
    SetWindowPos(viewer.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(viewer.window);
    return;
  }
  const HWND created = CreateDialogParamA(ztctrl::LanguageLibrary(), MAKEINTRESOURCEA(IDD_RESOURCE_VIEWER),
                                          IsWindow(owner) ? owner : nullptr, &ViewerProcedure, 0);
  if (created) ShowWindow(created, SW_SHOW);
}

void SaveResourcesWithDialog(HWND owner, bool thenEdit) {
  std::string path = StoredSetting(StringSetting::UserDirectory) + kSaveFile;
  if (!BrowseForFileName(owner, Message::SaveResourcesTitle, Message::SaveResourcesFilter, "sav", path)) return;
  if (LoadResourceDatabase(path, ResourceCommand::Save) && thenEdit) OpenTextFileInEditor(owner, path);
}

}  // namespace xserver
