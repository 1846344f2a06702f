#include "terminal/shell/frame/toolbars.h"

#include <algorithm>

#include "base/text.h"
#include "base/win/module.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/shell/frame/command_states.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/menus.h"
#include "terminal/shell/frame/status_line.h"

namespace terminal {
namespace {

// Never destroyed: the objects may not be released once COM has ended.
std::vector<Toolbar>& toolbars = *new std::vector<Toolbar>;

bool IsNamed(const ToolbarDescription& toolbar, UINT nameId) {
  return base::EqualsIgnoringCase(toolbar.name, LoadLangString(nameId));
}

void FollowStandardToolbar() {
  const Toolbar standard = TbFindItem(LoadLangString(IDS_STANDARD_TOOLBAR));
  if (!standard) return;
  const bool loading = App().state.HasAny(AppState::DocumentLoading | AppState::Starting);
  PutSettingValue(SettingId::ShowToolbar, GetToolbarPlacement(standard).visible, CurrentSettings(),
                  loading ? StoreFlag::Unmarked : StoreFlags{});
}

class Host final : public tbrk::ToolbarHost {
  void STDMETHODCALLTYPE RunButton(const tbrk::ButtonView& button) override {
    const auto action = ActionFromBinary({button.action.data, button.action.size});
    if (action) RunChosenAction(*action, button.tooltip);
  }

  void STDMETHODCALLTYPE DescribeButton(const char* description) override {
    ShowStatusHint(description && *description ? std::optional<std::string>(description) : std::nullopt);
  }

  void STDMETHODCALLTYPE LayoutChanged() override { ApplyWindowSizeSetting(); }

  void STDMETHODCALLTYPE PlacementChanged() override {
    SetSettingsModified(SettingsPart::Toolbars);
    FollowStandardToolbar();
  }

