/*
 * Fills the controls of two sheet pages from a settings record, checks what the user entered and
 * writes it back to the same record; the session gets the values later, from the sheet. On each
 * page OnStart fills, OnCommand keeps dependent controls in step, and OnStore checks and stores,
 * returning false to refuse. Tables pair control ids with settings, so that filling, locking and
 * storing run over the same lists. The two reset functions serve both a single page's defaults and
 * the sheet's reset of all pages.
 */
#include "terminal/settings/dialogs/display_pages.h"

#include <commctrl.h>

#include <algorithm>

#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/companions/usek6x/numeric_edit.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/companions/usek6x/product_registry.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/resources/setup_ids.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr DWORD kScreenHelp = 213;
constexpr DWORD kWindowOptionsHelp = 224;
// 80 and 132 columns have radio buttons of their own; any other width is typed into the field
// beside the third button.
constexpr int kNarrow = 80;
constexpr int kWide = 132;
constexpr int kWidestOther = 999;
// The rows field's own range, within the setting's.
constexpr int kFewestRows = 24;
constexpr int kMostRows = 172;
// Three digits are just enough for the widest other width, 999.
constexpr size_t kWidthDigits = 3;
// The spin buttons only report a direction; the fields hold the number.
constexpr int kSpinRange = 1000;

// The label lines exist on the page for these two types only, so showing, resetting and storing
// them all ask here.
bool IsWyse(const SettingsRecord& record) {
  const auto type = record.As<TerminalType>(Id::TerminalType);
  return type == TerminalType::Wyse50 || type == TerminalType::Wyse60;
}

// Stands in the title field when no caption is stored, and is compared with the field's text on
// storing, so both places must get it from here.
std::string DefaultTitle() {
  return LoadLangString(App().mode.Has(AppMode::NewShell) ? IDS_NEW_SHELL_TITLE : IDS_OLD_SHELL_TITLE);
}

constexpr std::pair<int, SettingId> kScreenBoxes[] = {{IDC_SCREEN_CURSOR_VISIBLE, Id::CursorVisible},
                                                      {IDC_SCREEN_CURSOR_BLINK, Id::CursorBlink},
                                                      {IDC_SCREEN_COMPRESS, Id::CompressBlankLines},
                                                      {IDC_SCREEN_CLEAR_SAVE, Id::NewPageOnClear},
                                                      {IDC_SCREEN_MARGIN_SAVE, Id::SaveFromScrollingRegion}};
// Two radio buttons for one on/off setting. Filling and locking use both; storing reads only the
// `on` button, since the other is its opposite.
struct RadioPair {
  int off, on;
  SettingId id;
};
constexpr RadioPair kScreenPairs[] = {{IDC_SCREEN_BLOCK, IDC_SCREEN_LINE, Id::CursorShape},
                                      {IDC_SCREEN_INTERPRET, IDC_SCREEN_DISPLAY_CONTROLS, Id::ShowControlCharacters},
                                      {IDC_SCREEN_JUMP, IDC_SCREEN_SMOOTH, Id::SmoothScroll}};
constexpr std::pair<int, SettingId> kWindowBoxes[] = {
    {IDC_WINDOW_TITLE_BAR, Id::ShowTitleBar},           {IDC_WINDOW_MENU_BAR, Id::ShowMenuBar},
    {IDC_WINDOW_FRAME, Id::ShowTerminalFrame},          {IDC_WINDOW_STATUS_BAR, Id::ShowStatusBar},
    {IDC_WINDOW_SCROLL_BAR, Id::ShowVerticalScrollBar}, {IDC_WINDOW_KEYBOARD, Id::ShowTerminalKeyboard}};

constexpr DWORD kHideMenuBarHelp = 225;
constexpr char kOmittedDialogs[] = "Omitted Dialogs";
constexpr char kHideMenuBarValue[] = "HideMenuBar";

// Tells what hiding the menu bar means, until the user asks not to be told again.
class HideMenuBarNotice : public win::Dialog {
 public:
  HideMenuBarNotice() : Dialog(usek::LanguageLibrary(), IDD_HIDE_MENU_BAR) {}

 private:
  void OnInit() override {
    // The box starts checked, meaning that the notice is to appear again; only clearing it leads
    // to a registry write.
    Item(IDC_HIDE_MENU_BAR_AGAIN).SetChecked(true);
    usek::CenterOver(Hwnd(), GetParent(Hwnd()));
  }

