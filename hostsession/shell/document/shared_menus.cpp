// The shell's menus in the container's menu bar, by the OLE menu groups, and the document as the active object of
// the container's frame.
#include "hostsession/shell/document/automation_document.h"

namespace hostsession::document {
namespace {

using shell::Setting;

// The core's names of the container's menus.
constexpr int kMenuNamesGroup = 11;
constexpr int kFileMenu = 0;
constexpr int kEditMenu = 1;
constexpr int kWindowMenu = 6;
constexpr int kHelpMenu = 7;
constexpr const char* kNestedHelpTitle = "&Vantorel Help";
constexpr int kMenuTextSize = 256;

// The OLE menu groups: File, Edit, Container, Object, Window, Help.
enum Group { kFileGroup, kEditGroup, kContainerGroup, kObjectGroup, kWindowGroup, kHelpGroup };

}  // namespace

bool AutomationDocument::SetActive(bool active) {
  const bool previous = activeObject_;
  if (previous == active || !frame_) return previous;
  auto* object = static_cast<IOleInPlaceActiveObject*>(this);
  if (active) {
    frame_->SetActiveObject(object, nullptr);
    if (uiWindow_) uiWindow_->SetActiveObject(object, nullptr);
  } else {
    if (uiWindow_) uiWindow_->SetActiveObject(nullptr, nullptr);
    frame_->SetActiveObject(nullptr, nullptr);
  }
  activeObject_ = active;
  return previous;
}

HRESULT AutomationDocument::MergeMenus() {
  if (!frame_) return E_UNEXPECTED;
  sharedMenu_ = CreateMenu();
  OLEMENUGROUPWIDTHS widths{};
  const HRESULT inserted = frame_->InsertMenus(sharedMenu_, &widths);
  if (FAILED(inserted)) {
    DestroyMenu(std::exchange(sharedMenu_, nullptr));
    return inserted;
  }
  const std::string fileName = core_.CoreString(kMenuNamesGroup, kFileMenu);
  const std::string editName = core_.CoreString(kMenuNamesGroup, kEditMenu);
  const std::string windowName = core_.CoreString(kMenuNamesGroup, kWindowMenu);
  const std::string helpName = core_.CoreString(kMenuNamesGroup, kHelpMenu);
  auto& w = widths.width;
  auto record = [&](HMENU popup, bool help) {
    if (placedCount_ >= kMostMenus) return;
    if (help) helpIndex_ = static_cast<int>(placedCount_);
    placedMenus_[placedCount_++] = popup;
  };
  if (HMENU bar = core_.MenuBar()) {
    const int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
      HMENU popup = GetSubMenu(bar, i);
      if (!popup) continue;
      char text[kMenuTextSize] = {};
      GetMenuStringA(bar, i, text, sizeof text, MF_BYPOSITION);
      if (fileName == text || windowName == text) continue;
      if (editName == text) {
        InsertMenuA(sharedMenu_, w[kFileGroup] + w[kEditGroup], MF_BYPOSITION | MF_POPUP,
                    reinterpret_cast<UINT_PTR>(popup), editName.c_str());
        ++w[kEditGroup];
        record(popup, false);
      } else if (helpName == text) {
        const LONG position = w[0] + w[1] + w[2] + w[3] + w[4];
        if (w[kHelpGroup] != 0) {
          containerHelp_ = GetSubMenu(sharedMenu_, position);
          if (containerHelp_) {
            AppendMenuA(containerHelp_, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), kNestedHelpTitle);
            w[kHelpGroup] = 0;
            ++w[kWindowGroup];
          }
        } else {
          InsertMenuA(sharedMenu_, position, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                      helpName.c_str());
          ++w[kHelpGroup];
        }
        record(popup, true);
      } else {
        InsertMenuA(sharedMenu_, w[0] + w[1] + w[2] + w[3], MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                    text);
        ++w[kObjectGroup];
        record(popup, false);
      }
    }
  }
  placedMenus_[placedCount_] = nullptr;
  menuDescriptor_ = OleCreateMenuDescriptor(sharedMenu_, &widths);
  return frame_->SetMenu(sharedMenu_, menuDescriptor_, identity_.mainWindow);
}

void AutomationDocument::UnmergeMenus() {
  if (!sharedMenu_) return;
  auto removeFrom = [](HMENU menu, HMENU popup) {
    for (int i = GetMenuItemCount(menu); i-- > 0;) {
      if (GetSubMenu(menu, i) == popup) {
        RemoveMenu(menu, i, MF_BYPOSITION);
        return;
      }
    }
  };
  if (containerHelp_ && helpIndex_ >= 0) removeFrom(containerHelp_, placedMenus_[helpIndex_]);
  containerHelp_ = nullptr;
  for (size_t i = 0; i < placedCount_; ++i) removeFrom(sharedMenu_, placedMenus_[i]);
  placedMenus_.fill(nullptr);
  placedCount_ = 0;
  helpIndex_ = -1;
  if (frame_) frame_->RemoveMenus(sharedMenu_);
  if (menuDescriptor_) OleDestroyMenuDescriptor(std::exchange(menuDescriptor_, nullptr));
  DestroyMenu(std::exchange(sharedMenu_, nullptr));
}

void AutomationDocument::ShowInPlace() {
  if (!siteWindow_) return;
  HWND window = identity_.mainWindow;
  if (GetParent(window) != siteWindow_) SetParent(window, siteWindow_);
  ShowWindow(window, SW_SHOWMAXIMIZED);
  if (shownInPlace_) {
    core_.SetNumber(static_cast<int>(Setting::ShowingInPlace), 0);
  } else {
    core_.SetNumber(static_cast<int>(Setting::WindowVisible), 1);
    ShowWindow(window, SW_SHOWMAXIMIZED);
  }
  SetFocus(window);
  shownInPlace_ = true;
}

}  // namespace hostsession::document