  void STDMETHODCALLTYPE ShowToolbarMenu(POINT screenPoint) override { terminal::ShowToolbarMenu(screenPoint); }
} host;

Toolbar CreateInstance() {
  Toolbar toolbar;
  CoCreateInstance(tbrk::kToolbarClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(tbrk::IToolbar), toolbar.PutVoid());
  return toolbar;
}

Toolbar CreateToolbarControl() {
  if (Toolbar toolbar = CreateInstance()) return toolbar;
  const win::Library library = win::LoadSuiteLibrary(tbrk::kLibraryName);
  if (const auto registerServer = win::FindExport<HRESULT STDAPICALLTYPE()>(library, "DllRegisterServer"))
    registerServer();
  Toolbar toolbar = CreateInstance();
  static bool reported = false;
  if (!toolbar && !std::exchange(reported, true)) ShowMessage(IDS_LIBRARY_MISSING, kError, {tbrk::kLibraryName});
  return toolbar;
}

template <class Condition>
void DestroyToolbarsIf(Condition condition) {
  for (const Toolbar& toolbar : std::vector(toolbars)) {
    if (!condition(GetToolbarPlacement(toolbar))) continue;
    std::erase_if(toolbars, [&](const Toolbar& held) { return held.Get() == toolbar.Get(); });
    toolbar->Detach();
  }
}

void RefreshButtons(const Toolbar& toolbar) {
  tbrk::ButtonView button{};
  for (UINT index = 0; toolbar->GetButton(index, &button); ++index) {
    const auto action = ActionFromBinary({button.action.data, button.action.size});
    if (!action || !action->IsSingleCommand()) continue;
    toolbar->PutButtonState(index, IsCommandOffered(action->Command()), IsCommandChecked(action->Command()));
  }
}

}  // namespace

const std::vector<Toolbar>& Toolbars() { return toolbars; }

Toolbar TbFindItem(std::string_view name) {
  for (const Toolbar& toolbar : toolbars) {
    if (base::EqualsIgnoringCase(GetToolbarPlacement(toolbar).name, name)) return toolbar;
  }
  return {};
}

Toolbar FindOrCreateToolbar(std::string_view name) {
  ToolbarDescription description;
  base::CopyText(description.name, name);
  if (Toolbar found = TbFindItem(description.name)) return found;
  Toolbar toolbar = CreateToolbarControl();
  if (!toolbar) return {};
  toolbar->PutDescription(description);
  toolbar->PutFlatLook(IsSettingOn(SettingId::ToolbarFlatLook));
  toolbar->Attach(MainWindow(), &host);
  toolbars.push_back(toolbar);
  return toolbar;
}

void DestroyToolbar(std::string_view name) {
  DestroyToolbarsIf([&](const ToolbarDescription& toolbar) { return base::EqualsIgnoringCase(toolbar.name, name); });
}

void TbDestroyExtra() {
  DestroyToolbarsIf([](const ToolbarDescription& toolbar) {
    return !IsNamed(toolbar, IDS_STANDARD_TOOLBAR) && !IsNamed(toolbar, IDS_RECORDER_TOOLBAR);
  });
}

void DestroyAllToolbars() {
  DestroyToolbarsIf([](const ToolbarDescription&) { return true; });
}

ToolbarDescription GetToolbarPlacement(const Toolbar& toolbar) {
  ToolbarDescription description;
  toolbar->GetDescription(&description);
  return description;
}

ToolbarData DataOf(const Toolbar& toolbar) {
  ToolbarData data{GetToolbarPlacement(toolbar), {}};
  tbrk::ButtonView button{};
  for (UINT index = 0; toolbar->GetButton(index, &button); ++index) data.buttons.push_back(button.Copy());
  return data;
}

void PutToolbar(const ToolbarData& data) {
  ToolbarDescription description = data.description;
  if (description.flags & ToolbarDescription::kTroubleshooting)
    base::CopyText(description.name, LoadLangString(IDS_TROUBLESHOOTING_TOOLBAR));
  if (description.flags & ToolbarDescription::kRelativeToTerminal) {
    const POINT origin = TerminalOriginInFrame();
    description.x += origin.x;
    description.y += origin.y;
  }
  description.flags &= ~(ToolbarDescription::kTroubleshooting | ToolbarDescription::kRelativeToTerminal);
  const Toolbar toolbar = FindOrCreateToolbar(description.name);
  if (!toolbar) return;
  std::vector<tbrk::ButtonView> buttons(data.buttons.size());
  std::ranges::transform(data.buttons, buttons.begin(), tbrk::ButtonView::Of);
  toolbar->PutButtons(buttons.data(), static_cast<UINT>(buttons.size()));
  toolbar->PutDescription(description);
  RefreshButtons(toolbar);
  FollowStandardToolbar();
}

void TbPutVisible(std::string_view name, bool visible) {
  const Toolbar toolbar = TbFindItem(name);
  if (!toolbar) return;
  ToolbarDescription description = GetToolbarPlacement(toolbar);
  if (std::exchange(description.visible, visible) != visible) toolbar->PutDescription(description);
}

std::vector<ToolbarDescription> ListedToolbars() {
  std::vector<ToolbarDescription> listed;
  for (const Toolbar& toolbar : toolbars) {
    const ToolbarDescription description = GetToolbarPlacement(toolbar);
    if (!IsNamed(description, IDS_RECORDER_TOOLBAR) && !IsNamed(description, IDS_TROUBLESHOOTING_TOOLBAR))
      listed.push_back(description);
  }
  return listed;
}

void RemoveToolbarByIndex(size_t index) {
  const std::vector<ToolbarDescription> listed = ListedToolbars();
  if (index >= listed.size()) return Shell().TerminalBeep();
  DestroyToolbar(listed[index].name);
  SetSettingsModified(SettingsPart::Toolbars);
  // Its strip of the frame goes back to the terminal.
  ApplyWindowSizeSetting();
}

void RefreshToolbarButtons() {
  // An automation call refuses every command, but only for a moment.
  if (!App().state.Has(AppState::AutomationCall)) std::ranges::for_each(toolbars, RefreshButtons);
}

void ApplyToolbarFlatLook() {
  for (const Toolbar& toolbar : toolbars) toolbar->PutFlatLook(IsSettingOn(SettingId::ToolbarFlatLook));
}

void TakeToolbarRoom(RECT& room, bool place) {
  for (const Toolbar& toolbar : toolbars) toolbar->TakeRoom(&room, place);
}

void ShowFloatingToolbars(bool shown) {
  for (const Toolbar& toolbar : toolbars) {
    if (GetToolbarPlacement(toolbar).dock == DockSide::Floating)
      ShowWindow(toolbar->Window(), shown ? SW_SHOWNOACTIVATE : SW_HIDE);
  }
}

}  // namespace terminal