  // Only OK records the choice here; leaving the dialog another way keeps the notice coming.
  bool OnOk() override {
    if (!Item(IDC_HIDE_MENU_BAR_AGAIN).Checked()) usek::WriteRegistryNumber(kOmittedDialogs, kHideMenuBarValue, 1);
    return true;
  }

  void OnCommand(int id, int) override {
    if (id == IDHELP) ShowHelpContext(kHideMenuBarHelp);
  }
};

void WarnHideMenuBar(HWND page) {
  // A value that was never written counts as 0, so the notice appears until the user has turned it
  // off.
  if (usek::ReadRegistryNumber(usek::RegistryScope::User, kOmittedDialogs, kHideMenuBarValue).value_or(0) != 0) return;
  HideMenuBarNotice().RunModal(page);
}

}  // namespace

void ResetScreenSetup(SettingsRecord& record) {
  ResetUnlocked(record, {Id::CursorShape, Id::CursorVisible, Id::DisplayMemoryBlocks, Id::HostStatusLine,
                         Id::ShowControlCharacters, Id::DisplayRows, Id::EndOfLineWrap, Id::DisplayColumns,
                         Id::AlternateColumns, Id::SmoothScroll, Id::JumpScrollSpeed, Id::CursorBlink,
                         Id::CompressBlankLines, Id::NewPageOnClear, Id::SaveFromScrollingRegion});
  // The record's own terminal type decides, not the session's, because the record is what is being
  // reset.
  if (IsWyse(record)) ResetUnlocked(record, {Id::WyseLabelLines});
}

void ResetWindowOptions(SettingsRecord& record) {
  ResetUnlocked(record, {Id::ShowTitleBar, Id::ShowMenuBar, Id::ShowTerminalFrame, Id::ShowStatusBar,
                         Id::ShowVerticalScrollBar, Id::ShowTerminalKeyboard, Id::ConnectionIndicator, Id::Caption});
}

// The page keeps a reference to the flag, so the sheet's variable has to outlive the page.
ScreenSetupPage::ScreenSetupPage(int number, SettingsRecord& record, bool& warningAccepted)
    : RecordPage(number, IDD_SCREEN_PAGE, IDS_SCREEN_PAGE, kScreenHelp, record), warningAccepted_(warningAccepted) {
  contextHelpTable = IDD_SCREEN_PAGE;
}

// The numeric ranges and the digit limit are set up before ShowColumns puts the first values into
// the fields.
void ScreenSetupPage::OnStart() {
  usek::MakeNumericEdit(Item(IDC_SCREEN_WIDTH), kNarrow, kWidestOther);
  usek::MakeNumericEdit(Item(IDC_SCREEN_ROWS), kFewestRows, kMostRows);
  Item(IDC_SCREEN_WIDTH).LimitText(kWidthDigits);
  for (const int spin : {IDC_SCREEN_WIDTH_SPIN, IDC_SCREEN_ROWS_SPIN}) Item(spin).Send(UDM_SETRANGE32, 0, kSpinRange);
  ShowColumns();
}

// Fills the field for a width without a button of its own, and remembers whether it did. 100 shows
// "100" and sets widthFilled_; 80 or 132 leaves the field empty and the flag false, so that
// choosing the third button tries again.
void ScreenSetupPage::ShowOtherWidth(int width) {
  widthFilled_ = width != kNarrow && width != kWide;
  Item(IDC_SCREEN_WIDTH).SetText(widthFilled_ ? std::to_string(width) : "");
}

