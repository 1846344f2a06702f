/*
 * Shows the modal sheet on which the user edits the hotspot list and its options. The list page
 * changes the current hotspot list at once, through a dialog that defines a single record or from
 * a selection made in the terminal, while the options page writes its settings in OnStore.
 * Cancelling therefore has to undo work already done: ShowHotspotSheet takes a snapshot before the
 * sheet runs and restores it when Run returns false. The sheet holds a second snapshot, against
 * which OnApply decides whether anything changed and whether to ask about the linked file.
 */
#include "terminal/input/hotspots/hotspot_sheet.h"

#include <algorithm>
#include <array>

#include "terminal/common/app_state.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/command_texts.h"
#include "terminal/input/hotspots/action_chooser.h"
#include "terminal/input/hotspots/hotspots.h"
#include "terminal/input/input_hooks.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/services_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/linked_file_dialog.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

// Pages count from 1 because ShowHotspotSheet takes 0 to mean no particular page.
enum PageNumber { kOptionsPage = 1, kListPage = 2 };
enum class DefineMode { Add = 1, Copy, Modify };

enum HelpContext : DWORD {
  kListHelp = 370,
  kOptionsHelp = 371,
  kAddHelp = 373,
  kModifyHelp = 374,
  kCopyHelp = 375,
};

// A list line holds up to 20 characters of the hotspot's text, blanks up to column 23, and then
// the action in the remaining 82 - 23 = 59 characters. The gap is thus at least three blanks wide.
constexpr size_t kListTextWidth = 20;
constexpr size_t kListActionColumn = 23;
constexpr size_t kListLineWidth = 82;
constexpr char kCut[] = "...";

// UndoState saves and restores these by position, so an option missing here would survive Cancel
// and go unnoticed by Unchanged.
constexpr SettingId kOptionSettings[] = {SettingId::HotspotsEnabled, SettingId::HotspotsVisible,
                                         SettingId::HotspotsModifiers, SettingId::HotspotsChord};

struct ModifierBox {
  int id;
  Modifier modifier;
};
constexpr ModifierBox kModifierBoxes[] = {
    {IDC_HOTSPOT_SHIFT, Modifier::Shift}, {IDC_HOTSPOT_CTRL, Modifier::Ctrl}, {IDC_HOTSPOT_ALT, Modifier::Alt}};
// The position in this array is the button's number within the stored chord value, so the order
// must stay as ChordButton and OnStore use it.
constexpr int kButtonRadios[] = {IDC_HOTSPOT_LEFT, IDC_HOTSPOT_MIDDLE, IDC_HOTSPOT_RIGHT};
constexpr int kChordButtons = 3;
constexpr DWORD kHelpLinkedHotspots = 372;

// Outlives the sheet, so that the next opening without a given page returns to the page last
// shown.
int startPage = kListPage;

// At most `width` characters; a text that does not fit ends in "...".
std::string FitListText(std::string_view text, size_t width) {
  if (text.size() <= width) return std::string{text};
  // The size of kCut counts its terminating null, hence the + 1: with width 20, 20 - 4 + 1 = 17
  // characters are kept and the dots fill the line to 20. The width must be at least 3, or the
  // unsigned subtraction wraps.
  return std::string{text.substr(0, width - std::size(kCut) + 1)} + kCut;
}

std::string DescribeHotspotAction(const KeyAction& action) {
  // An action without a value also comes this way and gives an empty description instead of the
  // name of a command.
  if (action.IsSingleCommand()) {
    return action ? LoadLangString(IDS_ACTION_COMMAND, {GetCommandDisplayName(action.Command())}) : "";
  }
  // Several items become one line in the order of the action, separated by commas; item kinds
  // without a case of their own are described as commands.
  std::string description;
  for (const ActionItem& item : action.Items()) {
    if (!description.empty()) description += ", ";
    switch (item.kind) {
      case ActionItem::Kind::BasicScript:
        description += LoadLangString(IDS_ACTION_BASIC_SCRIPT, {item.text});
        break;
      case ActionItem::Kind::BasicCommand:
        description += LoadLangString(IDS_ACTION_BASIC, {item.text});
        break;
      case ActionItem::Kind::YclScript:
        description += LoadLangString(IDS_ACTION_YCL_SCRIPT, {item.text});
        break;
      case ActionItem::Kind::YclCommand:
        description += LoadLangString(IDS_ACTION_COMMAND_LINE, {item.text});
        break;
      case ActionItem::Kind::Text:
        description += LoadLangString(IDS_ACTION_TRANSMIT, {item.text});
        break;
      default:
        description += LoadLangString(IDS_ACTION_COMMAND, {GetCommandDisplayName(item.command)});
        break;
    }
  }
  return description;
}

