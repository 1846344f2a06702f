/*
 * Asks for a path and the side it belongs to: the caller sets the labels and `local` beforehand,
 * OnInit shows them, and OnOk writes the answers to `path` and `local`.
 */
#include "ftp/client/dialogs/go_to_dialog.h"

#include "ftp/resources/client/ids.h"

namespace ftp {

CGoToDialog::CGoToDialog() : CHelpDialog(IDD_GO_TO) {}

void CGoToDialog::OnInit() {
  CHelpDialog::OnInit();
  // Stays off until OnCommand finds text in the path box.
  Item(IDOK).Enable(false);
  Item(local ? IDC_GO_TO_LOCAL : IDC_GO_TO_SITE).SetChecked(true);
  const std::pair<int, const std::string*> choices[] = {{IDC_GO_TO_LOCAL, &localLabel}, {IDC_GO_TO_SITE, &siteLabel}};
  for (const auto& [id, label] : choices) {
    if (!label->empty()) Item(id).SetText(*label);
    Item(id).Enable(!label->empty());
  }
}

bool CGoToDialog::OnOk() {
  path = Item(IDC_GO_TO_PATH).Text();
  local = Item(IDC_GO_TO_LOCAL).Checked();
  return true;
}

void CGoToDialog::OnCommand(int id, int code) {
  if (id == IDC_GO_TO_PATH && code == EN_CHANGE) Item(IDOK).Enable(!Item(IDC_GO_TO_PATH).Text().empty());
}

}  // namespace ftp