// Brings the whole page, not just the columns, in line with the record, and then applies the
// locks.
void ScreenSetupPage::ShowColumns() {
  const int columns = record_.Number(Id::DisplayColumns);
  Item(IDC_SCREEN_80).SetChecked(columns == kNarrow);
  Item(IDC_SCREEN_132).SetChecked(columns == kWide);
  const bool other = columns != kNarrow && columns != kWide;
  Item(IDC_SCREEN_OTHER).SetChecked(other);
  // When a standard width is in use the field still offers the alternate one: with 80 columns and
  // an alternate of 100, the 80 button is checked and the field reads 100.
  ShowOtherWidth(other ? columns : record_.Number(Id::AlternateColumns));

  const bool wyse = IsWyse(record_);
  const SettingControls bound = Controls();
  // For other terminal types the label lines are disabled as well as hidden, so that they take no
  // input while out of sight.
  for (const int control : {IDC_SCREEN_LABEL_LINES, IDC_SCREEN_LABEL_LINES_LABEL}) {
    Item(control).Show(wyse);
    Item(control).Enable(wyse);
  }
  if (wyse) bound.FillComboFromSetting(IDC_SCREEN_LABEL_LINES, Id::WyseLabelLines);

  bound.EditFromSetting(IDC_SCREEN_ROWS, Id::DisplayRows, SettingControls::EditKind::LowWord);
  bound.EditFromSetting(IDC_SCREEN_PAGES, Id::DisplayMemoryBlocks, SettingControls::EditKind::LowWord);
  for (const auto& [control, id] : kScreenBoxes) bound.CheckBoxFromSetting(control, id);
  for (const auto& [off, on, id] : kScreenPairs) bound.RadioPairFromSetting(off, on, id);
  bound.FillComboFromSetting(IDC_SCREEN_JUMP_AMOUNT, Id::JumpScrollSpeed);
  // Reads the jump button, so it has to come after the radio pairs have been filled.
  EnableJumpAmount();

  // Five controls make up the one column setting, so a lock on it closes them together.
  for (const int control : {IDC_SCREEN_80, IDC_SCREEN_132, IDC_SCREEN_OTHER, IDC_SCREEN_WIDTH, IDC_SCREEN_WIDTH_SPIN})
    bound.DisableIfLocked(control, Id::DisplayColumns);
  DisableLocked({{IDC_SCREEN_ROWS, Id::DisplayRows},
                 {IDC_SCREEN_ROWS_SPIN, Id::DisplayRows},
                 {IDC_SCREEN_PAGES, Id::DisplayMemoryBlocks},
                 {IDC_SCREEN_JUMP_AMOUNT, Id::JumpScrollSpeed},
                 {IDC_SCREEN_LABEL_LINES, Id::WyseLabelLines}});
  for (const auto& [control, id] : kScreenBoxes) bound.DisableIfLocked(control, id);
  for (const auto& [off, on, id] : kScreenPairs) {
    bound.DisableIfLocked(off, id);
    bound.DisableIfLocked(on, id);
  }
  GreyGroupUnlessAny(IDC_SCREEN_SIZE_GROUP, {IDC_SCREEN_80, IDC_SCREEN_ROWS});
  GreyGroupUnlessAny(IDC_SCREEN_CURSOR_GROUP, {IDC_SCREEN_BLOCK, IDC_SCREEN_CURSOR_VISIBLE, IDC_SCREEN_CURSOR_BLINK});
  GreyGroupUnlessAny(IDC_SCREEN_SCROLLING_GROUP, {IDC_SCREEN_JUMP, IDC_SCREEN_JUMP_AMOUNT});
  GreyGroupUnlessAny(IDC_SCREEN_OPTIONS_GROUP,
                     {IDC_SCREEN_PAGES, IDC_SCREEN_COMPRESS, IDC_SCREEN_CLEAR_SAVE, IDC_SCREEN_MARGIN_SAVE});
  GreyGroupUnlessAny(IDC_SCREEN_CONTROLS_GROUP, {IDC_SCREEN_INTERPRET});
}

// The amount means something only with jump scrolling. The lock is asked again here because this
// also runs on clicks, and a click on the jump button would otherwise enable a locked field.
void ScreenSetupPage::EnableJumpAmount() {
  const bool jump = Item(IDC_SCREEN_JUMP).Checked() && IsSettingModifiable(Id::JumpScrollSpeed);
  Item(IDC_SCREEN_JUMP_AMOUNT).Enable(jump);
  Item(IDC_SCREEN_JUMP_LABEL).Enable(jump);
}

void ScreenSetupPage::Step(int field, int by) {
  const win::Control edit = Item(field);
  if (field == IDC_SCREEN_WIDTH) {
    // An empty or zero field starts from the standard width chosen so far: with the 132 button
    // checked, stepping begins at 132. This must come before the buttons are cleared, as the 132
    // button is read here.
    if (edit.Number().value_or(0) == 0) edit.SetNumber(Item(IDC_SCREEN_132).Checked() ? kWide : kNarrow);
    Item(IDC_SCREEN_80).SetChecked(false);
    Item(IDC_SCREEN_132).SetChecked(false);
    Item(IDC_SCREEN_OTHER).SetChecked(true);
    // The field now holds a number the user is stepping, and without this a click on the third
    // button could replace it with the alternate width.
    widthFilled_ = true;
  }
  // The number field steps within its own range and selects its text.
  edit.Send(by > 0 ? usek::kNumericStepUp : usek::kNumericStepDown);
  Sheet().MarkChanged();
}

