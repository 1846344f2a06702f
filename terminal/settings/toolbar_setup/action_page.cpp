#include "terminal/settings/toolbar_setup/action_page.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "base/scope_guard.h"
#include "terminal/common/app_state.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/text.h"
#include "terminal/companions/usek6x/page_layout.h"
#include "terminal/input/hotspots/action_chooser.h"
#include "terminal/input/model/key_action.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/toolbar_setup_ids.h"
#include "terminal/services/app_windows.h"

namespace terminal {
namespace {

// Enabled while there is a current button, disabled while there is none.
constexpr int kButtonActionControls[] = {IDC_CHOOSER_TEXT_KIND, IDC_CHOOSER_SCRIPT_KIND, IDC_CHOOSER_COMMANDS_KIND,
                                         IDC_ACTION_CATEGORY,   IDC_CHOOSER_FIELD,       IDC_CHOOSER_LITERAL,
                                         IDC_ACTION_ADD};
constexpr int kChooserKinds[] = {IDC_CHOOSER_TEXT_KIND, IDC_CHOOSER_SCRIPT_KIND, IDC_CHOOSER_COMMANDS_KIND};
constexpr int kLabels[] = {IDC_ACTION_FIRST_LABEL, IDC_ACTION_BUTTON_LABEL, IDC_ACTION_LAST_LABEL};

// The page exists once at a time, as the chooser does.
struct ActionPageState {
  const CustomizationState* customization = nullptr;
  bool active = false;
  bool painted = false;
  bool refreshPending = false;
  bool showing = false;  // while the page shows an action, which changes nothing
  // The page's own layout and the empty one, which it shows while it goes.
  std::unique_ptr<usek::Layout> layouts[2];
  // Holds the chooser's fonts, which go with it.
  std::optional<ActionChooser> chooser;
};

ActionPageState& State() {
  static ActionPageState state;
  return state;
}

ToolbarButton* CurrentButton() { return State().customization ? State().customization->button : nullptr; }

// On the page itself, or in its layout.
HWND Control(HWND page, int id) {
  if (const HWND own = GetDlgItem(page, id)) return own;
  const auto& layout = State().layouts[0];
  return layout && layout->Hwnd() ? GetDlgItem(layout->Hwnd(), id) : nullptr;
}

// The group box stays behind the controls that it frames.
void FrameToBottom(HWND page) {
  SetWindowPos(Control(page, IDC_ACTION_FRAME), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void RefreshButtonActionPage(HWND page) {
  ActionPageState& state = State();
  if (!state.active) return;
  const ToolbarButton* const button = CurrentButton();
  for (const int id : kButtonActionControls) EnableWindow(Control(page, id), button != nullptr);
  if (button) {
    const base::ScopedValue showing{state.showing, true};
    const auto action = button->action.empty() ? std::nullopt : ActionFromBinary(button->action);
    state.chooser->ShowActionInChooser(action.value_or(KeyAction{}));
  }
  FrameToBottom(page);
}

LRESULT StartPage(HWND page) {
  ActionPageState& state = State();
  const base::ScopedValue showing{state.showing, true};
  // Where the older system's 3-D controls library is loaded, the layout's controls take its look.
  state.layouts[0] = usek::PrepareLayout(IDD_BUTTON_ACTION_LAYOUT, usek::OlderSystemLook());
  state.layouts[1] = usek::PrepareLayout(IDD_EMPTY_LAYOUT, nullptr);
  usek::SwitchLayout(page, nullptr, state.layouts[0].get());
  state.chooser.emplace(*state.layouts[0], true);
  state.chooser->SetActionChooserKind(ActionChooser::Kind::Text);
  // The Windows 95 family shows the labels without their marks.
  if (App().mode.Has(AppMode::Windows95)) {
    for (const int label : kLabels) {
      const win::Control control{Control(page, label)};
      if (control != nullptr) control.SetText(StripAmpersands(control.Text()));
    }
  }
  const auto checked = [&](int id) { return IsDlgButtonChecked(GetParent(Control(page, id)), id) == BST_CHECKED; };
  if (std::ranges::none_of(kChooserKinds, checked)) {
    const HWND first = Control(page, IDC_CHOOSER_TEXT_KIND);
    SendMessageA(first, WM_SETREDRAW, FALSE, 0);
    SendMessageA(first, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(first, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(first, nullptr, TRUE);
  }
  state.active = true;
  state.painted = false;
  state.refreshPending = true;
  return 1;
}

LRESULT EndPage(HWND page) {
  ActionPageState& state = State();
  if (state.chooser) state.chooser->SetActionChooserKind(ActionChooser::Kind::None);
  state.chooser.reset();
  usek::SwitchLayout(page, state.layouts[0].get(), state.layouts[1].get());
  state.active = false;
  return 0;
}

// StoreButtonAction: only with a current button, and only what the chooser can read.
void StoreButtonAction() {
  ToolbarButton* const button = CurrentButton();
  if (!button || !State().chooser) return;
  const std::optional<KeyAction> action = State().chooser->ReadActionChooser();
  if (!action) return;
  base::ByteVector stored = *action ? ActionToBinary(*action) : base::ByteVector{};
  // The stored form of an action that was only looked at stays as it was.
  const auto before = button->action.empty() ? std::nullopt : ActionFromBinary(button->action);
  if (before.value_or(KeyAction{}) != *action) button->action = std::move(stored);
}

LRESULT OnPaint(HWND page) {
  ActionPageState& state = State();
  if (usek::VisiblePage(page) != kActionPageNumber || !GetUpdateRect(page, nullptr, FALSE)) return 0;
  PAINTSTRUCT paint;
  BeginPaint(page, &paint);
  EndPaint(page, &paint);
  state.painted = true;
  if (std::exchange(state.refreshPending, false)) RefreshButtonActionPage(page);
  return 0;
}

LRESULT OnCommand(HWND page, WPARAM wParam) {
  ActionPageState& state = State();
  if (!state.chooser) return 0;
  const int code = HIWORD(wParam);
  const bool handled = state.chooser->OnCommand(LOWORD(wParam), code);
  FrameToBottom(page);
  const bool edit = code == EN_CHANGE || code == BN_CLICKED || code == CBN_SELCHANGE;
  if (handled && edit && !state.showing && state.customization)
    SendMessageA(state.customization->dialog, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  return handled;
}

// While the session is embedded in a container, the container's window stays right behind the main window.
LRESULT OnActivate(WPARAM wParam) {
  if (App().mode.Has(AppMode::Embedded) && LOWORD(wParam) != WA_INACTIVE) {
    if (const auto container = static_cast<HWND>(Automation().DocContainerTopWindow()))
      SetWindowPos(container, MainWindow(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return 1;
}

}  // namespace

LRESULT CALLBACK QueryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  ActionPageState& state = State();
  switch (message) {
    case kTakeCustomizationState:
      state.customization = reinterpret_cast<const CustomizationState*>(lParam);
      return 0;
    case usek::kPageStart:
      return StartPage(page);
    case usek::kPageStore:
    case usek::kPageEnd:
      return EndPage(page);
    case kCurrentButtonChanged:
      if (state.painted)
        RefreshButtonActionPage(page);
      else
        state.refreshPending = true;
      return 0;
    case kStoreButtonAction:
      StoreButtonAction();
      return 0;
    case WM_PAINT:
      return OnPaint(page);
    case WM_HELP:
    case WM_CONTEXTMENU:
      return state.chooser ? state.chooser->OnMessage(message, wParam, lParam).value_or(0) : 0;
    case WM_COMMAND:
      return OnCommand(page, wParam);
    case WM_ACTIVATE:
      return OnActivate(wParam);
    default:
      return 0;
  }
}

}  // namespace terminal
