#include "xserver/frontend/database/resources_page.h"

#include <optional>

#include "base/bytes.h"
#include "base/text.h"
#include "base/win/controls.h"
#include "base/win/window.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/frontend/about/help.h"
#include "xserver/frontend/database/resource_loader.h"
#include "xserver/frontend/database/resource_viewer_ids.h"
#include "xserver/frontend/dialogs/file_dialog.h"
#include "xserver/frontend/program/local_window_manager.h"
#include "xserver/frontend/program/text_editor.h"

namespace xserver {
namespace {

constexpr size_t kLongestViewed = 60000;
constexpr size_t kTabWidth = 8;
constexpr size_t kExpansionAllowance = 80;
constexpr DWORD kViewerHelpContext = 1124;
constexpr char kSaveFile[] = "xrdb.sav";

HWND viewer = nullptr;

std::optional<std::string> ResourceText() {
  const WindowRec* root = RootWindow();
  const PropertyRec* property = root ? FindProperty(*root, XA_RESOURCE_MANAGER) : nullptr;
  if (!property) return std::nullopt;
  const std::string text{base::AsText(property->data)};
  return text.substr(0, text.find('\0'));
}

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

void Fill(HWND list) {
  const win::ListControl lines{list};
  lines.Clear();
  int number = 0;
  const std::string text = ResourceText().value_or("");
  for (const std::string_view line : base::Split(text, '\n'))
    if (!line.empty()) lines.Add(ExpandTabs(line), ++number);
}

void SaveWithDialog(HWND owner, bool thenEdit) {
  std::string path = StoredSetting(StringSetting::UserDirectory) + kSaveFile;
  if (!BrowseForFileName(owner, Message::SaveResourcesTitle, Message::SaveResourcesFilter, "sav", path)) return;
  if (LoadResourceDatabase(path, ResourceCommand::Save) && thenEdit) OpenTextFileInEditor(owner, path);
}

INT_PTR CALLBACK ViewerProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      viewer = dialog;
      Fill(GetDlgItem(dialog, IDC_RESOURCE_VIEWER_LIST));
      win::CentreWindow(dialog);
      ztctrl::RegisterModelessDialog(dialog);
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
          SaveWithDialog(dialog, false);
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      viewer = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}

void OpenViewer(HWND owner) {
  if (IsWindow(viewer)) {
    ShowWindow(viewer, SW_SHOW);
    SetForegroundWindow(viewer);
    return;
  }
  const HWND created = CreateDialogParamA(ztctrl::LanguageLibrary(), MAKEINTRESOURCEA(IDD_RESOURCE_VIEWER),
                                          IsWindow(owner) ? owner : nullptr, &ViewerProcedure, 0);
  if (created) ShowWindow(created, SW_SHOW);
}

// The local window manager reads the resources when it starts.
void OfferWindowManagerRestart(HWND page) {
  if (desktopHooks.LocalWindowManagerActive() && AskYesNoMessage(page, Message::AskRestartWindowManager))
    StopLocalWindowManager();
}

}  // namespace

void SelectResourcesPage(HWND page) { Fill(GetDlgItem(page, kResourceList)); }

LRESULT RunResourcesPageCommand(int id, HWND page) {
  const std::string file{base::Trim(win::Control{GetDlgItem(page, kResourceFileEdit)}.Text())};
  switch (id) {
    case kResourceLoadButton:
      if (ResourceText() && !AskYesNoMessage(page, Message::AskReplaceResources)) return 1;
      if (!LoadResourceDatabase(file, ResourceCommand::Load)) return 1;
      ReportNoticeMessage(page, Message::ResourcesLoaded);
      OfferWindowManagerRestart(page);
      break;
    case kResourceViewButton: {
      const std::optional<std::string> text = ResourceText();
      if (!text) {
        ReportWarningMessage(page, Message::NoResources);
      } else if (text->size() <= kLongestViewed) {
        OpenViewer(page);
      } else {
        ReportWarningMessage(page, Message::ResourcesTooLarge);
        SaveWithDialog(page, true);
      }
      return 1;
    }
    case kResourceRemoveButton:
      if (!LoadResourceDatabase(file.empty() ? std::string(kSaveFile) : file, ResourceCommand::Remove)) return 1;
      FreeClientResourceOptions();
      ReportNoticeMessage(page, Message::ResourcesRemoved);
      OfferWindowManagerRestart(page);
      break;
    default:
      return 1;
  }
  if (IsWindow(page)) SelectResourcesPage(page);
  return 1;
}

}  // namespace xserver