void ScreenSetupPage::OnCommand(int id, int code) {
  if (id == IDC_SCREEN_OTHER && code == BN_CLICKED) {
    // Only an unfilled field is given the alternate width, so a number already there survives the
    // click.
    if (!widthFilled_) ShowOtherWidth(record_.Number(Id::AlternateColumns));
    // Moving the focus also brings EN_SETFOCUS, and the branch below then marks the sheet as
    // changed.
    Item(IDC_SCREEN_WIDTH).Focus();
  }
  // Entering the field counts as choosing another width. The three buttons are set one by one so
  // that exactly one of them stays checked.
  if (id == IDC_SCREEN_WIDTH && code == EN_SETFOCUS) {
    Item(IDC_SCREEN_80).SetChecked(false);
    Item(IDC_SCREEN_132).SetChecked(false);
    Item(IDC_SCREEN_OTHER).SetChecked(true);
    if (!widthFilled_) ShowOtherWidth(record_.Number(Id::AlternateColumns));
    Sheet().MarkChanged();
  }
  // Both buttons are watched, because choosing smooth scrolling has to grey the jump amount.
  if ((id == IDC_SCREEN_JUMP || id == IDC_SCREEN_SMOOTH) && code == BN_CLICKED) EnableJumpAmount();
}

std::optional<LRESULT> ScreenSetupPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && win::FromParam<NMHDR>(lParam)->code == static_cast<UINT>(UDN_DELTAPOS)) {
    const auto* change = win::FromParam<NMUPDOWN>(lParam);
    // The page has two spin buttons, so one that is not the width's belongs to the rows.
    const int field = change->hdr.idFrom == IDC_SCREEN_WIDTH_SPIN ? IDC_SCREEN_WIDTH : IDC_SCREEN_ROWS;
    // Only the sign of the change counts: a delta of 5 from a held button still makes one step.
    Step(field, change->iDelta > 0 ? 1 : -1);
    return TRUE;  // the spin buttons keep no position of their own
  }
  return RecordPage::OnMessage(message, wParam, lParam);
}

// The checks of pages, rows and width come before the first write, so a refused entry leaves the
// record as it was. Keep new checks above the first SetSettingValueIn.
bool ScreenSetupPage::OnStore() {
  const SettingControls bound = Controls();
  if (!bound.ValidateSettingField(IDC_SCREEN_PAGES, Id::DisplayMemoryBlocks, IDS_PAGES_FIELD)) return false;
  if (!bound.ValidateSettingField(IDC_SCREEN_ROWS, Id::DisplayRows, IDS_ROWS_FIELD)) return false;
  const int pages = Item(IDC_SCREEN_PAGES).Number().value_or(0);
  // The typed number is compared with the session's page count, not the record's, since the
  // session is what would shrink. With 10 pages in use, typing 6 asks the question and typing 10
  // does not.
  if (!warningAccepted_ && pages < GetSetting(Id::DisplayMemoryBlocks)) {
    if (ShowMessage(IDS_FEWER_PAGES, Question(Buttons::OkCancel)) != Answer::Ok) {
      Item(IDC_SCREEN_PAGES).Focus();
      return false;
    }
    // Written through to the sheet's own variable, so storing again in the same run does not ask
    // twice.
    warningAccepted_ = true;
  }
  const std::optional<int> typed = Item(IDC_SCREEN_WIDTH).Number();
  // An empty field under the third button counts as 0 and goes through the range check like any
  // other number.
  const int width = Item(IDC_SCREEN_OTHER).Checked() ? typed.value_or(0)
                    : Item(IDC_SCREEN_132).Checked() ? kWide
                                                     : kNarrow;
  if (width < GetSettingMinimum(Id::DisplayColumns) || width > GetSettingMaximum(Id::DisplayColumns)) {
    ShowSettingRangeError(Id::DisplayColumns, IDS_COLUMNS_FIELD);
    Item(IDC_SCREEN_WIDTH).Focus();
    return false;
  }
  SetSettingValueIn(Id::DisplayColumns, width, record_);
  // A typed width is kept as the alternate even when 80 or 132 is chosen, so it can be offered
  // again. There it has not passed the range check, hence the clamp: 50 is stored as 80. An empty
  // field or 0 leaves the alternate unchanged.
  if (typed.value_or(0) != 0)
    SetSettingValueIn(Id::AlternateColumns, std::clamp(*typed, kNarrow, kWidestOther), record_);
  bound.SettingFromEdit(IDC_SCREEN_ROWS, Id::DisplayRows);
  bound.SettingFromEdit(IDC_SCREEN_PAGES, Id::DisplayMemoryBlocks);
  for (const auto& [off, on, id] : kScreenPairs) bound.SettingFromCheckBox(on, id);
  for (const auto& [control, id] : kScreenBoxes) bound.SettingFromCheckBox(control, id);
  bound.SettingFromCombo(IDC_SCREEN_JUMP_AMOUNT, Id::JumpScrollSpeed);
  if (IsWyse(record_)) bound.SettingFromCombo(IDC_SCREEN_LABEL_LINES, Id::WyseLabelLines);
  return true;
}

