// The view-setup-settings dialog: every setting of the session with its value, by descriptive name or as the
// statement that sets it, edited one at a time and written back through the core when the dialog ends with OK.
#include <algorithm>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/text.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/dialog/base/messages.h"
#include "hostsession/dialog/base/text_utils.h"
#include "hostsession/dialog/framework/dialog_object.h"
#include "hostsession/dialog/q7dialog.h"
#include "hostsession/dialog/standard/file_request.h"
#include "hostsession/dialog/standard/standard_dialogs.h"

namespace q7dlg {

namespace {

// Lists the session's settings and edits them on working copies, which reach the session only when
// OK runs the set commands. Collect builds one Entry per setting, FillList shows those that pass
// the filter, and ShowEditor puts the selected entry into the control that suits its kind.
// CommitEditor takes the control's value back and must succeed before the row, the filter or the
// mode changes, or the dialog ends with OK. A list row carries the index of its entry, because
// sorting and filtering part the two orders.
enum Control : int {
  kFilter = Q7_ID_COMBO_FIRST,
  kMode = Q7_ID_COMBO_FIRST + 1,
  kChoices = Q7_ID_COMBO_FIRST + 2,
  kList = Q7_ID_LIST_FIRST,
  kNumber = Q7_ID_EDIT_FIRST,
  kText = Q7_ID_EDIT_FIRST + 1,
  kHidden = Q7_ID_EDIT_FIRST + 2,
  kBrowse = 301,
  kRevert = 302,
  kCurrent = 303,
  kRevertAll = 304,
};
enum class Editor { Number, Choices, Text, Hidden, FileName };
enum Filter : int { kAll = 0, kChangedFromDefault = 1, kChangedSinceStart = 2 };
enum Mode : int { kNames = 0, kStatements = 1 };
constexpr UINT kGroup = Q7_GROUP_SHELL;
// The order must match Filter and kModeTexts must match Mode, since the selected combo index is
// used directly as the enum value.
constexpr UINT kFilterTexts[] = {11, 12, 13};
constexpr UINT kModeTexts[] = {9, 10};
constexpr UINT kHexSetting = 188;
// Gets the list of choices even though the core calls it ranged.
constexpr UINT kAlwaysChoices = 83;
constexpr UINT kScriptSetting = 50;
constexpr UINT kScriptArgumentsSetting = 51;
constexpr UINT kFontSetting = 52;
// These get the text editor with the browse button beside it.
constexpr UINT kFileSettings[] = {kScriptSetting, kFontSetting};
// The file dialogs that choose a script to run and a font file.
constexpr int kScriptDialog = 8;
constexpr int kFontDialog = 9;
// The text whose first word the session's services convert and approve.
constexpr UINT kCheckedText = UINT(q7::Setting::TransferStatus);
constexpr UINT kRefusedMessage = 2;
// What a recording may write depends on the script language.
constexpr UINT kRecordingStyle = UINT(q7::Setting::RecordingStyle);
constexpr UINT kScriptLanguage = UINT(q7::Setting::ScriptLanguage);
constexpr LONG kBasicStyles[] = {0, 1, 2};
constexpr LONG kCommandLanguageStyles[] = {3, 4};
constexpr LONG kPlainStyles[] = {0};
enum ScriptLanguageValue : LONG { kBasic = 1, kCommandLanguage = 2 };
// Nonzero selects the short statement style, "name = value"; 0 selects the call of a set command.
constexpr UINT kStatementStyle = 267;
constexpr size_t kNoteRoom = 512;
constexpr size_t kNameRoom = 110;
constexpr DWORD kHelp = 264;
// The core's texts of a row's tip, in its shell group.
enum TipText : UINT {
  kUnsignedRange = 4,
  kSignedRange = 5,
  kHexRange = 6,
  kOtherKind = 7,
  kReferenceLine = 14,
};
constexpr char kInternalError[] = "*Internal Error*";
constexpr char kHiddenValue[] = "********";
// Booleans as statements write them.
constexpr char kTrue[] = "True";
constexpr char kFalse[] = "False";

// The working copy of one setting. Text settings use text, the others number; editor decides which
// control shows it.
struct Entry {
  UINT id;
  bool changeable;
  LONG number;
  std::string text;
  Editor editor;
};

// What the next opening for the same client restores: the mode and the selected setting. The
// filter is not kept.
struct Remembered {
  int mode = kNames;
  UINT setting = 0;
};

// Keyed by the client's address, so an entry must be erased when its client goes; a later client
// at the same address would otherwise inherit it.
std::map<const DialogClient*, Remembered>& Memory() {
  static std::map<const DialogClient*, Remembered> memory;
  return memory;
}

}  // namespace

void ForgetViewSetupMemory(const DialogClient* client) { Memory().erase(client); }

namespace {

class ViewSetupSettings : public DialogObject {
 public:
  ViewSetupSettings(DialogClient& client) : DialogObject(client.session, client.owner), client_(client) {}

