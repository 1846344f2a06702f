#include "terminal/settings/toolbar_setup/buttons_page.h"

#include <algorithm>

#include "base/scope_guard.h"
#include "base/win/window.h"
#include "terminal/companions/tbrk6x/packed_bitmap.h"
#include "terminal/input/model/action_text.h"
#include "terminal/resources/toolbar_setup_ids.h"
#include "terminal/services/messages.h"
#include "terminal/shell/frame/default_toolbars.h"

namespace terminal {
namespace {

constexpr UINT kPictureRowHeight = 20;

struct TextField {
  int id;
  std::string ToolbarButton::*text;
  size_t longest;
};
constexpr TextField kTextFields[] = {
    {IDC_BUTTON_TEXT, &ToolbarButton::text, ToolbarButton::kLongestText},
    {IDC_BUTTON_TOOLTIP, &ToolbarButton::tooltip, ToolbarButton::kLongestTooltip},
    {IDC_BUTTON_DESCRIPTION, &ToolbarButton::description, ToolbarButton::kLongestDescription},
};

std::string ActionText(const ToolbarButton& button) {
  const auto action = button.action.empty() ? std::nullopt : ActionFromBinary(button.action);
  return action ? ActionToText(*action) : "";
}

std::string ListText(const ToolbarButton& button) {
  return !button.text.empty() ? button.text : !button.tooltip.empty() ? button.tooltip : ActionText(button);
}

// The colour of a picture's first pixel is its background, which is left out.
void DrawPicture(const DRAWITEMSTRUCT& item, base::ByteSpan bytes) {
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(item.itemState & ODS_SELECTED ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const auto picture = tbrk::DecodePackedBitmap(bytes);
  if (!picture) return;
  const int left = item.rcItem.left + (win::Width(item.rcItem) - picture->width) / 2;
  const int bottom = item.rcItem.top + (win::Height(item.rcItem) + picture->height) / 2 - 1;
  for (int index = 0; const std::uint32_t pixel : picture->pixels) {
    const POINT at{left + index % picture->width, bottom - index / picture->width};
    ++index;
    if (pixel != picture->pixels.front() && PtInRect(&item.rcItem, at))
      SetPixelV(item.hDC, at.x, at.y, RGB(GetBValue(pixel), GetGValue(pixel), GetRValue(pixel)));
  }
}

}  // namespace

ButtonsPage::ButtonsPage(int number, ToolbarEdits& edits)
    : Page(number, IDD_BUTTONS_PAGE, IDS_BUTTONS_PAGE), edits_(edits) {}

void ButtonsPage::OnStart() {
  for (const TextField& field : kTextFields) Item(field.id).LimitText(field.longest);
  for (const int row : {-1, 0})
    Item(IDC_BUTTON_PICTURE).Send(CB_SETITEMHEIGHT, static_cast<WPARAM>(row), kPictureRowHeight);
  ShowList();
}

void ButtonsPage::ShowList() {
  const ToolbarData none;
  const ToolbarData& toolbar = edits_.CurrentToolbar() ? *edits_.CurrentToolbar() : none;
  Item(IDC_BUTTON_TOOLBAR).SetText(toolbar.description.name);
  Item(IDC_BUTTON_ADD).Enable(&toolbar != &none);
  const win::ListControl list = List(IDC_BUTTON_LIST);
  list.Clear();
  for (const ToolbarButton& button : toolbar.buttons) list.Add(ListText(button));
  list.Select(static_cast<int>(edits_.button));
  ShowButton();
}

void ButtonsPage::ShowButton() {
  const base::ScopedValue filling(filling_, true);
  const ToolbarButton* const current = edits_.CurrentButton();
  const ToolbarButton button = current ? *current : ToolbarButton{};
  for (int id = IDC_BUTTON_REMOVE; id <= IDC_BUTTON_GAP; ++id) Item(id).Enable(current != nullptr);
  Item(IDC_BUTTON_UP).Enable(current && edits_.button > 0);
  Item(IDC_BUTTON_DOWN).Enable(current && current != &edits_.CurrentToolbar()->buttons.back());
  for (const TextField& field : kTextFields) Item(field.id).SetText(button.*field.text);
  shownAction_ = ActionText(button);
  Item(IDC_BUTTON_ACTION).SetText(shownAction_);
  Item(IDC_BUTTON_GAP).SetChecked(button.state & ToolbarButton::kSeparator);
  ShowPictures(button.smallPicture);
}

void ButtonsPage::ShowPictures(const base::ByteVector& current) {
  pictures_.assign(1, {});
  for (const UINT id : ButtonPictureIds()) pictures_.push_back(LoadButtonPicture(id));
  if (std::ranges::count(pictures_, current) == 0) pictures_.push_back(current);
  const win::ListControl list = List(IDC_BUTTON_PICTURE);
  list.Clear();
  for (size_t index = 0; index < pictures_.size(); ++index) list.Send(CB_ADDSTRING, 0, static_cast<LPARAM>(index));
  list.Select(static_cast<int>(std::ranges::find(pictures_, current) - pictures_.begin()));
}

bool ButtonsPage::StoreAction(ToolbarButton& button) {
  const std::string text = Item(IDC_BUTTON_ACTION).Text();
  if (text == shownAction_) return true;
  size_t position = 0;
  const auto action = text.empty() ? std::nullopt : ParseActionList(text, &position);
  if (!action && !text.empty()) {
    ShowMessage(IDS_BAD_BUTTON_ACTION, kWarning, {text.substr(std::min(position, text.size()))});
    Item(IDC_BUTTON_ACTION).Focus();
    return false;
  }
  button.action = action ? ActionToBinary(*action) : base::ByteVector{};
  return true;
}

bool ButtonsPage::OnStore() {
  ToolbarButton* const button = edits_.CurrentButton();
  if (!button) return true;
  if (!StoreAction(*button)) return false;
  for (const TextField& field : kTextFields) button->*field.text = Item(field.id).Text();
  button->state &= ~ToolbarButton::kSeparator;
  if (Item(IDC_BUTTON_GAP).Checked()) button->state |= ToolbarButton::kSeparator;
  const base::ByteVector& picture = pictures_[static_cast<size_t>(std::max(List(IDC_BUTTON_PICTURE).Selection(), 0))];
  if (std::exchange(button->smallPicture, picture) != picture) button->largePicture.clear();
  return true;
}

void ButtonsPage::ChangeList(int id) {
  std::vector<ToolbarButton>& buttons = edits_.CurrentToolbar()->buttons;
  size_t& index = edits_.button;
  if (id == IDC_BUTTON_ADD) {
    index = std::min(index + 1, buttons.size());
    buttons.insert(buttons.begin() + static_cast<std::ptrdiff_t>(index), {.text = LoadLangString(IDS_NEW_BUTTON)});
  } else if (id == IDC_BUTTON_REMOVE && index < buttons.size()) {
    buttons.erase(buttons.begin() + static_cast<std::ptrdiff_t>(index));
    if (index > 0 && index == buttons.size()) --index;
  } else if (const size_t other = id == IDC_BUTTON_UP ? index - 1 : index + 1; other < buttons.size()) {
    std::swap(buttons[std::exchange(index, other)], buttons[other]);
  }
}

void ButtonsPage::OnCommand(int id, int code) {
  if (filling_ || !edits_.CurrentToolbar()) return;
  if (id == IDC_BUTTON_LIST && code == LBN_SELCHANGE) {
    if (!OnStore()) return List(id).Select(static_cast<int>(edits_.button));
    edits_.button = static_cast<size_t>(std::max(List(id).Selection(), 0));
    ShowList();
  } else if (id >= IDC_BUTTON_ADD && id <= IDC_BUTTON_DOWN && (id == IDC_BUTTON_REMOVE || OnStore())) {
    ChangeList(id);
    ShowList();
    Item(id == IDC_BUTTON_ADD ? IDC_BUTTON_TEXT : IDC_BUTTON_LIST).Focus();
    Sheet().MarkChanged();
  } else if (code == EN_CHANGE || id == IDC_BUTTON_GAP || (id == IDC_BUTTON_PICTURE && code == CBN_SELCHANGE)) {
    Sheet().MarkChanged();
  }
}

std::optional<LRESULT> ButtonsPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_DRAWITEM || wParam != IDC_BUTTON_PICTURE) return Page::OnMessage(message, wParam, lParam);
  const auto& item = *win::FromParam<DRAWITEMSTRUCT>(lParam);
  if (item.itemID < pictures_.size()) DrawPicture(item, pictures_[item.itemID]);
  return TRUE;
}

}  // namespace terminal
