#include "terminal/settings/toolbar_setup/action_page_host.h"

#include <array>
#include <vector>

#include "base/win/window.h"
#include "terminal/input/command_texts.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/toolbar_setup_ids.h"
#include "terminal/settings/toolbar_setup/toolbar_host_callback.h"

namespace terminal {
namespace {

// The texts of the named masks come through a buffer of this size.
constexpr size_t kFilterTextLength = 100;

std::string ButtonName(const ToolbarButton& button, size_t index) {
  if (!button.text.empty()) return button.text;
  return !button.tooltip.empty() ? button.tooltip : std::to_string(index + 1);
}

// A control of the page procedure's layout, which lies on the page.
HWND LayoutControl(HWND page, int id) {
  for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (const HWND found = GetDlgItem(child, id)) return found;
  }
  return nullptr;
}

}  // namespace

ActionPageHost::ActionPageHost(int number, ToolbarEdits& edits)
    : Page(number, IDD_BUTTON_ACTION_PAGE, IDS_ACTION_PAGE), edits_(edits) {
  contextHelpTable = IDD_BUTTON_ACTION_PAGE;
}

LRESULT ActionPageHost::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return procedure_ ? CallWindowProcA(procedure_, Hwnd(), message, wParam, lParam) : 0;
}

void ActionPageHost::Start() {
  procedure_ = reinterpret_cast<WNDPROC>(ToolbarHostCallback(ToolbarRequest::QueryPage));
  ShowButtons();
  ShowCategories();
  state_ = {Sheet().Hwnd(), edits_.CurrentButton()};
  Send(kTakeCustomizationState, 0, win::ToParam(&state_));
  Send(usek::kPageStart);
}

void ActionPageHost::ShowButtons() {
  const win::ListControl list = List(IDC_ACTION_BUTTON);
  list.Clear();
  const ToolbarData* const toolbar = edits_.CurrentToolbar();
  for (size_t index = 0; toolbar && index < toolbar->buttons.size(); ++index)
    list.Add(ButtonName(toolbar->buttons[index], index));
  list.Select(edits_.CurrentButton() ? static_cast<int>(edits_.button) : -1);
  list.Enable(list.Count() > 0);
}

void ActionPageHost::ShowCategories() {
  const win::ListControl categories = List(IDC_ACTION_CATEGORY);
  categories.Clear();
  std::vector<std::uint16_t> masks(static_cast<size_t>(ToolbarHostCallback(ToolbarRequest::QueryTableCount)));
  ToolbarHostCallback(ToolbarRequest::QueryTableIds, 0, win::ToParam(masks.data()));
  for (size_t index = 0; index < masks.size(); ++index) {
    std::array<char, kFilterTextLength> text{};
    if (ToolbarHostCallback(ToolbarRequest::QueryTableText, index, win::ToParam(text.data()), text.size()))
      categories.Add(text.data(), masks[index]);
  }
  categories.Select(categories.Count() - 1);
  ShowCommands();
}

// The commands of the chosen mask, which Add puts at the end of the action.
void ActionPageHost::ShowCommands() {
  const win::ListControl list = List(IDC_ACTION_COMMANDS);
  list.Clear();
  const auto mask = List(IDC_ACTION_CATEGORY).SelectedData();
  if (!mask) return;
  for (const CommandId id : CommandsInCategory(static_cast<CommandCategory>(*mask)))
    list.Add(GetCommandDisplayName(id), static_cast<LPARAM>(id));
  list.Select(0);
}

// The action shown so far is stored into the button that was current.
void ActionPageHost::ChooseButton() {
  Send(kStoreButtonAction);
  edits_.button = static_cast<size_t>(std::max(List(IDC_ACTION_BUTTON).Selection(), 0));
  state_.button = edits_.CurrentButton();
  Send(kCurrentButtonChanged);
}

// As the user would: the commands kind is chosen, and the command's name goes at the end of the field.
void ActionPageHost::AddCommand() {
  const auto id = List(IDC_ACTION_COMMANDS).SelectedData();
  const win::Control field{LayoutControl(Hwnd(), IDC_CHOOSER_FIELD)};
  const HWND commands = LayoutControl(Hwnd(), IDC_CHOOSER_COMMANDS_KIND);
  if (!id || field == nullptr || !commands) return;
  if (SendMessageA(commands, BM_GETCHECK, 0, 0) != BST_CHECKED) SendMessageA(commands, BM_CLICK, 0, 0);
  std::string text = field.Text();
  if (!text.empty() && text.back() != ' ') text += ' ';
  field.SetText(text + std::string(GetCommandName(static_cast<CommandId>(*id))));
}

bool ActionPageHost::OnOwnCommand(int id, int code) {
  if (id == IDC_ACTION_BUTTON && code == CBN_SELCHANGE) {
    ChooseButton();
  } else if (id == IDC_ACTION_CATEGORY && code == CBN_SELCHANGE) {
    ShowCommands();
  } else if ((id == IDC_ACTION_ADD && code == BN_CLICKED) || (id == IDC_ACTION_COMMANDS && code == LBN_DBLCLK)) {
    AddCommand();
  } else {
    return id == IDC_ACTION_BUTTON || id == IDC_ACTION_CATEGORY || id == IDC_ACTION_COMMANDS || id == IDC_ACTION_ADD;
  }
  return true;
}

std::optional<LRESULT> ActionPageHost::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case usek::kPageStart:
      Start();
      return TRUE;
    case usek::kPageStore:
      // The page keeps nothing open: what cannot be read is not stored.
      Send(kStoreButtonAction);
      return 0;
    case usek::kPageEnd:
      Send(usek::kPageEnd);
      procedure_ = nullptr;
      return 0;
    case WM_COMMAND:
      if (OnOwnCommand(LOWORD(wParam), HIWORD(wParam))) return 0;
      return Send(message, wParam, lParam);
    case WM_PAINT:
      // What the procedure leaves unpainted, the dialog paints.
      Send(message, wParam, lParam);
      return std::nullopt;
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (const LRESULT answered = Send(message, wParam, lParam)) return answered;
      return Page::OnMessage(message, wParam, lParam);
    case WM_ACTIVATE:
    case kCurrentButtonChanged:
    case kStoreButtonAction:
      return Send(message, wParam, lParam);
    default:
      return Page::OnMessage(message, wParam, lParam);
  }
}

}  // namespace terminal