 protected:
  void OnInitDialog(HWND window) override {
    DialogObject::OnInitDialog(window);
    // Collect runs within this call, so entries_ is complete before the list is filled. It does
    // not grow afterwards, which keeps the pointers from Selected and EntryOf valid.
    q7::EnumerateSettings(session_, Collect, LPARAM(this));
    Fill(kFilter, kFilterTexts);
    Fill(kMode, kModeTexts);
    SendDlgItemMessageA(window, kFilter, CB_SETCURSEL, 0, 0);
    // For a client seen for the first time this creates the default memory: descriptive names and
    // setting 0, which makes FillList take the first row unless a setting has the id 0.
    const Remembered& memory = Memory()[&client_];
    mode_ = memory.mode;
    SendDlgItemMessageA(window, kMode, CB_SETCURSEL, WPARAM(mode_), 0);
    for (int id : {int(kNumber), int(kChoices), int(kText), int(kHidden), int(kBrowse)}) ShowItem(id, false);
    // The list tells which row the pointer rests on, and shows that row's tip.
    const HWND list = GetDlgItem(window, kList);
    vcSetStyle(list, vcGetStyle(list) | kStyle20000);
    FillList(memory.setting);
  }

  INT_PTR OnSlot(int slot, INT_PTR a, INT_PTR b, INT_PTR c) override {
    if (slot == kOnListNotifyA) {
      ShowTipOf(int(a));
    } else if (slot == kOnListSelect) {
      const int row = int(SendDlgItemMessageA(window_, kList, LB_GETCURSEL, 0, 0));
      // The list has already moved, but row_ still names the old row, so the commit goes to the
      // entry whose value is in the editor. Only then may row_ follow.
      if (!CommitEditor()) {
        // After a refusal the selection returns to the row being edited, and the base class does
        // not hear of the change.
        SendDlgItemMessageA(window_, kList, LB_SETCURSEL, WPARAM(row_), 0);
        return 0;
      }
      row_ = row;
      ShowEditor();
    } else if (slot == kOnComboSelect + (kFilter - Q7_ID_COMBO_FIRST) ||
               slot == kOnComboSelect + (kMode - Q7_ID_COMBO_FIRST)) {
      // The filter combo is the first of the combos, so its slot is kOnComboSelect itself.
      const bool filter = slot == kOnComboSelect;
      if (!CommitEditor()) {
        // Puts back the old index of the combo that the user changed; filter_ and mode_ are still
        // the old values here.
        SendDlgItemMessageA(window_, filter ? kFilter : kMode, CB_SETCURSEL, filter ? filter_ : mode_, 0);
        return 0;
      }
      filter_ = int(SendDlgItemMessageA(window_, kFilter, CB_GETCURSEL, 0, 0));
      mode_ = int(SendDlgItemMessageA(window_, kMode, CB_GETCURSEL, 0, 0));
      // The mode changes the row texts and with them the sort order, so the list is built anew.
      // SelectedSetting is evaluated first, while row_ still fits the old rows.
      FillList(SelectedSetting());
    } else if (slot == kOnButton + (kRevert - Q7_ID_BUTTON_FIRST)) {
      // Loads the default into the working copy. What was typed in the editor is dropped, not
      // committed, because ShowEditor overwrites it.
      if (Entry* entry = Selected()) LoadReference(*entry);
      ShowEditor();
    } else if (slot == kOnButton + (kCurrent - Q7_ID_BUTTON_FIRST)) {
      // Goes back to the value that the session has now, undoing the edits made to this entry.
      if (Entry* entry = Selected()) LoadCurrent(*entry);
      ShowEditor();
    } else if (slot == kOnButton + (kBrowse - Q7_ID_BUTTON_FIRST)) {
      Browse();
    } else if (slot == kOnButton + (kRevertAll - Q7_ID_BUTTON_FIRST)) {
      for (Entry& entry : entries_) {
        if (Changed(entry)) LoadReference(entry);
      }
      FillList(SelectedSetting());
    }
    return DialogObject::OnSlot(slot, a, b, c);
  }

