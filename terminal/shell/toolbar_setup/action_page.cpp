#include "terminal/shell/toolbar_setup/action_page.h"

#include "terminal/input/model/key_action.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/toolbar_setup_ids.h"
#include "terminal/shell/services/messages.h"

namespace terminal {
namespace {

constexpr int kChooserControls[] = {IDC_CHOOSER_TEXT_KIND, IDC_CHOOSER_COMMANDS_KIND, IDC_CHOOSER_KIND_LIST,
                                    IDC_CHOOSER_FIELD, IDC_ACTION_FRAME};

}  // namespace

ButtonActionPage::ButtonActionPage(int number, ToolbarEdits& edits)
    : Page(number, IDD_BUTTON_ACTION_PAGE, IDS_ACTION_PAGE), edits_(edits) {}

void ButtonActionPage::OnStart() {
  chooser_.emplace(*this, true);
  RefreshButtonActionPage();
}

void ButtonActionPage::OnEnd() { chooser_.reset(); }

// The chooser shows the current button's action; without a button there is nothing to choose.
void ButtonActionPage::RefreshButtonActionPage() {
  const ToolbarButton* const button = edits_.CurrentButton();
  for (const int id : kChooserControls) Item(id).Enable(button != nullptr);
  Item(IDC_ACTION_BUTTON_NAME).SetText(button ? (button->text.empty() ? button->tooltip : button->text) : "");
  const auto action = button && !button->action.empty() ? ActionFromBinary(button->action) : std::nullopt;
  chooser_->ShowActionInChooser(action.value_or(KeyAction{}));
  touched_ = false;
  // The group box stays behind the controls it frames.
  SetWindowPos(Item(IDC_ACTION_FRAME), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// StoreButtonAction: only with a current button, and only what the chooser can read.
bool ButtonActionPage::OnStore() {
  ToolbarButton* const button = edits_.CurrentButton();
  if (!button || !chooser_ || !touched_) return true;
  const std::optional<KeyAction> action = chooser_->ReadActionChooser();
  if (!action) {
    Item(IDC_CHOOSER_FIELD).Focus();
    return false;
  }
  button->action = *action ? ActionToBinary(*action) : base::ByteVector{};
  return true;
}

void ButtonActionPage::OnCommand(int id, int code) {
  if (!chooser_ || !chooser_->OnCommand(id, code)) return;
  SetWindowPos(Item(IDC_ACTION_FRAME), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (code != EN_CHANGE && code != BN_CLICKED && code != CBN_SELCHANGE) return;
  touched_ = true;
  Sheet().MarkChanged();
}

}  // namespace terminal
