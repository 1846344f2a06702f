/*
 * Lets the user edit terminal type, emulation and keyboard settings in one shared SettingsRecord.
 * OnStart moves values from the record to the controls and OnStore moves them back, while the type
 * page writes to the record on each click. The terminal type steers the rest: it brings other
 * settings with it, decides which controls are shown or enabled, and changes what the defaults
 * are. The advanced dialog is opened from the terminal page and works on the same record, so the
 * page stores its own controls before opening it. Many tests compare types by their order in
 * TerminalType.
 */
#include "terminal/settings/dialogs/terminal_pages.h"

#include <commctrl.h>

#include <algorithm>

#include "base/win/window.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/resources/setup_ids.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/settings/dialogs/host_sets.h"

namespace terminal {
namespace {

using Id = SettingId;
using Type = TerminalType;

constexpr DWORD kTerminalTypeHelp = 221;
constexpr DWORD kTerminalHelp = 211;
constexpr DWORD kKeyboardHelp = 215;
constexpr DWORD kAdvancedHelp = 212;

// Host character sets that the types bring with them.
constexpr int kMultinationalSet = 0;
constexpr int kPcSet = 2;
constexpr int kDataGeneralSet = 52;
constexpr int kVt400SupplementalSet = 5;

// Ties a radio button to the type it stands for; the type page searches the table by control and
// also walks it to set the check marks.
struct TypeButton {
  int control;
  Type type;
};
constexpr TypeButton kTypeButtons[] = {
    {IDC_TYPE_VT52, Type::Vt52},          {IDC_TYPE_VT102, Type::Vt102},      {IDC_TYPE_VT400_7, Type::Vt400Seven},
    {IDC_TYPE_VT400_8, Type::Vt400Eight}, {IDC_TYPE_BBS_ANSI, Type::BbsAnsi}, {IDC_TYPE_SCO_ANSI, Type::ScoAnsi},
    {IDC_TYPE_ADDS_VP2, Type::AddsVp2},   {IDC_TYPE_WYSE50, Type::Wyse50},    {IDC_TYPE_WYSE60, Type::Wyse60},
    {IDC_TYPE_DG215, Type::Dg215},
};

Type TypeOf(const SettingsRecord& record) { return record.As<Type>(Id::TerminalType); }
bool IsWyse(Type type) { return type == Type::Wyse50 || type == Type::Wyse60; }
// A range test, so it depends on the order of the enumerators: moving a type or adding one between
// these two changes what this accepts.
bool IsAnsiLike(Type type) { return type >= Type::BbsAnsi && type <= Type::Wyse60; }

// Shorthand for writes that the program makes itself, as opposed to values taken from a control
// through SettingControls.
void StoreInternal(SettingsRecord& record, Id id, SettingValue value) {
  PutSettingValue(id, value, record, StoreFlag::Internal);
}

// What a terminal type brings with it on the type page.
void StoreTerminalType(SettingsRecord& record, Type type) {
  StoreInternal(record, Id::TerminalType, type);
  if (type == Type::Vt400Seven || type == Type::Vt400Eight) {
    StoreInternal(record, Id::HostCharacterSet, kMultinationalSet);
    StoreInternal(record, Id::PreferredSupplementalSet, kVt400SupplementalSet);
  }
  // Splits the types in two by enumerator order. BbsAnsi, for example, gets host set 2, wrapping
  // on and VtBackspaceSends on. A type below it gets wrapping and VtBackspaceSends off, and keeps
  // its host set unless it is one of the two VT400 types handled above.
  const bool ansi = type >= Type::BbsAnsi;
  if (ansi) StoreInternal(record, Id::HostCharacterSet, type == Type::Dg215 ? kDataGeneralSet : kPcSet);
  StoreInternal(record, Id::EndOfLineWrap, ansi);
  // These two types leave VtBackspaceSends as the record has it.
  if (type != Type::AddsVp2 && type != Type::Dg215) StoreInternal(record, Id::VtBackspaceSends, ansi);
}

// The settings that the terminal page's defaults button resets. The terminal type is not among
// them, so the reset keeps the type and can follow it.
constexpr std::initializer_list<SettingId> kTerminalPageSettings = {
    Id::HostCharacterSet,     Id::Online,        Id::AutoLineFeed, Id::TerminalId,
    Id::TextFileCharacterSet, Id::EndOfLineWrap, Id::RecognizeDel, Id::ReceivedCr,
    Id::WyseBlockTerminator,  Id::WyseReturnKey, Id::WyseEnterKey, Id::RegisMoveMouse};
constexpr std::initializer_list<SettingId> kAdvancedSettings = {
    Id::NationalReplacementSet, Id::UseNrc,    Id::UserFeaturesLocked, Id::UserDefinedKeysLocked, Id::AutoAnswerback,
    Id::AnswerbackConcealed,    Id::Answerback};
constexpr std::initializer_list<SettingId> kKeyboardPageSettings = {
    Id::BreakEnabled,  Id::LocalEcho,  Id::MarginBell, Id::Bell,
    Id::CursorKeyMode, Id::KeypadMode, Id::AutoRepeat, Id::VtBackspaceSends};

// Identifies the subclass together with the procedure; installing and removing must use the same
// pair.
constexpr UINT_PTR kAnswerbackSubclass = 1;
constexpr WPARAM kFirstPrintable = 0x20;

// While the box beside it is checked, control characters typed into the answerback are kept as text.
LRESULT CALLBACK AnswerbackEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR box) {
  // The reference data carries the control id of the check box. Its state is asked for at each
  // message, so checking or clearing it takes effect with the next key.
  const bool literal = IsDlgButtonChecked(GetParent(edit), static_cast<int>(box)) == BST_CHECKED;
  // Without this the dialog would take Enter, Escape and Tab for itself, and they would not reach
  // the field as characters.
  if (literal && message == WM_GETDLGCODE) return DLGC_WANTALLKEYS | DefSubclassProc(edit, message, wParam, lParam);
  // An edit control would act on these characters, for instance erase on backspace (8), instead of
  // holding them. Putting the character in as a replacement of the selection keeps it as text:
  // Enter arrives as 13 and is stored as that character. Returning 0 keeps the edit control from
  // handling it a second time.
  if (literal && message == WM_CHAR && wParam < kFirstPrintable) {
    const char typed[] = {static_cast<char>(wParam), 0};
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed));
    return 0;
  }
  // The subclass has to be taken off before the window is gone; the message is still passed on
  // afterwards.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, AnswerbackEditProc, kAnswerbackSubclass);
  return DefSubclassProc(edit, message, wParam, lParam);
}