  void OnOK() override {
    // A refused value keeps the dialog open, and nothing has been written at that point.
    if (!CommitEditor()) return;
    const q7::ApplicationRecord* names = q7::GetApplicationRecord(session_);
    for (const Entry& entry : entries_) {
      // Compared with the session's value at this moment, so an entry edited and then put back
      // causes no command. Without the application record no command numbers are known and nothing
      // is written.
      if (!names || !Changed(entry)) continue;
      const bool text =
          entry.editor == Editor::Text || entry.editor == Editor::Hidden || entry.editor == Editor::FileName;
      // The set command takes the setting's id and then its value, a pointer for texts and the
      // number itself otherwise; the remaining words are zero.
      INT_PTR words[q7::kCommandWords] = {INT_PTR(entry.id),
                                          text ? INT_PTR(entry.text.c_str()) : INT_PTR(entry.number)};
      q7::RunCommand(processor_, UINT(text ? names->setTextId : names->setNumberId), q7::kOriginDialog,
                     UINT(q7::CommandMode::NowOrQueued), words);
    }
    // Read before the dialog ends, because SelectedSetting asks the list box.
    Memory()[&client_] = {mode_, SelectedSetting()};
    EndDialogWith(IDOK);
  }

  void OnCancel() override {
    // Mode and row are remembered after a cancel too; only the edited values are given up.
    Memory()[&client_] = {mode_, SelectedSetting()};
    DialogObject::OnCancel();
  }

  DWORD GetHelpContext() override { return kHelp; }

 private:
  static BOOL WINAPI Collect(q7::Instance instance, UINT setting, LPARAM context) {
    auto* dialog = reinterpret_cast<ViewSetupSettings*>(context);
    Entry entry{setting, q7::CanChangeSetting(dialog->application_, setting) != FALSE, 0, "", Editor::Text};
    const UINT kind = q7::GetSettingKind(instance, setting);
    // Binary settings have no editor and are left out; TRUE goes back as it does for the listed
    // ones.
    if (kind == UINT(q7::SettingKind::Binary)) return TRUE;
    if (kind == UINT(q7::SettingKind::Number)) {
      // A number with a range is typed, one without is chosen from its values; kAlwaysChoices is
      // the exception.
      const bool ranged = q7::IsSettingRanged(instance, setting) && setting != kAlwaysChoices;
      entry.editor = ranged ? Editor::Number : Editor::Choices;
    } else if (std::ranges::find(kFileSettings, setting) != std::end(kFileSettings)) {
      // File settings are tested before password-like ones, so a setting that is both gets the
      // file editor.
      entry.editor = Editor::FileName;
    } else if (q7::IsSettingPasswordLike(instance, setting)) {
      entry.editor = Editor::Hidden;
    }
    dialog->LoadCurrent(entry);
    dialog->entries_.push_back(entry);
    return TRUE;
  }

  void Fill(int id, std::span<const UINT> texts) const {
    for (UINT number : texts) {
      char text[128] = "";
      q7::LoadCoreString(session_, kGroup, number, text, sizeof text);
      SendDlgItemMessageA(window_, id, CB_ADDSTRING, 0, LPARAM(text));
    }
  }

  bool IsText(const Entry& entry) const {
    return q7::GetSettingKind(session_, entry.id) == UINT(q7::SettingKind::Text);
  }

  void LoadCurrent(Entry& entry) const {
    // Fills only the member that the setting's kind uses; the other keeps what it had.
    if (IsText(entry)) {
      entry.text = GetSettingText(entry.id);
    } else {
      entry.number = GetSettingNumber(entry.id);
    }
  }

  void LoadReference(Entry& entry) const {
    char text[261] = "";
    // The core may write both outputs, but the text is taken over only for text settings. 261
    // leaves room for 260 characters and the terminator.
    q7::GetSettingDefault(session_, entry.id, &entry.number, text, sizeof text);
    if (IsText(entry)) entry.text = text;
  }