class DefineDialog : public HelpedDialog {
 public:
  DefineDialog(DefineMode mode, uint32_t id)
      : HelpedDialog(IDD_HOTSPOT_DEFINE, mode == DefineMode::Add    ? kAddHelp
                                         : mode == DefineMode::Copy ? kCopyHelp
                                                                    : kModifyHelp),
        mode_(mode),
        id_(id) {}

  // The id of the record to select afterwards. For Add and Copy it is the new record's id once
  // OnOk has succeeded; for Modify it stays the id passed in.
  uint32_t Stored() const { return id_; }

 private:
  void OnInit() override {
    // The chooser works on the dialog's controls and so is made here, not in the constructor. It
    // must come before the fields are filled: setting an edit control's text can send a change
    // notification, and OnCommand uses the chooser without a check.
    chooser_.emplace(
        *this, false, false,
        [this](bool holds) {
          chooserHolds_ = holds;
          FollowControls();
        },
        IDC_HOTSPOT_ACTION_FRAME);
    // Copy and Modify both start from the stored record; should the id no longer be in the list,
    // the fields start out as for Add.
    if (mode_ != DefineMode::Add) record_ = CurrentHotspots().GetHotspot(id_).value_or(Hotspot{});
    // Modify keeps the title from the dialog template.
    if (mode_ != DefineMode::Modify)
      SetWindowTextA(Hwnd(),
                     LoadLangString(mode_ == DefineMode::Add ? IDS_HOTSPOT_ADD_TITLE : IDS_HOTSPOT_COPY_TITLE).c_str());
    Item(IDC_HOTSPOT_TEXT).LimitText(kHotspotTextLimit);
    Item(IDC_HOTSPOT_DESCRIPTION).LimitText(kHotspotDescriptionLimit);
    Item(IDC_HOTSPOT_TEXT).SetText(record_.text);
    Item(IDC_HOTSPOT_DESCRIPTION).SetText(record_.description);
    Item(IDC_HOTSPOT_MATCH_CASE).SetChecked(record_.matchCase);
    Item(IDC_HOTSPOT_WHOLE_WORD).SetChecked(record_.wholeWord);
    Item(IDC_HOTSPOT_EXTEND).SetChecked(record_.extend);
    Item(record_.fixedPosition ? IDC_HOTSPOT_FIXED : IDC_HOTSPOT_ANYWHERE).SetChecked(true);
    Item(IDC_HOTSPOT_COLUMN_RULE).SetChecked(record_.fixedPosition && record_.columnRule);
    // Columns are stored from 0 but shown from 1, so a stored 4 appears as 5. A negative value
    // means no column and leaves the field empty.
    if (record_.column >= 0) Item(IDC_HOTSPOT_COLUMN).SetNumber(record_.column + 1);
    // The far-east user interface shows the texts in its own font.
    if (usek::IsDoubleByteSystem()) {
      for (const int id : {IDC_HOTSPOT_TEXT, IDC_HOTSPOT_DESCRIPTION})
        Item(id).Send(WM_SETFONT, reinterpret_cast<WPARAM>(usek::DialogFont()), FALSE);
    }
    chooser_->ShowActionInChooser(record_.action);
    // Asked directly, so that the first state of the OK button does not depend on the callback
    // having run while the chooser was filled.
    chooserHolds_ = chooser_->HoldsSomething();
    FollowControls();
  }

  // Derives the enabled state of the controls from what they hold now, so it can be called after
  // any change. Disabling leaves ticks and text in place: a ticked whole-word box is still stored
  // while the extend box greys it.
  void FollowControls() const {
    const bool fixed = Item(IDC_HOTSPOT_FIXED).Checked();
    Item(IDC_HOTSPOT_COLUMN_RULE).Enable(fixed);
    Item(IDC_HOTSPOT_COLUMN).Enable(fixed);
    Item(IDC_HOTSPOT_WHOLE_WORD).Enable(!Item(IDC_HOTSPOT_EXTEND).Checked());
    // A hotspot needs both a text to find and an action.
    Item(IDOK).Enable(!Item(IDC_HOTSPOT_TEXT).Text().empty() && chooserHolds_);
  }

