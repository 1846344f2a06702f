/*
 * Builds the program's own toolbars from constant rows, each of which joins a command to a picture
 * and a text. MakeToolbar turns rows into ToolbarData, and its callers then set docking, labels or
 * visibility before the data goes to PutToolbar. A toolbar's name, loaded from the language
 * strings, is also the key by which the troubleshooting dialog finds its toolbar again.
 */
#include "terminal/shell/frame/default_toolbars.h"

#include "base/text.h"
#include "base/win/module.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"
#include "terminal/input/model/key_action.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/resources/menus_ids.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

struct ButtonRow {
  CommandId command;
  UINT picture;
  UINT text;  // its description follows it
  bool startsGroup = false;
};

constexpr ButtonRow kStandardButtons[] = {
    {CommandId::NewSession, IDB_NEW_SESSION, IDS_MENU_FILE_NEW_SESSION},
    {CommandId::FileOpen, IDB_OPEN, IDS_MENU_FILE_OPEN},
    {CommandId::FileSave, IDB_SAVE, IDS_MENU_FILE_SAVE},
    {CommandId::FilePrint, IDB_PRINT, IDS_MENU_FILE_PRINT},
    {CommandId::EditCopy, IDB_COPY, IDS_MENU_EDIT_COPY, true},
    {CommandId::EditPaste, IDB_PASTE, IDS_MENU_EDIT_PASTE},
    {CommandId::ToggleConnection, IDB_CONNECT, IDS_CONNECT_TIP, true},
    {CommandId::FileTransfer, IDB_TRANSFER, IDS_MENU_FILE_TRANSFER},
    {CommandId::TerminalSetup, IDB_SETUP, IDS_MENU_TERMINAL_SETUP, true},
    {CommandId::RunScript, IDB_SCRIPT, IDS_MENU_RUN_SCRIPT},
    {CommandId::HelpModeToggle, IDB_HELP, IDS_HELP_POINTER_TIP, true},
};

constexpr ButtonRow kTroubleshootingButtons[] = {
    {CommandId::ToggleTrace, IDB_TRACE, IDS_MENU_TOGGLE_TRACE},
    {CommandId::ProcessEventTrace, IDB_SCRIPT, IDS_MENU_PROCESS_EVENT_TRACE},
    {CommandId::ClearCommunications, IDB_CONNECT, IDS_MENU_CLEAR_COMMUNICATIONS},
    {CommandId::ViewSettings, IDB_SETUP, IDS_MENU_VIEW_SETTINGS},
    {CommandId::HelpAboutVantorel, IDB_HELP, IDS_MENU_HELP_ABOUT_VANTOREL},
};

constexpr UINT kPictures[] = {IDB_NEW_SESSION, IDB_OPEN,  IDB_SAVE,   IDB_PRINT, IDB_COPY, IDB_PASTE, IDB_CONNECT,
                              IDB_TRANSFER,    IDB_SETUP, IDB_SCRIPT, IDB_TRACE, IDB_STOP, IDB_PAUSE, IDB_HELP};

// The description is loaded from row.text + 1, so the string after each row's text must be the one
// that describes it. One cleaned text fills both of a button's first two fields: "&Open..." would
// lose its ampersand first and then its dots, which leaves "Open".
ToolbarData MakeToolbar(UINT nameId, std::span<const ButtonRow> rows) {
  ToolbarData toolbar;
  base::CopyText(toolbar.description.name, LoadLangString(nameId));
  for (const ButtonRow& row : rows) {
    const std::string text(base::TrimRight(StripAmpersands(LoadLangString(row.text)), "."));
    toolbar.buttons.push_back({text,
                               text,
                               LoadLangString(row.text + 1),
                               ActionToBinary(KeyAction(row.command)),
                               LoadButtonPicture(row.picture),
                               {},
                               row.startsGroup ? ToolbarButton::kSeparator : std::uint16_t{}});
  }
  return toolbar;
}

class TroubleshootingDialog : public HelpedDialog {
 public:
  TroubleshootingDialog() : HelpedDialog(IDD_TROUBLESHOOTING, 0) {}

 private:
  void OnInit() override {
    const Toolbar toolbar = TbFindItem(name_);
    // The box proposes the opposite of the present state. It is checked while the toolbar is
    // absent or hidden, so OK at once shows it, and clear while the toolbar is visible, so OK
    // hides it.
    Item(IDC_TROUBLESHOOTING_SHOW).SetChecked(!toolbar || !GetToolbarPlacement(toolbar).visible);
  }

  bool OnOk() override {
    // The toolbar is made on the first OK and then kept, so a later OK changes its visibility but
    // not its buttons. It has to be put in place before TbPutVisible is given its name.
    if (!TbFindItem(name_)) {
      ToolbarData toolbar = MakeToolbar(IDS_TROUBLESHOOTING_TOOLBAR, kTroubleshootingButtons);
      toolbar.description.dock = DockSide::Floating;
      toolbar.description.options.labels = true;
      PutToolbar(toolbar);
    }
    TbPutVisible(name_, Item(IDC_TROUBLESHOOTING_SHOW).Checked());
    return true;
  }

  // This is the string that MakeToolbar writes into the description; a different id here would
  // make both lookups miss the toolbar.
  const std::string name_ = LoadLangString(IDS_TROUBLESHOOTING_TOOLBAR);
};

}  // namespace

std::span<const UINT> ButtonPictureIds() { return kPictures; }

base::ByteVector LoadButtonPicture(UINT id) {
  const base::ByteSpan bytes = win::ResourceBytes(GetLangInstance(), MAKEINTRESOURCEA(id), RT_BITMAP);
  return {bytes.begin(), bytes.end()};
}

ToolbarData DefaultStandardToolbar() {
  ToolbarData toolbar = MakeToolbar(IDS_STANDARD_TOOLBAR, kStandardButtons);
  toolbar.description.flags = 0;
  // Visibility comes from the setting, so ResetToolbars puts the standard toolbar back without
  // overriding the user's choice to hide it.
  toolbar.description.visible = IsSettingOn(SettingId::ShowToolbar);
  return toolbar;
}

void ResetToolbars() {
  TbDestroyExtra();
  PutToolbar(DefaultStandardToolbar());
}

void ShowTroubleshootingToolbarDialog() { TroubleshootingDialog().Run(); }

}  // namespace terminal