  // Compares the working copy with the session's present value; Differs compares it with the
  // default or the starting value instead.
  bool Changed(const Entry& entry) const {
    if (IsText(entry)) return entry.text != GetSettingText(entry.id);
    return entry.number != GetSettingNumber(entry.id);
  }

  bool Differs(const Entry& entry, bool fromDefault) const {
    LONG number = 0;
    char text[261] = "";
    if (fromDefault) {
      q7::GetSettingDefault(session_, entry.id, &number, text, sizeof text);
    } else {
      q7::GetSettingStartValue(session_, entry.id, &number, text, sizeof text);
    }
    // Uses the working copy, so an edit not yet written already counts for the filters.
    return IsText(entry) ? entry.text != text : entry.number != number;
  }

  std::string RowText(const Entry& entry) const {
    char name[kNameRoom] = "";
    if (mode_ == kNames) {
      q7::GetSettingDescription(session_, entry.id, name, sizeof name);
      return name;
    }
    // The style also decides which form of the name is asked for, here as in StatementOf, so rows
    // and statements show the same name.
    const bool shortStyle = GetSettingNumber(kStatementStyle) != 0;
    q7::GetSettingStatementName(session_, entry.id, shortStyle ? 2 : 0, name, sizeof name);
    return name;
  }

  // Rebuilds the rows for the present filter and mode and selects the setting with the id keep, or
  // the first row when it is not listed.
  void FillList(UINT keep) {
    const HWND list = GetDlgItem(window_, kList);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      if (filter_ != kAll && !Differs(entry, filter_ == kChangedFromDefault)) continue;
      const int row = int(SendMessageA(list, LB_ADDSTRING, 0, LPARAM(RowText(entry).c_str())));
      if (row < 0) continue;
      // The row keeps the entry's index: with the filter on, the third row may well be entry 40.
      SendMessageA(list, LB_SETITEMDATA, WPARAM(row), LPARAM(i));
    }
    const int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    // The list sorts its rows, so a row's place is known only once all are in.
    int select = 0;
    for (int row = 0; row < count; ++row) {
      const LRESULT index = SendMessageA(list, LB_GETITEMDATA, WPARAM(row), 0);
      if (index >= 0 && size_t(index) < entries_.size() && entries_[size_t(index)].id == keep) select = row;
    }
    for (int id : {int(kRevert), int(kCurrent), int(kRevertAll)}) EnableItem(id, count > 0);
    // An empty list gives -1, for which Selected returns null, so the editors are hidden and a
    // commit has nothing to do.
    row_ = count > 0 ? select : -1;
    if (count > 0) SendMessageA(list, LB_SETCURSEL, WPARAM(select), 0);
    // Called directly, because a list box sends no selection notice for LB_SETCURSEL.
    ShowEditor();
  }

  void ShowTipOf(int row) {
    const HWND list = GetDlgItem(window_, kList);
    // A pointer over no row, or a row without valid data, clears the tip so that the last one does
    // not linger.
    const LRESULT index = row >= 0 ? SendMessageA(list, LB_GETITEMDATA, WPARAM(row), 0) : LB_ERR;
    if (index < 0 || size_t(index) >= entries_.size()) {
      vcSetTipText(list, "");
      return;
    }
    vcSetTipText(list, TipOf(entries_[size_t(index)]).c_str());
  }

  std::string ShellText(UINT number) const {
    char text[256] = "";
    q7::LoadCoreString(session_, kGroup, number, text, sizeof text);
    return text;
  }

  // A number as its editor shows it: hexadecimal for the one setting kept so, signed where the range is.
  std::string NumberText(const Entry& entry, LONG number) const {
    LONG low = 0;
    // The sign of the minimum decides the format. With a minimum of -10 the value -1 reads "-1";
    // with a minimum of 0 the same bits read "4294967295". In the hexadecimal setting 255 reads
    // "0xFF".
    q7::GetSettingMinimum(session_, entry.id, &low, nullptr, nullptr);
    char text[40] = "";
    wsprintfA(text, entry.id == kHexSetting ? "0x%lX" : low < 0 ? "%li" : "%lu", number);
    return text;
  }