  void OnCommand(int id, int code) override {
    chooser_->OnCommand(id, code);
    FollowControls();
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Messages can arrive before OnInit has made the chooser; these go straight to the base class.
    if (const auto handled = chooser_ ? chooser_->OnMessage(message, wParam, lParam) : std::nullopt) return handled;
    return HelpedDialog::OnMessage(message, wParam, lParam);
  }

  bool OnOk() override {
    const auto column = Item(IDC_HOTSPOT_COLUMN).Number();
    const bool fixed = Item(IDC_HOTSPOT_FIXED).Checked();
    // The box keeps its tick while disabled, so it counts only together with the fixed position.
    const bool columnRule = fixed && Item(IDC_HOTSPOT_COLUMN_RULE).Checked();
    const int width = GetSetting(SettingId::DisplayColumns);
    const bool columnGiven = !Item(IDC_HOTSPOT_COLUMN).Text().empty();
    // An empty column is accepted unless the column rule needs one. On a display of 80 columns, 1
    // to 80 pass and are stored as 0 to 79; 0, 81 and unreadable text are refused.
    if ((columnGiven || columnRule) && (!column || *column < 1 || *column > width)) {
      ShowMessage(IDS_FIELD_OUT_OF_RANGE, kWarning,
                  {LoadLangString(IDS_HOTSPOT_COLUMN_NAME), "1", std::to_string(width)});
      Item(IDC_HOTSPOT_COLUMN).Focus();
      return false;
    }
    // Works on a copy, so that a refusal further down leaves record_ as it was loaded.
    Hotspot record = record_;
    record.text = Item(IDC_HOTSPOT_TEXT).Text();
    record.description = Item(IDC_HOTSPOT_DESCRIPTION).Text();
    record.matchCase = Item(IDC_HOTSPOT_MATCH_CASE).Checked();
    record.wholeWord = Item(IDC_HOTSPOT_WHOLE_WORD).Checked();
    record.extend = Item(IDC_HOTSPOT_EXTEND).Checked();
    record.fixedPosition = fixed;
    record.columnRule = columnRule;
    // The dialog stores no row, row rule or third text; a copied or modified record that had them
    // loses them here.
    record.rowRule = false;
    record.row = 0;
    record.column = columnGiven && column ? static_cast<int16_t>(*column - 1) : kNoHotspotColumn;
    record.thirdText.clear();
    const auto action = chooser_->ReadActionChooser();
    // ReadActionChooser has already told the user why, so the dialog just stays open.
    if (!action) return false;
    record.action = *action;
    // A copy still carries the id of its source, which must be cleared before it is added as a
    // record of its own. Modify keeps the id.
    if (mode_ != DefineMode::Modify) record.id = 0;
    if (CurrentHotspots().FindEqualHotspot(record)) {
      ShowMessage(IDS_HOTSPOT_DUPLICATE, kWarning);
      return false;
    }
    if (mode_ == DefineMode::Modify) {
      CurrentHotspots().ReplaceHotspot(record);
    } else {
      id_ = CurrentHotspots().AddHotspot(std::move(record));
    }
    return true;
  }

  DefineMode mode_;
  uint32_t id_;
  Hotspot record_;
  std::optional<ActionChooser> chooser_;
  bool chooserHolds_ = false;  // as the chooser reports it
};

class ListPage : public usek::Page {
 public:
  ListPage() : Page(kListPage, IDD_HOTSPOT_LIST_PAGE, IDS_HOTSPOT_LIST_PAGE, kListHelp) {
    contextHelpTable = IDD_HOTSPOT_LIST_PAGE;
  }

 private:
  void OnStart() override { Refill(0); }