// The advanced terminal dialog works on the page's record.
class AdvancedTerminalDialog : public win::Dialog {
 public:
  explicit AdvancedTerminalDialog(SettingsRecord& record)
      : Dialog(usek::LanguageLibrary(), IDD_ADVANCED_TERMINAL), record_(record) {}

 private:
  SettingControls Controls() const { return SettingControls(Hwnd(), record_); }
  Type TypeNow() const { return TypeOf(record_); }
  // National sets can be used just with these two host sets. The answer comes from the record, so
  // the caller must have stored the host set beforehand.
  bool HostSetAllowsNrc() const {
    const auto set = record_.As<HostCharacterSet>(Id::HostCharacterSet);
    return set == HostCharacterSet::DecSupplemental || set == HostCharacterSet::IsoLatin1;
  }

  void OnInit() override {
    const SettingControls bound = Controls();
    bound.FillComboFromSetting(IDC_ADVANCED_NRC_SET, Id::NationalReplacementSet);
    bound.FillComboFromSetting(IDC_ADVANCED_STATUS_LINE, Id::HostStatusLine);
    bound.CheckBoxFromSetting(IDC_ADVANCED_USE_NRC, Id::UseNrc);
    bound.CheckBoxFromSetting(IDC_ADVANCED_USER_LOCK, Id::UserFeaturesLocked);
    bound.CheckBoxFromSetting(IDC_ADVANCED_UDK_LOCK, Id::UserDefinedKeysLocked);
    bound.CheckBoxFromSetting(IDC_ADVANCED_AUTO_ANSWERBACK, Id::AutoAnswerback);
    bound.EditFromSetting(IDC_ADVANCED_ANSWERBACK, Id::Answerback);
    // The last argument is the id of the check box that AnswerbackEditProc consults.
    SetWindowSubclass(Item(IDC_ADVANCED_ANSWERBACK), AnswerbackEditProc, kAnswerbackSubclass, IDC_ADVANCED_LITERAL);
    // Taken from the record and not from the field, whose text the next line may replace with the
    // placeholder.
    heldAnswerback_ = GetSettingTextIn(Id::Answerback, record_);
    // Must follow EditFromSetting, which would otherwise put the real text over the placeholder.
    if (record_.IsOn(Id::AnswerbackConcealed)) Conceal();
    const Type type = TypeNow();
    // Leaves out BbsAnsi to AddsVp2 and whatever follows Wyse60. AddsVp2, for example, fails the
    // first half, so its list of national sets is grey whatever the host set.
    const bool nrcTypes = !(type >= Type::BbsAnsi && type <= Type::AddsVp2) && type <= Type::Wyse60;
    Item(IDC_ADVANCED_NRC_SET).Enable(nrcTypes && HostSetAllowsNrc());
    // Needs the filled list, since it reads the selection from there.
    ShowNrcBox(false);
    for (const int control :
         {IDC_ADVANCED_USER_LOCK, IDC_ADVANCED_UDK_LOCK, IDC_ADVANCED_STATUS_LINE, IDC_ADVANCED_STATUS_LABEL})
      Item(control).Enable(!IsWyse(type));
    // Locks come last: the calls above enable controls by type, and would otherwise open a locked
    // one again.
    for (const auto& [control, id] : {std::pair{IDC_ADVANCED_NRC_SET, Id::NationalReplacementSet},
                                      {IDC_ADVANCED_USE_NRC, Id::UseNrc},
                                      {IDC_ADVANCED_USER_LOCK, Id::UserFeaturesLocked},
                                      {IDC_ADVANCED_UDK_LOCK, Id::UserDefinedKeysLocked},
                                      {IDC_ADVANCED_AUTO_ANSWERBACK, Id::AutoAnswerback},
                                      {IDC_ADVANCED_STATUS_LINE, Id::HostStatusLine},
                                      {IDC_ADVANCED_ANSWERBACK, Id::Answerback}})
      bound.DisableIfLocked(control, id);
  }