  // A value's name from the core: as the user reads it, or as a statement writes it (True or False for a boolean).
  std::string ChoiceName(const Entry& entry, LONG number, bool statement) const {
    const q7::ApplicationRecord* names = q7::GetApplicationRecord(session_);
    const UINT command = names ? UINT(names->setNumberId) : 0;
    char text[128] = "";
    // Value names are looked up as if the set command were being written, so the pair has the
    // order of its arguments: id, then value.
    INT_PTR pair[2] = {INT_PTR(entry.id), INT_PTR(number)};
    if (!statement) {
      q7::GetValueName(session_, command, 1, pair, text, sizeof text);
    } else if (q7::IsBooleanSetting(session_, command, 1, pair, text)) {
      return number ? kTrue : kFalse;
    } else {
      q7::GetValueStatementName(session_, command, 1, pair, text, sizeof text);
    }
    // When the core has no name for the value, its decimal number stands in, so a row of the
    // choices is not left blank.
    if (!text[0] || std::string_view{text} == kInternalError) return std::to_string(number);
    return text;
  }

  // A value as the tip and the statement show it: texts between double quotes, hidden texts as asterisks; named
  // values as the rows are shown, or as statements write them.
  std::string ValueText(const Entry& entry, LONG number, const std::string& text, bool statement = false) const {
    switch (entry.editor) {
      case Editor::Number:
        return NumberText(entry, number);
      case Editor::Choices:
        return ChoiceName(entry, number, statement || mode_ == kStatements);
      case Editor::Hidden:
        // Drawn from a constant of eight asterisks, so neither the text nor its length shows in
        // tips and statements.
        return "\"" + std::string{kHiddenValue} + "\"";
      case Editor::Text:
      case Editor::FileName:
        break;
    }
    return "\"" + text + "\"";
  }

  std::string RangeLine(const Entry& entry) const {
    // Only typed numbers have limits to show; the other editors share one line of text.
    if (entry.editor != Editor::Number) return ShellText(kOtherKind);
    LONG low = 0, high = 0;
    q7::GetSettingMinimum(session_, entry.id, &low, nullptr, nullptr);
    q7::GetSettingMaximum(session_, entry.id, &high, nullptr, nullptr);
    // The format must suit the sign, as in NumberText: the hexadecimal setting first, then signed
    // for a minimum below zero, else unsigned.
    const UINT format = entry.id == kHexSetting ? kHexRange : low < 0 ? kSignedRange : kUnsignedRange;
    // wsprintfA writes at most 1024 bytes, which this room covers.
    char line[1025] = "";
    wsprintfA(line, ShellText(format).c_str(), low, high);
    return line;
  }

  std::string ReferenceLine(const Entry& entry) const {
    LONG defaultNumber = 0, startNumber = 0, savedNumber = 0;
    char defaultText[261] = "", startText[261] = "", savedText[261] = "";
    q7::GetSettingDefault(session_, entry.id, &defaultNumber, defaultText, sizeof defaultText);
    q7::GetSettingStartValue(session_, entry.id, &startNumber, startText, sizeof startText);
    q7::GetSettingSavedValue(session_, entry.id, &savedNumber, savedText, sizeof savedText);
    // These are named strings because the format call takes their addresses; all three have to
    // live until it returns.
    const std::string byDefault = ValueText(entry, defaultNumber, defaultText);
    const std::string atStart = ValueText(entry, startNumber, startText);
    const std::string saved = ValueText(entry, savedNumber, savedText);
    char line[1025] = "";
    wsprintfA(line, ShellText(kReferenceLine).c_str(), byDefault.c_str(), atStart.c_str(), saved.c_str());
    return line;
  }