  // Rebuilds the list from the sorted records and selects the one with the given id. When no id
  // matches, as with the 0 passed after a removal, the first line is selected, so a list with
  // entries does not end up without a selection.
  void Refill(uint32_t selected) {
    CurrentHotspots().SortHotspotList();
    const win::ListControl list = List(IDC_HOTSPOT_LIST);
    list.Clear();
    for (const Hotspot& record : CurrentHotspots().Records()) {
      std::string line = FitListText(record.text, kListTextWidth);
      line.resize(kListActionColumn, ' ');
      line += FitListText(DescribeHotspotAction(record.action), kListLineWidth - kListActionColumn);
      // The id travels as item data, so SelectedIds can name records without relying on their
      // position in the list.
      const int index = list.Add(line, record.id);
      if (record.id == selected) list.Send(LB_SETSEL, TRUE, index);
    }
    if (list.Count() > 0 && list.Send(LB_GETSELCOUNT) == 0) list.Send(LB_SETSEL, TRUE, 0);
    // Selecting by message sends no LBN_SELCHANGE, so the buttons have to be updated here.
    FollowSelection();
  }

  std::vector<uint32_t> SelectedIds() const {
    const win::ListControl list = List(IDC_HOTSPOT_LIST);
    std::vector<uint32_t> ids;
    for (int i = 0; i < list.Count(); ++i) {
      // LB_GETSEL answers with a negative value on error, hence the comparison with 0 instead of a
      // plain truth test.
      if (list.Send(LB_GETSEL, i) > 0) ids.push_back(static_cast<uint32_t>(list.ItemData(i)));
    }
    return ids;
  }

  void FollowSelection() const {
    const size_t selected = SelectedIds().size();
    Item(IDC_HOTSPOT_COPY).Enable(selected == 1);
    Item(IDC_HOTSPOT_MODIFY).Enable(selected == 1);
    Item(IDC_HOTSPOT_REMOVE).Enable(selected > 0);
  }

  void Define(DefineMode mode) {
    const std::vector<uint32_t> ids = SelectedIds();
    // A double click arrives here without passing through the buttons, so their disabled state
    // does not replace this check.
    if (mode != DefineMode::Add && ids.size() != 1) return;
    DefineDialog dialog(mode, ids.empty() ? 0 : ids.back());
    const auto owner = UseDialogOwner(Hwnd());
    if (!dialog.Run()) return;
    Sheet().MarkChanged();
    Refill(dialog.Stored());
  }

  void OnCommand(int id, int code) override {
    switch (id) {
      case IDC_HOTSPOT_ADD:
        return Define(DefineMode::Add);
      case IDC_HOTSPOT_COPY:
        return Define(DefineMode::Copy);
      case IDC_HOTSPOT_MODIFY:
        return Define(DefineMode::Modify);
      case IDC_HOTSPOT_REMOVE:
        // SelectedIds returns its own vector, so removing records does not disturb the loop.
        for (const uint32_t selected : SelectedIds()) CurrentHotspots().RemoveHotspot(selected);
        Sheet().MarkChanged();
        return Refill(0);
      case IDC_HOTSPOT_LIST:
        if (code == LBN_DBLCLK) return Define(DefineMode::Modify);
        if (code == LBN_SELCHANGE) FollowSelection();
        return;
      default:
        return;
    }
  }

  void OnDefaults(usek::DefaultsScope scope) override {
    CreateDefaultHotspots(scope == usek::DefaultsScope::AllPages
                              ? DefaultHotspotsPart::List | DefaultHotspotsPart::Options
                              : DefaultHotspotsParts{DefaultHotspotsPart::List});
  }

  // Coming back from the terminal, a selection within one row becomes a new hotspot.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // lParam is the window losing the activation; it is null when that window belongs to another
    // application, and then nothing is taken.
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && lParam) {
      const auto previous = reinterpret_cast<HWND>(lParam);
      if (previous == MainWindow() || IsChild(MainWindow(), previous)) TakeSelection();
    }
    return Page::OnMessage(message, wParam, lParam);
  }

  void TakeSelection() {
    std::optional<Hotspot> record = HotspotFromSelection();
    // A selection equal to an existing hotspot is passed over silently and stays selected.
    if (!record || CurrentHotspots().FindEqualHotspot(*record)) return;
    const uint32_t id = CurrentHotspots().AddHotspot(std::move(*record));
    // Without this, the next return from the terminal could add the hotspot again after the user
    // had removed it.
    CancelSelection();
    Sheet().MarkChanged();
    Refill(id);
  }
};

