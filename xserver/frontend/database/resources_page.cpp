#include "xserver/frontend/database/resources_page.h"

#include <optional>
#include <string>

#include "base/win/controls.h"
#include "xserver/companions/settings_dialog/settings_dialog_messages.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/frontend/database/resource_loader.h"
#include "xserver/frontend/database/resource_viewer.h"
#include "xserver/frontend/program/local_window_manager.h"

namespace xserver {
namespace {

constexpr size_t kLongestViewed = 60000;
constexpr size_t kLongestFileName = 260;  // a path buffer of 261 characters

// The local window manager reads the resources when it starts.
void OfferWindowManagerRestart(HWND page) {
  if (desktopHooks.LocalWindowManagerActive() && AskYesNoMessage(page, Message::AskRestartWindowManager))
    StopLocalWindowManager();
}

}  // namespace

void SelectResourcesPage(HWND page) { FillResourceList(GetDlgItem(page, kResourceList)); }

LRESULT RunResourcesPageCommand(int id, HWND page) {
  const std::string file = win::Control{GetDlgItem(page, kResourceFileEdit)}.Text().substr(0, kLongestFileName);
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
        OpenResourceViewer(page);
      } else {
        ReportWarningMessage(page, Message::ResourcesTooLarge);
        SaveResourcesWithDialog(page, true);
      }
      return 1;
    }
    case kResourceRemoveButton:
      if (!LoadResourceDatabase(file.empty() ? std::string("xrdb.sav") : file, ResourceCommand::Remove)) return 1;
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