  // The statement that gives the setting its current value: "prefix name = value" in the short style, a call of
  // the set command with the name and the value otherwise.
  std::string StatementOf(const Entry& entry) const {
    char prefix[16] = "";
    q7::GetObjectPrefix(session_, prefix, sizeof prefix);
    char name[kNameRoom] = "";
    q7::GetSettingStatementName(session_, entry.id, GetSettingNumber(kStatementStyle) != 0 ? 2 : 0, name, sizeof name);
    // Uses the working copy, so the tip shows a committed edit before OK. The last argument asks
    // for value names in statement form whatever the list's mode.
    const std::string value = ValueText(entry, entry.number, entry.text, true);
    if (GetSettingNumber(kStatementStyle) != 0) return std::string{prefix} + name + " = " + value;
    const q7::ApplicationRecord* names = q7::GetApplicationRecord(session_);
    char command[kNameRoom] = "";
    if (names) {
      const bool text =
          entry.editor == Editor::Text || entry.editor == Editor::Hidden || entry.editor == Editor::FileName;
      q7::GetCommandName(session_, UINT(text ? names->setTextId : names->setNumberId), command, sizeof command);
    }
    // For a prefix "p.", a command "Set", the name "Rows" and the value 24 this gives "p.Set(Rows,
    // 24)"; the short style above gives "p.Rows = 24".
    return std::string{prefix} + command + "(" + name + ", " + value + ")";
  }

  // The statement of a setting that the session does not take now, with the core's reason: its feature is off
  // (unless statements have a prefix of the session's own), or the core alone sets it.
  std::string NoteOf(const Entry& entry) const {
    const UINT state = q7::GetSettingState(q7::GetSettings(session_), entry.id);
    q7::StatementNote note{};
    if (state == UINT(q7::SettingState::Unavailable)) {
      // With a prefix of the session's own set, no note is given, and TipOf then leaves its last
      // line out.
      if (!GetSettingText(UINT(q7::Setting::StatementPrefix)).empty()) return {};
      note = q7::StatementNote::FeatureOff;
    } else if (state == UINT(q7::SettingState::ReadOnly)) {
      note = q7::StatementNote::SetByCore;
    } else {
      return {};
    }
    char text[kNoteRoom] = "";
    q7::ReportSettingStatement(session_, entry.id, UINT(note), StatementOf(entry).c_str(), text, sizeof text);
    return text;
  }

  std::string TipOf(const Entry& entry) const {
    // The tip has a range line and a line of reference values, then the statement for a changeable
    // setting or the note, if there is one, for any other.
    std::string tip = RangeLine(entry) + "\n" + ReferenceLine(entry);
    if (entry.changeable) {
      tip += "\n" + StatementOf(entry);
    } else if (const std::string note = NoteOf(entry); !note.empty()) {
      tip += "\n" + note;
    }
    return tip;
  }

  Entry* Selected() {
    // Goes by row_ and not by the list's own selection: during a selection change the list already
    // points to the new row while the editor still belongs to row_.
    if (row_ < 0) return nullptr;
    const LRESULT index = SendDlgItemMessageA(window_, kList, LB_GETITEMDATA, WPARAM(row_), 0);
    return index >= 0 && size_t(index) < entries_.size() ? &entries_[size_t(index)] : nullptr;
  }

  UINT SelectedSetting() {
    const Entry* entry = Selected();
    // 0 stands for no selection.
    return entry ? entry->id : 0;
  }

  int EditorControl(Editor editor) const {
    switch (editor) {
      case Editor::Number:
        return kNumber;
      case Editor::Choices:
        return kChoices;
      case Editor::Hidden:
        return kHidden;
      case Editor::Text:
      // File names share the plain text control; ShowEditor adds the browse button for them.
      case Editor::FileName:
        break;
    }
    return kText;
  }