  // The national set decides whether its use may be chosen; `chosen` when the user has just picked one. On opening
  // the box keeps the setting's state, and only its use is decided.
  void ShowNrcBox(bool chosen) {
    const win::Control box = Item(IDC_ADVANCED_USE_NRC);
    // A negative selection, as when nothing is selected, counts as entry 0, which stands for no
    // national set in the tests below.
    const int set = std::max(List(IDC_ADVANCED_NRC_SET).Selection(), 0);
    const Type type = TypeNow();
    const bool vt100 = type <= Type::Vt102;
    if (!chosen) {
      // On opening, all four conditions must hold for the box to be enabled; the check mark is
      // left alone.
      box.Enable(set != 0 && !vt100 && HostSetAllowsNrc() && IsSettingModifiable(Id::UseNrc));
    } else if (set == 0) {
      // Without a national set there is nothing to use. For a type up to Vt102 the box is grey
      // already, since the opening call never enables it there.
      box.SetChecked(false);
      if (!vt100) box.Enable(false);
    } else if (vt100) {
      // Up to Vt102, picking a national set means using it, so the box is checked and the user
      // cannot clear it.
      box.SetChecked(true);
      box.Enable(false);
    } else {
      // For the later types the user decides; the check mark stays as it is.
      box.Enable(IsSettingModifiable(Id::UseNrc));
    }
  }

  // Replaces the visible text only. Callers must have put the real text into heldAnswerback_
  // first, or it is lost.
  void Conceal() {
    Item(IDC_ADVANCED_ANSWERBACK).SetText(LoadLangString(IDS_ANSWERBACK_CONCEALED));
    Item(IDC_ADVANCED_ANSWERBACK).Enable(false);
  }
  // The field's text is itself the flag, so this and Conceal have to use the same string.
  bool Concealed() const { return Item(IDC_ADVANCED_ANSWERBACK).Text() == LoadLangString(IDS_ANSWERBACK_CONCEALED); }

  void OnCommand(int id, int code) override {
    if (id == IDC_ADVANCED_NRC_SET && code == CBN_SELCHANGE) ShowNrcBox(true);
    if (id == IDC_ADVANCED_CLEAR) {
      // Both copies go, the held one and the visible one. With the placeholder gone Concealed
      // turns false, so the field can be typed in again unless the setting is locked.
      heldAnswerback_.clear();
      Item(IDC_ADVANCED_ANSWERBACK).SetText("");
      Item(IDC_ADVANCED_ANSWERBACK).Enable(IsSettingModifiable(Id::Answerback));
    }
    // The test for Concealed matters: a second press would otherwise take the placeholder for the
    // answerback and hold that.
    if (id == IDC_ADVANCED_CONCEAL && !Concealed()) {
      heldAnswerback_ = Item(IDC_ADVANCED_ANSWERBACK).Text();
      Conceal();
    }
  }