class OptionsPage : public usek::Page {
 public:
  OptionsPage() : Page(kOptionsPage, IDD_HOTSPOT_OPTIONS_PAGE, IDS_HOTSPOT_OPTIONS_PAGE, kOptionsHelp) {
    contextHelpTable = IDD_HOTSPOT_OPTIONS_PAGE;
  }

 private:
  void OnStart() override {
    const auto chord = static_cast<HotspotChord>(GetSetting(SettingId::HotspotsChord));
    const bool enabled = IsSettingOn(SettingId::HotspotsEnabled);
    visible_ = IsSettingOn(SettingId::HotspotsVisible);
    Item(IDC_HOTSPOT_ENABLED).SetChecked(enabled);
    for (int button = 0; button < kChordButtons; ++button)
      Item(kButtonRadios[button]).SetChecked(button == ChordButton(chord));
    Item(IDC_HOTSPOT_SECOND_CLICK).SetChecked(IsSecondClickChord(chord));
    const auto modifiers = Modifiers::FromBits(static_cast<uint8_t>(GetSetting(SettingId::HotspotsModifiers)));
    for (const ModifierBox& box : kModifierBoxes) Item(box.id).SetChecked(modifiers.Has(box.modifier));
    // A control whose setting is locked is grey.
    Item(IDC_HOTSPOT_ENABLED).Enable(IsSettingModifiable(SettingId::HotspotsEnabled));
    Item(IDC_HOTSPOT_SECOND_CLICK).Enable(IsSettingModifiable(SettingId::HotspotsChord));
    for (const int id : kButtonRadios) Item(id).Enable(IsSettingModifiable(SettingId::HotspotsChord));
    for (const ModifierBox& box : kModifierBoxes)
      Item(box.id).Enable(IsSettingModifiable(SettingId::HotspotsModifiers));
    FollowEnabled();
  }

  // While hotspots are off, the visible box is shown grey and unticked, and visible_ remembers the
  // user's choice. Setting the tick by program sends no click, so OnCommand does not overwrite
  // that memory.
  void FollowEnabled() const {
    const bool enabled = Item(IDC_HOTSPOT_ENABLED).Checked();
    Item(IDC_HOTSPOT_VISIBLE).Enable(enabled && IsSettingModifiable(SettingId::HotspotsVisible));
    Item(IDC_HOTSPOT_VISIBLE).SetChecked(enabled && visible_);
  }

  void OnCommand(int id, int) override {
    if (id == IDC_HOTSPOT_ENABLED) FollowEnabled();
    if (id == IDC_HOTSPOT_VISIBLE) visible_ = Item(IDC_HOTSPOT_VISIBLE).Checked();
    Sheet().MarkChanged();
  }

  bool OnStore() override {
    const bool enabled = Item(IDC_HOTSPOT_ENABLED).Checked();
    SetSetting(SettingId::HotspotsEnabled, enabled);
    // With hotspots off the box is unticked whatever the choice was, so the remembered value is
    // stored instead.
    SetSetting(SettingId::HotspotsVisible, enabled ? Item(IDC_HOTSPOT_VISIBLE).Checked() : visible_);
    Modifiers modifiers;
    for (const ModifierBox& box : kModifierBoxes) modifiers.Set(box.modifier, Item(box.id).Checked());
    SetSetting(SettingId::HotspotsModifiers, modifiers.Bits());
    // Stops at the first ticked radio; if neither of the first two is ticked, the last button is
    // taken without being tested.
    int button = 0;
    while (button < kChordButtons - 1 && !Item(kButtonRadios[button]).Checked()) ++button;
    // One number holds both choices: 0 to 2 are the buttons with a single click, 3 to 5 the same
    // buttons with the second click. The right button with the second click gives 2 + 3 * 1 = 5.
    SetSetting(SettingId::HotspotsChord, button + kChordButtons * Item(IDC_HOTSPOT_SECOND_CLICK).Checked());
    return true;
  }

  void OnDefaults(usek::DefaultsScope scope) override {
    CreateDefaultHotspots(scope == usek::DefaultsScope::AllPages
                              ? DefaultHotspotsPart::List | DefaultHotspotsPart::Options
                              : DefaultHotspotsParts{DefaultHotspotsPart::Options});
  }

  bool visible_ = true;
};

// What Cancel puts back.
struct UndoState {
  // The initializers copy the state at the moment of construction, so the object has to be made
  // before the first change.
  HotspotList list = CurrentHotspots();
  std::array<int, std::size(kOptionSettings)> options{};
  std::string linkedFile = GetSettingString(SettingId::LinkedHotspots);