  void ShowEditor() {
    // All editors are hidden first, so the one of the last row does not stay visible beside the
    // new one or over an empty list.
    for (int id : {int(kNumber), int(kChoices), int(kText), int(kHidden), int(kBrowse)}) ShowItem(id, false);
    Entry* entry = Selected();
    if (!entry) return;
    const int control = EditorControl(entry->editor);
    const HWND window = GetDlgItem(window_, control);
    if (entry->editor == Editor::Number) {
      LONG low = 0, high = 0;
      q7::GetSettingMinimum(session_, entry->id, &low, nullptr, nullptr);
      q7::GetSettingMaximum(session_, entry->id, &high, nullptr, nullptr);
      const bool isSigned = low < 0;
      // The control is told about the sign before it gets its range, so that both limits are read
      // in the right sense.
      ebSetSigned(window, isSigned);
      ebSetRange(window, low, high);
      ebSetWrap(window, TRUE);
      const char* format = entry->id == kHexSetting ? "0x%lX" : isSigned ? "%li" : "%lu";
      char text[40], lowText[40], highText[40];
      wsprintfA(text, format, entry->number);
      wsprintfA(lowText, format, low);
      wsprintfA(highText, format, high);
      // The longer of the two limits sets the length: for -5 to 100 the texts take 2 and 3
      // characters, so 3 may be typed.
      SendMessageA(window, EM_LIMITTEXT, std::max(strlen(lowText), strlen(highText)), 0);
      SetWindowTextA(window, text);
    } else if (entry->editor == Editor::Choices) {
      SendMessageA(window, CB_RESETCONTENT, 0, 0);
      UINT_PTR cursor = 0;
      LONG value = 0;
      // An empty span allows all values; a filled one leaves out those that do not go with the
      // script language.
      const std::span<const LONG> allowed = AllowedChoices(entry->id);
      while (q7::EnumerateChoice(session_, entry->id, &value, &cursor, 1)) {
        if (!allowed.empty() && std::ranges::find(allowed, value) == allowed.end()) continue;
        const std::string text = ChoiceName(*entry, value, mode_ == kStatements);
        const LRESULT row = SendMessageA(window, CB_ADDSTRING, 0, LPARAM(text.c_str()));
        // The value travels as item data, since a row's position says nothing about it once values
        // are skipped. CommitEditor reads it back from there.
        SendMessageA(window, CB_SETITEMDATA, WPARAM(row), LPARAM(value));
        if (value == entry->number) SendMessageA(window, CB_SETCURSEL, WPARAM(row), 0);
      }
    } else {
      LONG length = 0;
      q7::GetSettingMaximum(session_, entry->id, &length, nullptr, nullptr);
      SendMessageA(window, EM_LIMITTEXT, WPARAM(std::max<LONG>(length, 0)), 0);
      std::string shown = entry->text;
      // The entry keeps a hidden text in its scrambled form. Only this copy is turned back for the
      // control, and CommitEditor scrambles it again; the two flags, 1 here and 0 there, must stay
      // opposite.
      if (entry->editor == Editor::Hidden) ScrambleString(1, shown.data());
      SetWindowTextA(window, shown.c_str());
      if (entry->editor == Editor::FileName) ShowItem(kBrowse, true);
    }
    ShowItem(control, true);
    // A setting that may not change is still shown, but its control is disabled.
    EnableWindow(window, entry->changeable);
  }

  // Takes the editor's value into the selected entry; false when the value is refused.
  bool CommitEditor() {
    Entry* entry = Selected();
    // With no row or an unchangeable setting there is nothing to take over, and true lets the
    // caller go on.
    if (!entry || !entry->changeable) return true;
    const int control = EditorControl(entry->editor);
    const HWND window = GetDlgItem(window_, control);
    if (entry->editor == Editor::Number) {
      LONG low = 0, high = 0;
      q7::GetSettingMinimum(session_, entry->id, &low, nullptr, nullptr);
      q7::GetSettingMaximum(session_, entry->id, &high, nullptr, nullptr);
      DWORD value = 0;
      if (!ReadNumber(control, 32, 0, low < 0, value, true)) return false;
      const LONG number = LONG(value);
      // The range is compared in the sense of its minimum. With limits 0 and -1 the upper one
      // means 4294967295, so 3000000000 passes as unsigned, though as a LONG it is negative; a
      // signed comparison would refuse it.
      if (low < 0 ? (number < low || number > high) : (value < DWORD(low) || value > DWORD(high))) {
        MessageBeep(MB_ICONEXCLAMATION);
        SetFocus(window);
        // Selects the whole refused text so that the next key replaces it.
        SendMessageA(window, EM_SETSEL, 0, -1);
        return false;
      }
      entry->number = number;
    } else if (entry->editor == Editor::Choices) {
      const LRESULT row = SendMessageA(window, CB_GETCURSEL, 0, 0);
      // With no row selected, as when the present value is not among the allowed ones, the entry
      // keeps its number.
      if (row >= 0) entry->number = LONG(SendMessageA(window, CB_GETITEMDATA, WPARAM(row), 0));
    } else {
      char text[261] = "";
      GetWindowTextA(window, text, sizeof text);
      // Tested before the entry is touched, so a refused text leaves the old value in place.
      if (entry->id == kCheckedText && !CheckedTextAccepted(text)) {
        SetFocus(window);
        SendMessageA(window, EM_SETSEL, 0, -1);
        return false;
      }
      // The text is kept as typed; the check converts only a copy of its own.
      entry->text = text;
      if (entry->editor == Editor::Hidden) ScrambleString(0, entry->text.data());
    }
    return true;
  }