  bool OnOk() override {
    // Kept to find out at the end whether OK changed anything.
    const SettingsRecord before = record_;
    const SettingControls bound = Controls();
    // A placeholder is not the answerback, so it is not validated. The check stands before the
    // first write, so a refused text leaves the record untouched.
    if (!Concealed() && !bound.ValidateSettingField(IDC_ADVANCED_ANSWERBACK, Id::Answerback, IDS_ANSWERBACK_FIELD))
      return false;
    bound.SettingFromCombo(IDC_ADVANCED_NRC_SET, Id::NationalReplacementSet);
    bound.SettingFromCheckBox(IDC_ADVANCED_USE_NRC, Id::UseNrc);
    bound.SettingFromCheckBox(IDC_ADVANCED_USER_LOCK, Id::UserFeaturesLocked);
    bound.SettingFromCheckBox(IDC_ADVANCED_UDK_LOCK, Id::UserDefinedKeysLocked);
    // Decides both which text is stored and the flag that makes the next opening conceal it again.
    const bool concealed = Concealed();
    PutSettingText(Id::Answerback, concealed ? heldAnswerback_ : Item(IDC_ADVANCED_ANSWERBACK).Text(), record_,
                   StoreFlag::Internal);
    bound.SettingFromCheckBox(IDC_ADVANCED_AUTO_ANSWERBACK, Id::AutoAnswerback);
    StoreInternal(record_, Id::AnswerbackConcealed, concealed);
    bound.SettingFromCombo(IDC_ADVANCED_STATUS_LINE, Id::HostStatusLine);
    // Compares whole records, so a box checked and then cleared again does not count as a change.
    changed = !(record_ == before);
    return true;
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM) override {
    // Shows help and still returns nothing, as for the messages it does not look at.
    if (message == WM_HELP) ShowHelpContext(kAdvancedHelp);
    return std::nullopt;
  }

 public:
  // Set by OnOk alone, so it has a meaning only when the dialog ended with IDOK.
  bool changed = false;

 private:
  SettingsRecord& record_;
  // The real answerback while the field shows the placeholder. While the field is open for typing
  // this copy may be out of date, and OnOk reads the field instead.
  std::string heldAnswerback_;
};

}  // namespace

void ResetTerminalPageDefaults(SettingsRecord& record, std::initializer_list<SettingId> ids) {
  const Type type = TypeOf(record);
  // The site's defaults suit the site's default type. When the record has another type, some
  // settings must follow that type instead. With Wyse50 in the record and Vt102 as the site's
  // type, for example, the host set becomes 2 and both wrapping and VtBackspaceSends are turned
  // on.
  const bool byType = type != GetDefaultRecord(DefaultSet::Site).As<Type>(Id::TerminalType);
  for (const SettingId id : ids) {
    // Locked settings keep their value, whether the default would come from the site or from the
    // type.
    if (!IsSettingModifiable(id)) continue;
    if (!byType) {
      ResetSettingToDefault(id, record, DefaultSet::Site, StoreFlag::Internal);
    } else if (id == Id::EndOfLineWrap) {
      StoreInternal(record, id, type > Type::Vt400Eight);
    } else if (id == Id::VtBackspaceSends) {
      // Narrower than the test for wrapping above: Dg215 gets wrapping, while VtBackspaceSends
      // goes on just for the range from BbsAnsi to Wyse60.
      StoreInternal(record, id, IsAnsiLike(type));
    } else if (id == Id::HostCharacterSet) {
      StoreInternal(record, id,
                    type <= Type::Vt400Eight ? kMultinationalSet
                    : type == Type::Dg215    ? kDataGeneralSet
                                             : kPcSet);
    } else if (id == Id::EnqAck) {
      ResetSettingToDefault(id, record, DefaultSet::BuiltIn, StoreFlag::Internal);
    } else {
      ResetSettingToDefault(id, record, DefaultSet::Site, StoreFlag::Internal);
    }
  }
}

