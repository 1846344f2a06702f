/*
 * Edits tab stops in an object held by reference: the buttons change it at once, and ShowStops
 * rebuilds the list from it. Columns count from 1 on the page and from 0 in TabStops, so typing 9
 * and pressing Set marks stop 8, which the list shows as 9.
 */
#include "terminal/settings/dialogs/tabs_page.h"

#include "terminal/resources/setup_ids.h"

namespace terminal {
namespace {

constexpr DWORD kTabsHelp = 217;
constexpr int kColumnDigits = 3;

}  // namespace

TabsPage::TabsPage(int number, TabStops& tabs) : Page(number, IDD_TABS_PAGE, IDS_TABS_PAGE, kTabsHelp), tabs_(tabs) {}

void TabsPage::OnStart() {
  Item(IDC_TABS_COLUMN).LimitText(kColumnDigits);
  Item(IDC_TABS_SPACING).LimitText(kColumnDigits);
  Item(IDC_TABS_SPACING).SetNumber(TabStops::kDefaultSpacing);
  ShowStops();
}

std::optional<int> TabsPage::TypedColumn(int control) const {
  const auto column = Item(control).Number();
  // No number, 0 or a number above kMaximumColumns gives nothing, so callers can subtract 1 and
  // stay within the columns.
  if (!column || *column < 1 || *column > kMaximumColumns) return std::nullopt;
  return column;
}

void TabsPage::ShowStops() const {
  const win::ListControl list = List(IDC_TABS_LIST);
  list.Clear();
  for (int column = 0; column < kMaximumColumns; ++column) {
    if (tabs_.IsSet(column)) list.Add(std::to_string(column + 1), column);
  }
}

void TabsPage::OnCommand(int id, int code) {
  switch (id) {
    case IDC_TABS_LIST:
      // Selecting a stop copies its column into the edit field, from where Clear can then remove
      // it.
      if (const auto column = List(IDC_TABS_LIST).SelectedData(); code == LBN_SELCHANGE && column)
        Item(IDC_TABS_COLUMN).SetNumber(static_cast<int>(*column) + 1);
      return;
    case IDC_TABS_SET:
    case IDC_TABS_CLEAR:
      if (const auto column = TypedColumn(IDC_TABS_COLUMN)) {
        tabs_.Set(*column - 1, id == IDC_TABS_SET);
        ShowStops();
        // ShowStops has emptied and refilled the list, so the selection has to be made anew.
        List(IDC_TABS_LIST).SelectData(*column - 1);
      } else {
        MessageBeep(MB_ICONWARNING);
      }
      return;
    case IDC_TABS_CLEAR_ALL:
      tabs_.ClearAll();
      return ShowStops();
    case IDC_TABS_SET_EVERY:
      if (const auto spacing = TypedColumn(IDC_TABS_SPACING)) {
        tabs_.ClearAll();  // evenly spaced stops replace those chosen before
        tabs_.SetEvery(*spacing);
        ShowStops();
      } else {
        MessageBeep(MB_ICONWARNING);
      }
      return;
    default:
      return Page::OnCommand(id, code);
  }
}

}  // namespace terminal