  UndoState() {
    for (size_t i = 0; i < options.size(); ++i) options[i] = GetSetting(kOptionSettings[i]);
  }

  // Compares the options and the list, but not the name of the linked file.
  bool Unchanged() const {
    for (size_t i = 0; i < options.size(); ++i) {
      if (options[i] != GetSetting(kOptionSettings[i])) return false;
    }
    return list == CurrentHotspots();
  }

  void Restore() const {
    CurrentHotspots() = list;
    for (size_t i = 0; i < options.size(); ++i) SetSetting(kOptionSettings[i], options[i]);
    SetSettingText(SettingId::LinkedHotspots, linkedFile);
  }
};

class HotspotSheet : public SetupSheet {
 public:
  HotspotSheet() : SetupSheet(LoadLangString(IDS_HOTSPOT_SHEET_TITLE)) {
    // Each page is available only while its own command is switched on.
    options_.available = FindCommandDescriptor(CommandId::HotspotsSettings).switchedOn;
    list_.available = FindCommandDescriptor(CommandId::HotspotsDefined).switchedOn;
    Add(options_);
    Add(list_);
  }

  bool Available() const { return options_.available || list_.available; }

 private:
  // The terminal stays usable, so that its text can be selected for a new hotspot. OK alone stores: what Cancel puts
  // back is what the sheet opened with.
  void OnOpen() override {
    HideApply();
    EnableWindow(MainWindow(), TRUE);
    const std::string title = LoadLangString(IDS_HOTSPOT_SHEET_TITLE);
    SetWindowTextA(Hwnd(), LinkedTitle(GetSettingString(SettingId::LinkedHotspots), title).c_str());
  }

  // The pages have stored their values, so that a saved linked document holds them; Cancel in the question keeps
  // the sheet open, and the sheet's own Cancel puts everything back.
  bool OnApply() override {
    // Comes before the comparison, so the terminal is redrawn even when nothing has changed.
    InvalidateTerminal();
    if (undo_.Unchanged()) return true;
    SetSettingsModified(SettingsPart::Hotspots);
    const std::string linked = GetSettingString(SettingId::LinkedHotspots);
    if (linked.empty()) return true;
    switch (AskAboutLinkedFile(Hwnd(), linked, kHelpLinkedHotspots)) {
      case LinkedFileChoice::Unasked:
        return true;
      case LinkedFileChoice::Cancel:
        return false;
      case LinkedFileChoice::Unlink:
        // The hotspots stay marked as modified, since they were saved nowhere; the link is marked
        // in addition.
        SetSettingText(SettingId::LinkedHotspots, "");
        SetSettingsModified(SettingsPart::HotspotsLink);
        return true;
      case LinkedFileChoice::Save:
        // A failed save still lets the sheet close, but the hotspots then remain marked as
        // modified.
        if (InputUp().SaveDocumentFile(DocumentKind::Hotspots, linked)) ClearSettingsModified(SettingsPart::Hotspots);
        return true;
    }
    return true;
  }

  // Hotspots made from the defaults are no longer the linked document's.
  void OnDefaults(usek::DefaultsScope) override {
    SetSettingText(SettingId::LinkedHotspots, "");
    SetWindowTextA(Hwnd(), LoadLangString(IDS_HOTSPOT_DEFAULT_TITLE).c_str());
  }

  OptionsPage options_;
  ListPage list_;
  UndoState undo_;
};

}  // namespace

void ShowHotspotSheet(int page) {
  HotspotSheet sheet;
  if (!sheet.Available()) return;
  if (page != 0) startPage = page;
  // Holds until the function returns, and so for the whole time that the main window is enabled
  // beside the sheet.
  const ScopedFlags restricted(App().mode, AppMode::RestrictedCommands);
  const UndoState undo;
  if (!sheet.Run(DialogOwner(), startPage)) undo.Restore();
  // A current page of 0 leaves the remembered page as it was.
  startPage = sheet.CurrentPage() != 0 ? sheet.CurrentPage() : startPage;
  // Comes after a possible Restore, so that the terminal is redrawn with the hotspots finally in
  // force.
  InvalidateTerminal();
}

}  // namespace terminal