void ResetAdvancedTerminalDefaults(SettingsRecord& record) { ResetTerminalPageDefaults(record, kAdvancedSettings); }

bool RunAdvancedTerminalDialog(HWND owner, SettingsRecord& record) {
  AdvancedTerminalDialog dialog(record);
  // The record has already been edited in place; the result only tells the caller whether to mark
  // the sheet as changed.
  return dialog.RunModal(owner) == IDOK && dialog.changed;
}

TerminalTypePage::TerminalTypePage(int number, SettingsRecord& record)
    : RecordPage(number, IDD_TERMINAL_TYPE_PAGE, IDS_TERMINAL_TYPE_PAGE, kTerminalTypeHelp, record) {}

// The page is made anew each time it is shown; the type group leaves a tenth of its height to the page below it.
void TerminalTypePage::OnInit() {
  constexpr int kShortenedBy = 10;
  const win::Control group = Item(IDC_TYPE_GROUP);
  // The division drops the remainder: a group 205 high gives -205 / 10 = -20 and shrinks by 20.
  usek::GrowBy(group, 0, -win::Height(usek::RectInParent(group)) / kShortenedBy);
}

void TerminalTypePage::OnStart() {
  const Type type = TypeOf(record_);
  // Every button is set, checked or not, so running this again after a reset leaves just the
  // record's type checked. All of them hang on one lock.
  for (const auto& [control, buttonType] : kTypeButtons) {
    Item(control).SetChecked(buttonType == type);
    Controls().DisableIfLocked(control, Id::TerminalType);
  }
}

void TerminalTypePage::OnCommand(int id, int code) {
  // Other notifications from the buttons, such as those about focus, must not store a type.
  if (code != BN_CLICKED) return;
  const auto button = std::ranges::find(kTypeButtons, id, &TypeButton::control);
  // Ignores controls that are not in the table, and a button that was clicked but is not checked.
  if (button == std::end(kTypeButtons) || !Item(id).Checked()) return;
  // Written at once, together with what the type brings with it, because this page has no OnStore.
  // The other pages read the type from the record when they start.
  StoreTerminalType(record_, button->type);
  Sheet().MarkChanged();
}

// Only the type itself: what the type brings with it comes from the other pages' defaults.
void TerminalTypePage::OnDefaults(usek::DefaultsScope) { ResetTerminalPageDefaults(record_, {Id::TerminalType}); }

TerminalPage::TerminalPage(int number, SettingsRecord& record)
    : RecordPage(number, IDD_TERMINAL_PAGE, IDS_TERMINAL_PAGE, kTerminalHelp, record) {}

void TerminalPage::OnStart() {
  const SettingControls bound = Controls();
  bound.CheckBoxFromSetting(IDC_TERMINAL_ONLINE, Id::Online);
  bound.CheckBoxFromSetting(IDC_TERMINAL_AUTO_LF, Id::AutoLineFeed);
  bound.CheckBoxFromSetting(IDC_TERMINAL_WRAP, Id::EndOfLineWrap);
  bound.FillComboFromSetting(IDC_TERMINAL_ID, Id::TerminalId);
  bound.FillComboFromSetting(IDC_TERMINAL_FILE_CHARSET, Id::TextFileCharacterSet);
  const win::ListControl hostSets = List(IDC_TERMINAL_HOST_CHARSET);
  // Filled just once per list, so another OnStart does not add the sets a second time.
  if (hostSets.Count() == 0) {
    for (const int set : OfferedHostSets(record_))
      hostSets.Add(GetSettingText(NameForm::Display, Id::HostCharacterSet, set), set);
  }
  // Selects by the set's number, not by its position, since the offered sets depend on the record.
  hostSets.SelectData(record_.Number(Id::HostCharacterSet));
  const Type type = TypeOf(record_);
  const bool wyse = IsWyse(type);
  constexpr std::pair<int, SettingId> kWyseBoxes[] = {{IDC_TERMINAL_RECOGNIZE_DEL, Id::RecognizeDel},
                                                      {IDC_TERMINAL_RECEIVED_CR, Id::ReceivedCr},
                                                      {IDC_TERMINAL_BLOCK_END, Id::WyseBlockTerminator},
                                                      {IDC_TERMINAL_RETURN_KEY, Id::WyseReturnKey},
                                                      {IDC_TERMINAL_ENTER_KEY, Id::WyseEnterKey}};
  Item(IDC_TERMINAL_WYSE_GROUP).Show(wyse);
  // The boxes are filled even when hidden. Enabling by type comes before the lock test, so a
  // locked box stays grey on a Wyse type too.
  for (const auto& [control, id] : kWyseBoxes) {
    bound.CheckBoxFromSetting(control, id);
    Item(control).Show(wyse);
    Item(control).Enable(wyse);
    bound.DisableIfLocked(control, id);
  }
  // Closed for BbsAnsi to AddsVp2 and for Dg215.
  Item(IDC_TERMINAL_ADVANCED).Enable(!(type >= Type::BbsAnsi && type <= Type::AddsVp2) && type != Type::Dg215);
  DisableLocked({{IDC_TERMINAL_ONLINE, Id::Online},
                 {IDC_TERMINAL_AUTO_LF, Id::AutoLineFeed},
                 {IDC_TERMINAL_WRAP, Id::EndOfLineWrap},
                 {IDC_TERMINAL_ID, Id::TerminalId},
                 {IDC_TERMINAL_FILE_CHARSET, Id::TextFileCharacterSet},
                 {IDC_TERMINAL_HOST_CHARSET, Id::HostCharacterSet}});
}

