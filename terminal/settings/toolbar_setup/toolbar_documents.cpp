#include "terminal/settings/toolbar_setup/toolbar_documents.h"

#include <dlgs.h>

#include <string_view>

#include "base/text.h"
#include "base/win/window.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/resources/toolbar_setup_ids.h"
#include "terminal/services/file_dialog.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/services/setting_controls.h"
#include "terminal/settings/documents/documents.h"

namespace terminal {
namespace {

constexpr DWORD kOpenToolbarsHelp = 326;
constexpr DWORD kSaveToolbarsHelp = 327;

class ToolbarFileDialog : public FileDialog {
 public:
  explicit ToolbarFileDialog(bool saving) {
    save = saving;
    filterId = FilterForShell(IDS_TOOLBAR_FILTER);
    title = LoadLangString(saving ? IDS_SAVE_FILE_TITLE : IDS_OPEN_FILE_TITLE);
    helpContext = saving ? kSaveToolbarsHelp : kOpenToolbarsHelp;
    flags = OFN_NOCHANGEDIR | (saving ? OFN_HIDEREADONLY | OFN_PATHMUSTEXIST : 0);
    folder = GetUserDirectory();
    if (!saving) explorerTemplate = IDD_SETTINGS_FILE_PROMPT;
  }

 protected:
  // The buttons stand in a column beside the file list, where the template's placeholder is, and take its width.
  // The dialog comes up over the customisation sheet, which owns it.
  void OnReady() override {
    const int place = save ? IDC_SAVE_TOOLBARS_BUTTONS_PLACE : IDC_PROMPT_BUTTONS_PLACE;
    GiveButtonsWidthOf(place);
    StandButtonsAt(place);
  }

 private:
  void GiveButtonsWidthOf(int placeholder) const {
    const win::Control place = Item(placeholder);
    if (!Explorer() || !place) return;
    const int width = win::Width(win::WindowRect(place));
    for (const int id : {IDOK, IDCANCEL, pshHelp}) {
      if (const HWND button = GetDlgItem(Dialog(), id))
        SetWindowPos(button, nullptr, 0, 0, width, win::Height(win::WindowRect(button)),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
};

// Offers all toolbars or one of them; SaveOneToolbarFlag is `onlyOne` with a name.
class SaveToolbarsDialog : public ToolbarFileDialog {
 public:
  explicit SaveToolbarsDialog(const ToolbarEdits& edits) : ToolbarFileDialog(true), edits_(edits) {
    explorerTemplate = IDD_SAVE_TOOLBARS;
  }

  bool onlyOne = false;
  std::string toolbarName;

 private:
  void OnReady() override {
    ToolbarFileDialog::OnReady();
    const win::ListControl list{Item(IDC_SAVE_TOOLBARS_LIST)};
    list.Clear();
    // The troubleshooting toolbar is the program's own, and unnamed ones cannot be told apart.
    const std::string apart = LoadLangString(IDS_TROUBLESHOOTING_TOOLBAR);
    for (const ToolbarData& toolbar : edits_.toolbars) {
      const std::string_view name = toolbar.description.name;
      if (!name.empty() && !base::EqualsIgnoringCase(name, apart)) list.Add(std::string(name));
    }
    list.Select(0);
    list.Enable(false);
    Item(IDC_SAVE_TOOLBARS_ALL).SetChecked(true);
    Item(IDC_SAVE_TOOLBARS_ONE).SetChecked(false);
    onlyOne = false;
    toolbarName.clear();
  }

  void OnCommand(int id, int code) override {
    if ((id != IDC_SAVE_TOOLBARS_ALL && id != IDC_SAVE_TOOLBARS_ONE) || code != BN_CLICKED) return;
    const bool one = id == IDC_SAVE_TOOLBARS_ONE;
    Item(IDC_SAVE_TOOLBARS_ALL).SetChecked(!one);
    Item(IDC_SAVE_TOOLBARS_ONE).SetChecked(one);
    Item(IDC_SAVE_TOOLBARS_LIST).Enable(one);
    SetFocus(Item(one ? IDC_SAVE_TOOLBARS_LIST : IDC_SAVE_TOOLBARS_ALL));
  }

  bool OnFileOk(const std::string& path) override {
    if (!ConfirmOverwrite(Dialog(), path)) return false;
    toolbarName.clear();
    if (Item(IDC_SAVE_TOOLBARS_ONE).Checked()) {
      const win::ListControl list{Item(IDC_SAVE_TOOLBARS_LIST)};
      if (list.Selection() >= 0) toolbarName = list.ItemText(list.Selection());
    }
    onlyOne = !toolbarName.empty();
    return true;
  }

  const ToolbarEdits& edits_;
};

}  // namespace

bool OpenToolbarsFile(HWND owner) {
  ToolbarFileDialog dialog(false);
  return dialog.Run(owner) && LoadDocumentFile(DocumentKind::Toolbars, dialog.name);
}

bool SaveToolbarsFile(HWND owner, const ToolbarEdits& edits) {
  SaveToolbarsDialog dialog(edits);
  if (!dialog.Run(owner)) return false;
  // The document is written from the session, which takes the edits for that long.
  ToolbarEdits session;
  session.Load();
  const bool marked = IsSettingsPartModified(SettingsPart::Toolbars);
  edits.Apply();
  const bool saved =
      static_cast<bool>(SaveDocumentFile(DocumentKind::Toolbars, dialog.name, SaveOption::FinalName | SaveOption::Copy,
                                         {.toolbarName = dialog.onlyOne ? dialog.toolbarName : ""}));
  session.Apply();
  if (!marked) ClearSettingsModified(SettingsPart::Toolbars);
  return saved;
}

}  // namespace terminal