  // The values that a setting may take here; empty for every value it has.
  std::span<const LONG> AllowedChoices(UINT setting) const {
    if (setting != kRecordingStyle) return {};
    // Reads the language that the session has now; one edited in this dialog but not yet written
    // does not count.
    switch (GetSettingNumber(kScriptLanguage)) {
      case kBasic:
        return kBasicStyles;
      case kCommandLanguage:
        return kCommandLanguageStyles;
    }
    return kPlainStyles;
  }

  // The session converts the text and approves its first word; a refused word is reported.
  bool CheckedTextAccepted(const char* typed) const {
    const q7::SessionServices* services = q7::GetSessionServices(session_);
    char text[261] = "";
    base::CopyText(text, typed);
    // Conversion is required: without the service or after a failed conversion the text is refused
    // with a beep. Approval is optional, and a session without that service accepts any converted
    // text.
    if (!services || !services->convertText || !services->convertText(session_, text, sizeof text)) {
      MessageBeep(MB_ICONEXCLAMATION);
      return false;
    }
    DWORD first = 0;
    // The first four bytes are taken as one number. memcpy does this without asking anything of
    // the array's alignment.
    std::memcpy(&first, text, sizeof first);
    if (services->approveValue && !services->approveValue(session_, first)) {
      q7::ShowCoreMessage(
          session_, window_,
          q7::FormatCoreMessage(Q7_GROUP_SHELL, kRefusedMessage, MB_ICONEXCLAMATION | MB_OK, 1, kCheckedText, 0));
      return false;
    }
    return true;
  }

  Entry* EntryOf(UINT setting) {
    const auto found = std::ranges::find(entries_, setting, &Entry::id);
    return found != entries_.end() ? &*found : nullptr;
  }

  // Chooses the file of a file-name setting: a script with its arguments, or a font file. The name goes into the
  // editor in lower case; a script's arguments go to their own setting's entry.
  void Browse() {
    Entry* entry = Selected();
    if (!entry || entry->editor != Editor::FileName) return;
    const bool script = entry->id == kScriptSetting;
    FileRequest request{};
    char typed[MAX_PATH] = "";
    GetDlgItemTextA(window_, kText, typed, sizeof typed);
    base::CopyText(request.fileName, typed);
    // Null for a font, and for a script whose arguments setting was not collected; the argument
    // steps below are then skipped.
    Entry* arguments = script ? EntryOf(kScriptArgumentsSetting) : nullptr;
    if (arguments && !arguments->text.empty()) {
      // The dialog takes the text over and frees it.
      const size_t size = arguments->text.size() + 1;
      // Taken from the core's allocator because the block changes hands; size counts the
      // terminator. If no memory is to be had, the dialog starts without arguments.
      if (auto* copy = static_cast<char*>(q7::MiscAllocate(UINT(size), TRUE))) {
        base::CopyText({copy, size}, arguments->text);
        request.argumentText = copy;
      }
    }
    const int chosen = fileNameDialog(&client_, script ? kScriptDialog : kFontDialog, &request, 0);
    if (chosen && arguments && arguments->changeable) {
      // Copied before the block is freed below. This goes straight into the other entry, while the
      // file name only goes into the control.
      arguments->text = request.argumentText ? request.argumentText : "";
    }
    // Whatever block the request holds after the dialog is this method's to free, after a cancel
    // as well, so this comes before the early return.
    if (request.argumentText) q7::MiscFree(request.argumentText);
    if (!chosen) return;
    // Changes the control only; the entry takes the name at the next CommitEditor.
    SetDlgItemTextA(window_, kText, base::ToLower(request.fileName).c_str());
  }

  DialogClient& client_;
  std::vector<Entry> entries_;
  int filter_ = kAll;
  int mode_ = kNames;
  // The row whose entry is in the editor, or -1 for none. It lags behind the list's selection
  // until the commit has succeeded.
  int row_ = -1;
};

}  // namespace

INT_PTR RunViewSetupSettings(DialogClient& client) {
  ViewSetupSettings dialog{client};
  return dialog.RunModal("VIEWSETUPSETTINGS");
}

}  // namespace q7dlg