bool TerminalPage::OnStore() {
  const SettingControls bound = Controls();
  bound.SettingFromCheckBox(IDC_TERMINAL_ONLINE, Id::Online);
  bound.SettingFromCheckBox(IDC_TERMINAL_AUTO_LF, Id::AutoLineFeed);
  bound.SettingFromCheckBox(IDC_TERMINAL_WRAP, Id::EndOfLineWrap);
  bound.SettingFromCombo(IDC_TERMINAL_ID, Id::TerminalId);
  bound.SettingFromCombo(IDC_TERMINAL_FILE_CHARSET, Id::TextFileCharacterSet);
  // With nothing selected the record keeps the host set it has.
  if (const auto set = List(IDC_TERMINAL_HOST_CHARSET).SelectedData())
    SetSettingValueIn(Id::HostCharacterSet, static_cast<int>(*set), record_);
  // For other types the Wyse boxes are hidden, and their settings in the record are left alone.
  if (IsWyse(TypeOf(record_))) {
    bound.SettingFromCheckBox(IDC_TERMINAL_RECOGNIZE_DEL, Id::RecognizeDel);
    bound.SettingFromCheckBox(IDC_TERMINAL_RECEIVED_CR, Id::ReceivedCr);
    bound.SettingFromCheckBox(IDC_TERMINAL_BLOCK_END, Id::WyseBlockTerminator);
    bound.SettingFromCheckBox(IDC_TERMINAL_RETURN_KEY, Id::WyseReturnKey);
    bound.SettingFromCheckBox(IDC_TERMINAL_ENTER_KEY, Id::WyseEnterKey);
  }
  return true;
}

void TerminalPage::OnCommand(int id, int) {
  if (id != IDC_TERMINAL_ADVANCED) return;
  // The dialog reads the record, not this page. Without this step it would judge the national sets
  // by the host set chosen before, and edits made on the page would be missing from the record it
  // works on.
  OnStore();
  if (RunAdvancedTerminalDialog(Sheet().Hwnd(), record_)) Sheet().MarkChanged();
}

void TerminalPage::OnDefaults(usek::DefaultsScope) {
  ResetTerminalPageDefaults(record_, kTerminalPageSettings);
  // The advanced settings belong to this page's reset even though their controls are in a dialog
  // of their own.
  ResetAdvancedTerminalDefaults(record_);
}

KeyboardPage::KeyboardPage(int number, SettingsRecord& record)
    : RecordPage(number, IDD_KEYBOARD_PAGE, IDS_KEYBOARD_PAGE, kKeyboardHelp, record) {}

