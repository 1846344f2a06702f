#include "terminal/settings/toolbar_setup/action_page.h"

#include <utility>

#include "base/scope_guard.h"
#include "terminal/common/app_state.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/text.h"
#include "terminal/input/command_texts.h"
#include "terminal/input/model/key_action.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/toolbar_setup_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/settings/toolbar_setup/toolbar_filters.h"

namespace terminal {
namespace {

constexpr int kChooserControls[] = {IDC_CHOOSER_TEXT_KIND,   IDC_CHOOSER_COMMANDS_KIND,
                                    IDC_CHOOSER_SCRIPT_KIND, IDC_CHOOSER_KIND_LIST,
                                    IDC_CHOOSER_SCRIPT_LIST, IDC_CHOOSER_FIELD,
                                    IDC_CHOOSER_SECOND,      IDC_CHOOSER_SECOND_LABEL,
                                    IDC_CHOOSER_BROWSE,      IDC_CHOOSER_LITERAL,
                                    IDC_ACTION_FRAME,        IDC_ACTION_CATEGORY,
                                    IDC_ACTION_COMMANDS,     IDC_ACTION_ADD};
constexpr size_t kFilterTextLength = 100;

}  // namespace

ButtonActionPage::ButtonActionPage(int number, ToolbarEdits& edits)
    : Page(number, IDD_BUTTON_ACTION_PAGE, IDS_ACTION_PAGE), edits_(edits) {
  contextHelpTable = IDD_BUTTON_ACTION_PAGE;
}

void ButtonActionPage::SheetActivated(bool active) const {
  if (!active || !Hwnd() || !App().mode.Has(AppMode::Embedded)) return;
  if (const auto container = static_cast<HWND>(Automation().DocContainerTopWindow()))
    SetWindowPos(container, MainWindow(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void ButtonActionPage::OnStart() {
  const base::ScopedValue showing{showing_, true};
  // Where the older system's 3-D controls library is loaded, the page's controls take its look, once a page.
  const usek::DialogLookHook look = usek::OlderSystemLook();
  if (look && !chooser_) look(Hwnd(), usek::kLookAllControls);
  chooser_.emplace(*this, true);
  // The Windows 95 family shows the labels without their marks.
  if (App().mode.Has(AppMode::Windows95)) {
    for (int label = IDC_ACTION_FIRST_LABEL; label <= IDC_ACTION_LAST_LABEL; ++label) {
      if (const win::Control control = Item(label); control != nullptr)
        control.SetText(StripAmpersands(control.Text()));
    }
  }
  const win::ListControl categories = List(IDC_ACTION_CATEGORY);
  categories.Clear();
  std::vector<std::uint16_t> masks(QueryTableCount());
  QueryTableIds(masks);
  for (size_t index = 0; index < masks.size(); ++index) {
    char text[kFilterTextLength] = {};
    if (QueryTableText(index, text, sizeof text)) categories.Add(text, masks[index]);
  }
  categories.Select(categories.Count() - 1);
  ShowCommands();
  // The button's action is shown once the page has first been painted.
  RequestRefresh();
}

void ButtonActionPage::RequestRefresh() {
  refreshPending_ = !painted_;
  if (painted_) RefreshButtonActionPage();
}

// The commands of the chosen category, which Add puts at the end of the action.
void ButtonActionPage::ShowCommands() {
  const win::ListControl list = List(IDC_ACTION_COMMANDS);
  list.Clear();
  const auto mask = List(IDC_ACTION_CATEGORY).SelectedData();
  if (!mask) return;
  for (const CommandId id : CommandsInCategory(static_cast<CommandCategory>(*mask)))
    list.Add(GetCommandDisplayName(id), static_cast<LPARAM>(id));
  list.Select(0);
}

void ButtonActionPage::AddCommand() {
  const auto id = List(IDC_ACTION_COMMANDS).SelectedData();
  if (!id) return;
  if (!Item(IDC_CHOOSER_COMMANDS_KIND).Checked()) {
    Item(IDC_CHOOSER_TEXT_KIND).SetChecked(false);
    Item(IDC_CHOOSER_COMMANDS_KIND).SetChecked(true);
    chooser_->OnCommand(IDC_CHOOSER_COMMANDS_KIND, BN_CLICKED);
  }
  std::string text = Item(IDC_CHOOSER_FIELD).Text();
  if (!text.empty() && text.back() != ' ') text += ' ';
  Item(IDC_CHOOSER_FIELD).SetText(text + std::string(GetCommandName(static_cast<CommandId>(*id))));
  touched_ = true;
  Sheet().MarkChanged();
}

void ButtonActionPage::OnEnd() {
  chooser_.reset();
  painted_ = false;
  refreshPending_ = false;
}

// The chooser shows the current button's action; without a button there is nothing to choose.
void ButtonActionPage::RefreshButtonActionPage() {
  const ToolbarButton* const button = edits_.CurrentButton();
  for (const int id : kChooserControls) Item(id).Enable(button != nullptr);
  Item(IDC_ACTION_BUTTON_NAME).SetText(button ? (button->text.empty() ? button->tooltip : button->text) : "");
  const auto action = button && !button->action.empty() ? ActionFromBinary(button->action) : std::nullopt;
  {
    const base::ScopedValue showing{showing_, true};
    chooser_->ShowActionInChooser(action.value_or(KeyAction{}));
  }
  touched_ = false;
  // The group box stays behind the controls it frames.
  SetWindowPos(Item(IDC_ACTION_FRAME), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// StoreButtonAction: only with a current button, and only what the chooser can read.
bool ButtonActionPage::OnStore() {
  ToolbarButton* const button = edits_.CurrentButton();
  if (!button || !chooser_ || !(touched_ || chooser_->ChooserTextChanged())) return true;
  const std::optional<KeyAction> action = chooser_->ReadActionChooser();
  if (!action) {
    Item(IDC_CHOOSER_FIELD).Focus();
    return false;
  }
  button->action = *action ? ActionToBinary(*action) : base::ByteVector{};
  return true;
}

std::optional<LRESULT> ButtonActionPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The page paints as usual; its first painting runs a refresh that was waiting for it.
  if (message == WM_PAINT && !painted_ && chooser_ && GetUpdateRect(Hwnd(), nullptr, FALSE)) {
    painted_ = true;
    if (std::exchange(refreshPending_, false)) RefreshButtonActionPage();
  }
  if (const auto handled = chooser_ ? chooser_->OnMessage(message, wParam, lParam) : std::nullopt) return handled;
  return Page::OnMessage(message, wParam, lParam);
}

void ButtonActionPage::OnCommand(int id, int code) {
  if (id == IDC_ACTION_CATEGORY && code == CBN_SELCHANGE) return ShowCommands();
  if ((id == IDC_ACTION_ADD && code == BN_CLICKED) || (id == IDC_ACTION_COMMANDS && code == LBN_DBLCLK))
    return AddCommand();
  if (!chooser_ || !chooser_->OnCommand(id, code)) return;
  SetWindowPos(Item(IDC_ACTION_FRAME), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (showing_ || (code != EN_CHANGE && code != BN_CLICKED && code != CBN_SELCHANGE)) return;
  touched_ = true;
  Sheet().MarkChanged();
}

}  // namespace terminal