// The scope is ignored: this resets the page's own settings in the working copy, whichever button
// was used.
void ScreenSetupPage::OnDefaults(usek::DefaultsScope) { ResetScreenSetup(record_); }

WindowOptionsPage::WindowOptionsPage(int number, SettingsRecord& record)
    : RecordPage(number, IDD_WINDOW_OPTIONS_PAGE, IDS_WINDOW_OPTIONS_PAGE, kWindowOptionsHelp, record) {
  contextHelpTable = IDD_WINDOW_OPTIONS_PAGE;
}

void WindowOptionsPage::OnStart() {
  const SettingControls bound = Controls();
  for (const auto& [control, id] : kWindowBoxes) bound.CheckBoxFromSetting(control, id);
  bound.FillComboFromSetting(IDC_WINDOW_INDICATOR, Id::ConnectionIndicator);
  Item(IDC_WINDOW_TITLE).Send(WM_SETFONT, reinterpret_cast<WPARAM>(usek::DialogFont()));
  bound.EditFromSetting(IDC_WINDOW_TITLE, Id::Caption);
  // The default title is only shown, not stored; OnStore turns it back into an empty caption if it
  // is left unchanged.
  if (record_.Text(Id::Caption).empty()) Item(IDC_WINDOW_TITLE).SetText(DefaultTitle());
  for (const auto& [control, id] : kWindowBoxes) bound.DisableIfLocked(control, id);
  DisableLocked({{IDC_WINDOW_INDICATOR, Id::ConnectionIndicator}, {IDC_WINDOW_TITLE, Id::Caption}});
  // Shown in place, the title bar and menu bar are not for the user to choose. The boxes keep
  // their marks, so storing writes back the values they were filled with.
  if (App().mode.Has(AppMode::ShownInPlace)) {
    Item(IDC_WINDOW_TITLE_BAR).Enable(false);
    Item(IDC_WINDOW_MENU_BAR).Enable(false);
  }
  GreyGroupUnlessAny(IDC_WINDOW_SHOWN_GROUP, {IDC_WINDOW_TITLE_BAR, IDC_WINDOW_MENU_BAR, IDC_WINDOW_FRAME,
                                              IDC_WINDOW_STATUS_BAR, IDC_WINDOW_SCROLL_BAR, IDC_WINDOW_KEYBOARD});
  GreyGroupUnlessAny(IDC_WINDOW_OTHER_GROUP, {IDC_WINDOW_INDICATOR, IDC_WINDOW_TITLE});
}

// The boxes and the indicator are stored before the title is checked, so after a refused title
// they are already in the working copy, though not in the session.
bool WindowOptionsPage::OnStore() {
  const SettingControls bound = Controls();
  for (const auto& [control, id] : kWindowBoxes) bound.SettingFromCheckBox(control, id);
  bound.SettingFromCombo(IDC_WINDOW_INDICATOR, Id::ConnectionIndicator);
  // A title that does not fit is reported and the sheet stays open, rather than a cut title stored.
  if (!bound.ValidateSettingField(IDC_WINDOW_TITLE, Id::Caption, IDS_TITLE_FIELD, false)) return false;
  bound.SettingFromEdit(IDC_WINDOW_TITLE, Id::Caption);
  // An empty title means the default one, which follows the look of the shell.
  if (record_.Text(Id::Caption) == DefaultTitle()) PutSettingText(Id::Caption, "", record_, StoreFlag::Internal);
  return true;
}

void WindowOptionsPage::OnCommand(int id, int code) {
  // The box has already changed when the click is reported, so an unchecked one means that the
  // menu bar is about to be hidden.
  if (id == IDC_WINDOW_MENU_BAR && code == BN_CLICKED && !Item(id).Checked()) WarnHideMenuBar(Hwnd());
}

void WindowOptionsPage::OnDefaults(usek::DefaultsScope) { ResetWindowOptions(record_); }

}  // namespace terminal