void KeyboardPage::OnStart() {
  const SettingControls bound = Controls();
  bound.CheckBoxFromSetting(IDC_KEYBOARD_BREAK, Id::BreakEnabled);
  bound.CheckBoxFromSetting(IDC_KEYBOARD_LOCAL_ECHO, Id::LocalEcho);
  bound.CheckBoxFromSetting(IDC_KEYBOARD_MARGIN_BELL, Id::MarginBell);
  bound.CheckBoxFromSetting(IDC_KEYBOARD_BELL, Id::Bell);
  bound.CheckBoxFromSetting(IDC_KEYBOARD_AUTO_REPEAT, Id::AutoRepeat);
  // In each pair the first button stands for off and the second for on, which is why OnStore reads
  // the second button alone.
  bound.RadioPairFromSetting(IDC_KEYBOARD_BACKSPACE_DEL, IDC_KEYBOARD_BACKSPACE_BS, Id::VtBackspaceSends);
  bound.RadioPairFromSetting(IDC_KEYBOARD_CURSOR_NORMAL, IDC_KEYBOARD_CURSOR_APPLICATION, Id::CursorKeyMode);
  bound.RadioPairFromSetting(IDC_KEYBOARD_KEYPAD_NUMERIC, IDC_KEYBOARD_KEYPAD_APPLICATION, Id::KeypadMode);
  // Both buttons of a pair are listed, since a lock has to close the whole choice.
  DisableLocked({{IDC_KEYBOARD_BREAK, Id::BreakEnabled},
                 {IDC_KEYBOARD_LOCAL_ECHO, Id::LocalEcho},
                 {IDC_KEYBOARD_MARGIN_BELL, Id::MarginBell},
                 {IDC_KEYBOARD_BELL, Id::Bell},
                 {IDC_KEYBOARD_AUTO_REPEAT, Id::AutoRepeat},
                 {IDC_KEYBOARD_BACKSPACE_DEL, Id::VtBackspaceSends},
                 {IDC_KEYBOARD_BACKSPACE_BS, Id::VtBackspaceSends},
                 {IDC_KEYBOARD_CURSOR_NORMAL, Id::CursorKeyMode},
                 {IDC_KEYBOARD_CURSOR_APPLICATION, Id::CursorKeyMode},
                 {IDC_KEYBOARD_KEYPAD_NUMERIC, Id::KeypadMode},
                 {IDC_KEYBOARD_KEYPAD_APPLICATION, Id::KeypadMode}});
  // Overrides what was filled in above: a forced repeat shows as on, whatever AutoRepeat holds,
  // and cannot be changed.
  if (record_.IsOn(Id::ForceAutoRepeat)) {
    Item(IDC_KEYBOARD_AUTO_REPEAT).SetChecked(true);
    Item(IDC_KEYBOARD_AUTO_REPEAT).Enable(false);
  }
  // From AddsVp2 on, the cursor and keypad modes are not the user's choice. The buttons still show
  // the record's values, so OnStore writes the same ones back.
  if (TypeOf(record_) >= Type::AddsVp2) {
    for (const int control : {IDC_KEYBOARD_CURSOR_NORMAL, IDC_KEYBOARD_CURSOR_APPLICATION, IDC_KEYBOARD_KEYPAD_NUMERIC,
                              IDC_KEYBOARD_KEYPAD_APPLICATION})
      Item(control).Enable(false);
  }
}

bool KeyboardPage::OnStore() {
  const SettingControls bound = Controls();
  bound.SettingFromCheckBox(IDC_KEYBOARD_BREAK, Id::BreakEnabled);
  bound.SettingFromCheckBox(IDC_KEYBOARD_LOCAL_ECHO, Id::LocalEcho);
  bound.SettingFromCheckBox(IDC_KEYBOARD_MARGIN_BELL, Id::MarginBell);
  bound.SettingFromCheckBox(IDC_KEYBOARD_BELL, Id::Bell);
  // Under a forced repeat the box shows the force and not the setting; storing it would overwrite
  // the user's own choice.
  if (!record_.IsOn(Id::ForceAutoRepeat)) bound.SettingFromCheckBox(IDC_KEYBOARD_AUTO_REPEAT, Id::AutoRepeat);
  bound.SettingFromCheckBox(IDC_KEYBOARD_BACKSPACE_BS, Id::VtBackspaceSends);
  bound.SettingFromCheckBox(IDC_KEYBOARD_CURSOR_APPLICATION, Id::CursorKeyMode);
  bound.SettingFromCheckBox(IDC_KEYBOARD_KEYPAD_APPLICATION, Id::KeypadMode);
  return true;
}

void KeyboardPage::OnDefaults(usek::DefaultsScope) { ResetTerminalPageDefaults(record_, kKeyboardPageSettings); }

}  // namespace terminal
