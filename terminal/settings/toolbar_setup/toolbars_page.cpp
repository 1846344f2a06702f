#include "terminal/settings/toolbar_setup/toolbars_page.h"

#include <algorithm>

#include "base/text.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/resources/toolbar_setup_ids.h"
#include "terminal/services/messages.h"
#include "terminal/settings/toolbar_setup/toolbar_documents.h"

namespace terminal {
namespace {

constexpr std::pair<int, bool ToolbarOptions::*> kOptionBoxes[] = {
    {IDC_TOOLBAR_PICTURES, &ToolbarOptions::pictures},      {IDC_TOOLBAR_LABELS, &ToolbarOptions::labels},
    {IDC_TOOLBAR_LARGE, &ToolbarOptions::largeButtons},     {IDC_TOOLBAR_TOOLTIPS, &ToolbarOptions::tooltips},
    {IDC_TOOLBAR_STATUS_HELP, &ToolbarOptions::statusHelp}, {IDC_TOOLBAR_MOVABLE, &ToolbarOptions::movable},
};

bool IsBuiltInName(std::string_view name) {
  return std::ranges::any_of(std::array{IDS_STANDARD_TOOLBAR, IDS_RECORDER_TOOLBAR, IDS_TROUBLESHOOTING_TOOLBAR},
                             [&](UINT id) { return base::EqualsIgnoringCase(name, LoadLangString(id)); });
}

}  // namespace

ToolbarsPage::ToolbarsPage(int number, ToolbarEdits& edits)
    : Page(number, IDD_TOOLBARS_PAGE, IDS_TOOLBARS_PAGE), edits_(edits) {}

void ToolbarsPage::OnStart() {
  List(IDC_TOOLBAR_DOCK).Clear();
  for (int side = 0; side <= static_cast<int>(DockSide::Right); ++side)
    List(IDC_TOOLBAR_DOCK).Add(LoadLangString(IDS_DOCK_SIDES + side));
  ShowList();
}

void ToolbarsPage::ShowList() {
  const win::ListControl list = List(IDC_TOOLBAR_LIST);
  list.Clear();
  for (const ToolbarData& toolbar : edits_.toolbars) list.Add(toolbar.description.name);
  list.Select(static_cast<int>(edits_.toolbar));
  ShowOptions();
}

void ToolbarsPage::ShowOptions() {
  const ToolbarData* const current = edits_.CurrentToolbar();
  const ToolbarDescription toolbar = current ? current->description : ToolbarDescription{};
  for (const int id : {IDC_TOOLBAR_RENAME, IDC_TOOLBAR_DELETE})
    Item(id).Enable(current && !IsBuiltInName(toolbar.name));
  for (int id = IDC_TOOLBAR_VISIBLE; id <= IDC_TOOLBAR_MOVABLE; ++id) Item(id).Enable(current != nullptr);
  Item(IDC_TOOLBAR_VISIBLE).SetChecked(toolbar.visible);
  List(IDC_TOOLBAR_DOCK).Select(static_cast<int>(toolbar.dock));
  for (const auto& [id, option] : kOptionBoxes) Item(id).SetChecked(toolbar.options.*option);
}

void ToolbarsPage::StoreOptions() {
  ToolbarDescription& toolbar = edits_.CurrentToolbar()->description;
  toolbar.visible = Item(IDC_TOOLBAR_VISIBLE).Checked();
  toolbar.dock = static_cast<DockSide>(std::max(List(IDC_TOOLBAR_DOCK).Selection(), 0));
  for (const auto& [id, option] : kOptionBoxes) toolbar.options.*option = Item(id).Checked();
}

std::optional<std::string> ToolbarsPage::AskName(const std::string& present) const {
  const auto typed =
      usek::InputBox(Sheet().Hwnd(), {LoadLangString(IDS_TOOLBAR_SETUP_TITLE), LoadLangString(IDS_TOOLBAR_NAME_PROMPT),
                                      present, sizeof ToolbarDescription::name - 1});
  const std::string name(base::Trim(typed.value_or("")));
  if (name.empty()) return std::nullopt;
  const auto other = [&](const ToolbarData& toolbar) {
    return toolbar.description.name != present && base::EqualsIgnoringCase(toolbar.description.name, name);
  };
  if (!IsBuiltInName(name) && std::ranges::none_of(edits_.toolbars, other)) return name;
  ShowMessage(IDS_TOOLBAR_NAME_TAKEN, kWarning, {name});
  return std::nullopt;
}

bool ToolbarsPage::ChangeList(int id) {
  if (id == IDC_TOOLBAR_DELETE) {
    edits_.toolbars.erase(edits_.toolbars.begin() + static_cast<std::ptrdiff_t>(edits_.toolbar));
    if (edits_.toolbar > 0) --edits_.toolbar;
    return true;
  }
  const auto name = AskName(id == IDC_TOOLBAR_NEW ? "" : edits_.CurrentToolbar()->description.name);
  if (!name) return false;
  if (id == IDC_TOOLBAR_NEW) {
    edits_.toolbar = edits_.toolbars.size();
    edits_.toolbars.push_back({{.visible = true, .options = {.labels = true}}, {}});
  }
  base::CopyText(edits_.CurrentToolbar()->description.name, *name);
  return true;
}

void ToolbarsPage::OnCommand(int id, int code) {
  if (id == IDC_TOOLBAR_OPEN && code == BN_CLICKED) {
    if (!OpenToolbarsFile(Sheet().Hwnd())) return;
    edits_.Load();
    return ShowList();
  }
  if (id == IDC_TOOLBAR_SAVE && code == BN_CLICKED) {
    SaveToolbarsFile(Sheet().Hwnd(), edits_);
    return;
  }
  if (id == IDC_TOOLBAR_LIST && code == LBN_SELCHANGE) {
    edits_.toolbar = static_cast<size_t>(std::max(List(id).Selection(), 0));
    edits_.button = 0;
    ShowOptions();
  } else if (id >= IDC_TOOLBAR_NEW && id <= IDC_TOOLBAR_DELETE) {
    if ((id != IDC_TOOLBAR_NEW && !edits_.CurrentToolbar()) || !ChangeList(id)) return;
    edits_.button = 0;
    Item(IDC_TOOLBAR_LIST).Focus();
    ShowList();
    Sheet().MarkChanged();
  } else if (id >= IDC_TOOLBAR_VISIBLE && id <= IDC_TOOLBAR_MOVABLE && edits_.CurrentToolbar()) {
    if (code != (id == IDC_TOOLBAR_DOCK ? CBN_SELCHANGE : BN_CLICKED)) return;
    StoreOptions();
    Sheet().MarkChanged();
  }
}

}  // namespace terminal
