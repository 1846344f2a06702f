/*
 * Lets the user put together a KeyAction inside a host dialog: a text to transmit, a line of
 * commands, a BASIC or command-language statement, or a script file. The current kind governs
 * everything: SetActionChooserKind shows the controls that fit it and empties the field,
 * ShowActionInChooser fills them from an action, and ReadActionChooser turns them back into one.
 * The host passes its messages to OnCommand and OnMessage. A flag raised while the program fills
 * the controls keeps those changes from counting as the user's. The field's window procedure is
 * replaced for the chooser's lifetime, so the object must stay at one address while it exists.
 */
#include "terminal/input/hotspots/action_chooser.h"

#include <algorithm>

#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/window.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/input/command_texts.h"
#include "terminal/input/model/action_text.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using Kind = ActionChooser::Kind;
using ItemKind = ActionItem::Kind;

// What the user may type into the fields, and what is read from them.
constexpr size_t kLongestTyped = 127;
// The typing limit does not hold back a text that the program sets, so reading has its own cut: of
// 300 characters the first 256 are taken.
constexpr size_t kLongestRead = 256;
constexpr size_t kLongestWord = 255;
constexpr size_t kLongestTitle = 100;
constexpr int kHelpPoints = 8;
constexpr char kHelpFace[] = "MS Sans Serif";

// The entries of the kind list and of the script-language list, in order.
constexpr Kind kListedKinds[] = {Kind::Commands, Kind::Basic, Kind::CommandLine};
// Runs parallel to kListedKinds. CommandLine stands last, so leaving it out of the list does not
// shift the other entries, and a list position can index the kinds directly.
constexpr UINT kListedNames[] = {IDS_CHOOSER_COMMANDS, IDS_CHOOSER_BASIC, IDS_CHOOSER_YCL};
// The positions must match the order in which the constructor adds the languages and the 0 or 1
// that SetActionChooserKind selects.
constexpr Kind kScriptKinds[] = {Kind::BasicScript, Kind::YclScript};

// The help line is not among these, since ShowCommandControls shows it for more kinds than the
// lists.
constexpr int kCommandControls[] = {IDC_CHOOSER_CATEGORY, IDC_CHOOSER_COMMAND_LIST, IDC_CHOOSER_CATEGORY_LABEL,
                                    IDC_CHOOSER_COMMAND_LABEL};
constexpr int kScriptControls[] = {IDC_CHOOSER_SECOND, IDC_CHOOSER_SECOND_LABEL, IDC_CHOOSER_BROWSE};
// The controls for which OnMessage answers help requests; a control missing here leaves its help
// to the host.
constexpr int kChooserControls[] = {IDC_CHOOSER_TEXT_KIND,     IDC_CHOOSER_COMMANDS_KIND, IDC_CHOOSER_SCRIPT_KIND,
                                    IDC_CHOOSER_KIND_LIST,     IDC_CHOOSER_SCRIPT_LIST,   IDC_CHOOSER_FIELD,
                                    IDC_CHOOSER_CATEGORY,      IDC_CHOOSER_COMMAND_LIST,  IDC_CHOOSER_CATEGORY_LABEL,
                                    IDC_CHOOSER_COMMAND_LABEL, IDC_CHOOSER_HELP,          IDC_CHOOSER_SECOND,
                                    IDC_CHOOSER_SECOND_LABEL,  IDC_CHOOSER_BROWSE,        IDC_CHOOSER_LITERAL};

// A BASIC command runs as statements about the Application object.
constexpr char kBasicPrologue[] = "Sub Main\r\nWith Application\r\n";
constexpr char kBasicEpilogue[] = "\r\nEnd With\r\nEnd Sub\r\n";

// These three kinds share one radio button, and the kind list tells them apart.
bool IsCommandsFamily(Kind kind) { return kind == Kind::Commands || kind == Kind::Basic || kind == Kind::CommandLine; }
bool IsScript(Kind kind) { return kind == Kind::BasicScript || kind == Kind::YclScript; }

// Host dialogs need not have every control, so the optional ones are looked up before use.
bool Has(const win::Dialog& host, int id) { return GetDlgItem(host.Hwnd(), id) != nullptr; }

void ShowIfThere(const win::Dialog& host, int id, bool shown) {
  if (Has(host, id)) host.Item(id).Show(shown);
}

// The field's chooser, for its window procedure.
constexpr char kChooserProperty[] = "ActionChooser";

// 8-point light "MS Sans Serif", or the system's own light dialog font where it has double-byte characters.
win::Font MakeHelpFont(HWND host) {
  if (usek::IsDoubleByteSystem()) return usek::MakeLightFont(host);
  const HDC dc = GetDC(host);
  LOGFONTA font{};
  // The device context serves only to turn points into pixels, so it can go back before the font
  // is made.
  font.lfHeight = usek::HeightFromPoints(dc, kHelpPoints);
  ReleaseDC(host, dc);
  font.lfWeight = FW_THIN;
  font.lfCharSet = ANSI_CHARSET;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  lstrcpynA(font.lfFaceName, kHelpFace, LF_FACESIZE);
  return win::Font{CreateFontIndirectA(&font)};
}

// The terminal's face at the field's own height, so that the text shows as the host will get it.
win::Font MakeSessionFieldFont(HWND field) {
  LOGFONTA font{};
  const auto own = reinterpret_cast<HFONT>(SendMessageA(field, WM_GETFONT, 0, 0));
  // An empty font tells the caller to leave the field's font alone; that happens when the field
  // has no font set or the terminal's face is not found.
  if (!own || !GetObjectA(own, sizeof font, &font)) return {};
  const std::string face = InstalledFaceFor(GetSettingString(SettingId::FontName));
  if (face.empty()) return {};
  // Width 0 lets Windows pick the width that suits the height; the old face's width would stretch
  // or squeeze the new one.
  font.lfWidth = 0;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpynA(font.lfFaceName, face.c_str(), LF_FACESIZE);
  return win::Font{CreateFontIndirectA(&font)};
}

// A file name that the system's path parser takes, after its trailing blanks.
std::optional<std::string> ValidFileName(std::string file) {
  while (!file.empty() && file.back() == ' ') file.pop_back();
  // A name of blanks alone is empty by now and is refused here.
  if (file.empty() || file.find_first_of("<>\"|?*") != file.npos) return std::nullopt;
  char full[MAX_PATH];
  char* part = nullptr;
  const DWORD length = GetFullPathNameA(file.c_str(), MAX_PATH, full, &part);
  // A length of MAX_PATH or more means that the path did not fit the buffer, and a null part means
  // that it ends in a folder, as "C:\scripts\" does. Whether the file exists is not asked. The
  // caller gets the trimmed name as typed, not the full path.
  if (length == 0 || length >= MAX_PATH || !part) return std::nullopt;
  return file;
}

std::string FieldText(const win::Control& field) { return field.Text().substr(0, kLongestRead); }

}  // namespace

// The dialog's window and its controls must exist already, because they are filled and the field's
// procedure is replaced here.
ActionChooser::ActionChooser(const win::Dialog& host, bool offerCommandLanguage, bool offerMouseCommands,
                             ChangeCallback changed, int frameId)
    : host_(host),
      offerCommandLanguage_(offerCommandLanguage),
      hasCommandLists_(Has(host, IDC_CHOOSER_CATEGORY) && Has(host, IDC_CHOOSER_COMMAND_LIST)),
      changedCallback_(std::move(changed)),
      frameId_(frameId),
      helpFont_(MakeHelpFont(host.Hwnd())) {
  const win::ListControl list = host_.List(IDC_CHOOSER_KIND_LIST);
  list.Clear();
  for (size_t i = 0; i < std::size(kListedKinds); ++i) {
    if (kListedKinds[i] != Kind::CommandLine || offerCommandLanguage_) list.Add(LoadLangString(kListedNames[i]));
  }
  if (Has(host_, IDC_CHOOSER_SCRIPT_LIST)) {
    const win::ListControl languages = host_.List(IDC_CHOOSER_SCRIPT_LIST);
    languages.Clear();
    // Without the command language this list stays empty, and ShowScriptControls keeps it hidden.
    if (offerCommandLanguage_) {
      languages.Add(LoadLangString(IDS_CHOOSER_BASIC));
      languages.Add(LoadLangString(IDS_CHOOSER_YCL));
    }
  }
  // The field takes control characters as typed while the literal-characters box is checked.
  const HWND field = host_.Item(IDC_CHOOSER_FIELD);
  // Must be set before the procedure is replaced: LiteralFieldProc finds the chooser through it,
  // and without it would pass messages to DefWindowProcA, past the edit control's own code.
  SetPropA(field, kChooserProperty, this);
  fieldProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ActionChooser::LiteralFieldProc)));
  if (Has(host_, IDC_CHOOSER_HELP) && helpFont_)
    host_.Item(IDC_CHOOSER_HELP).Send(WM_SETFONT, reinterpret_cast<WPARAM>(helpFont_.Get()), FALSE);
  if (hasCommandLists_) {
    const win::ListControl categories = host_.List(IDC_CHOOSER_CATEGORY);
    categories.Clear();
    const auto rows = CommandCategories();
    for (size_t index = 0; index < rows.size(); ++index) {
      if (rows[index].category == CommandCategory::Mouse && !offerMouseCommands) continue;
      categories.Add(LoadLangString(rows[index].nameId));
      // Maps a place in the shown list to a row of CommandCategories. With Mouse, row 8, left out,
      // place 8 stands for row 9, the ANSI keys.
      listedCategories_.push_back(index);
    }
  }
  ShowCommandControls(false);
  ShowScriptControls(false);
  ShowIfThere(host_, IDC_CHOOSER_LITERAL, false);
}

ActionChooser::~ActionChooser() {
  const HWND field = GetDlgItem(host_.Hwnd(), IDC_CHOOSER_FIELD);
  // The old procedure goes back before the property is removed; in the other order a message in
  // between would miss the edit control's own code.
  if (field && fieldProc_) SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(fieldProc_));
  if (field) RemovePropA(field, kChooserProperty);
  // The controls may outlive the fonts for a moment; they go back to the dialog's own.
  const auto dialogFont = static_cast<WPARAM>(host_.Item(IDC_CHOOSER_TEXT_KIND).Send(WM_GETFONT));
  if (field && fieldFont_) SendMessageA(field, WM_SETFONT, dialogFont, FALSE);
  if (Has(host_, IDC_CHOOSER_HELP) && helpFont_) host_.Item(IDC_CHOOSER_HELP).Send(WM_SETFONT, dialogFont, FALSE);
}

LRESULT CALLBACK ActionChooser::LiteralFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* const chooser = static_cast<ActionChooser*>(GetPropA(field, kChooserProperty));
  if (!chooser) return DefWindowProcA(field, message, wParam, lParam);
  // The box counts only for a text to transmit; with any other kind the field behaves as a plain
  // edit control.
  const bool literal = chooser->literal_ && chooser->kind_ == Kind::Text;
  // Makes the dialog pass on Tab, Enter and Esc, which would otherwise move the focus or press a
  // button.
  if (literal && message == WM_GETDLGCODE) return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
  // Enter comes as character 13 and Ctrl+A as 1. The edit control would act on such characters or
  // drop them, so they are put in as text at the selection.
  if (literal && message == WM_CHAR && wParam < ' ') {
    const char typed[] = {static_cast<char>(wParam), '\0'};
    SendMessageA(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed));
    chooser->changed_ = true;
    return 0;
  }
  return CallWindowProcA(chooser->fieldProc_, field, message, wParam, lParam);
}

void ActionChooser::ShowCommandControls(bool shown) const {
  // In a dialog without both command lists the help line is left as it is, too.
  if (!hasCommandLists_) return;
  for (const int id : kCommandControls) ShowIfThere(host_, id, shown);
  // The help line also tells what the BASIC and command-language kinds take.
  ShowIfThere(host_, IDC_CHOOSER_HELP, shown || kind_ == Kind::Basic || kind_ == Kind::CommandLine);
}

void ActionChooser::ShowScriptControls(bool shown) const {
  for (const int id : kScriptControls) ShowIfThere(host_, id, shown);
  ShowIfThere(host_, IDC_CHOOSER_SCRIPT_LIST, shown && offerCommandLanguage_);
  // The kind list gives way to the script controls. For a text it stays visible, but
  // SetActionChooserKind disables it.
  ShowIfThere(host_, IDC_CHOOSER_KIND_LIST, !shown && kind_ != Kind::None);
}

// Takes a place in the shown list, not a row of CommandCategories. Without a place, both the
// selection and the command list are cleared.
void ActionChooser::ShowCategory(std::optional<int> place) const {
  const win::ListControl commands = host_.List(IDC_CHOOSER_COMMAND_LIST);
  commands.Clear();
  host_.List(IDC_CHOOSER_CATEGORY).Select(place.value_or(-1));
  // A selection of -1, which means that nothing is chosen, ends here as well.
  if (!place || *place < 0 || static_cast<size_t>(*place) >= listedCategories_.size()) return;
  const CommandCategory category = CommandCategories()[listedCategories_[*place]].category;
  // The command's number goes with each name, so the choice can be read back whatever the language
  // or the order of the list.
  for (const CommandId id : CommandsInCategory(category)) commands.Add(GetCommandDisplayName(id), base::ToNumber(id));
}

// A command of a category that the list leaves out is shown among all commands.
void ActionChooser::ShowCommand(CommandId id) const {
  auto place = std::ranges::find(listedCategories_, CommandCategoryIndex(id));
  // The last entry is All, which the constructor never leaves out. Callers check hasCommandLists_
  // first; without the lists there would be no last entry to step back to.
  if (place == listedCategories_.end()) place = listedCategories_.end() - 1;
  ShowCategory(static_cast<int>(place - listedCategories_.begin()));
  host_.List(IDC_CHOOSER_COMMAND_LIST).SelectData(base::ToNumber(id));
  host_.Item(IDC_CHOOSER_HELP).SetText(GetCommandHelpText(id));
}

// The chosen command's name takes the place of what is selected in the field, and stays selected; to insert it, it
// goes in at the caret with a blank after it, and the caret goes to the end.
void ActionChooser::TakeChosenCommand(bool insert) {
  const auto id = host_.List(IDC_CHOOSER_COMMAND_LIST).SelectedData();
  if (!id) return;
  const auto command = static_cast<CommandId>(*id);
  changed_ = true;
  host_.Item(IDC_CHOOSER_HELP).SetText(GetCommandHelpText(command));
  const win::Control field = host_.Item(IDC_CHOOSER_FIELD);
  // The field gets the script name, while the list shows the display name; the parser accepts
  // both.
  std::string name{GetCommandName(command)};
  if (insert) name += ' ';
  DWORD start = 0;
  // The start is read before the replacement moves the caret. A ten-letter name put in at 5 is
  // then selected from 5 to 15, so the next choice replaces it instead of adding to it.
  field.Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  field.Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(name.c_str()));
  if (insert) {
    field.Send(EM_SETSEL, field.Text().size(), field.Text().size());
  } else {
    field.Send(EM_SETSEL, start, start + name.size());
  }
}

// A list that one kind's field cannot say whole is shown as a line of commands, which reads back as an equal action.
Kind ActionChooser::ChooserKindOfAction(const KeyAction& action) {
  const std::vector<ActionItem> items = action.Items();
  // A lone command and any list of two or more items, such as a text followed by a command, go to
  // the command line; an action without items has no kind. Only a single item of another sort
  // reaches the switch.
  if (action.IsSingleCommand() || items.size() != 1) return items.empty() ? Kind::None : Kind::Commands;
  switch (items.front().kind) {
    case ItemKind::Text:
      return Kind::Text;
    case ItemKind::BasicScript:
      return Kind::BasicScript;
    case ItemKind::YclScript:
      return Kind::YclScript;
    case ItemKind::BasicCommand:
      return Kind::Basic;
    case ItemKind::YclCommand:
      return Kind::CommandLine;
    default:
      return Kind::Commands;
  }
}

std::string ActionChooser::ChooserKindTitle(Kind kind) {
  if (kind == Kind::None) return "";
  // The title strings follow the order of the Kind values, so a new kind needs its string at the
  // matching place.
  return LoadLangString(IDS_CHOOSER_KIND_TITLES + static_cast<UINT>(kind)).substr(0, kLongestTitle);
}

std::string ActionChooser::GetChooserKindTitle() const { return ChooserKindTitle(kind_); }

void ActionChooser::SetActionChooserKind(Kind kind) {
  // Kinds that this dialog does not offer fall back to their nearest relative, so kind_ may differ
  // from what the caller asked for.
  if (!offerCommandLanguage_ && (kind == Kind::CommandLine || kind == Kind::YclScript))
    kind = kind == Kind::YclScript ? Kind::BasicScript : Kind::Commands;
  // Choosing the same kind again must not go on, since the steps below would wipe what the user
  // has typed.
  if (kind == kind_) return;
  kind_ = kind;
  // Read before the flag is raised below; it tells at the end whether an action is being shown or
  // the user has switched kinds.
  const bool showingAction = showing_;
  // Setting texts can raise EN_CHANGE, which would otherwise mark the action as changed by the
  // user.
  const base::ScopedValue filling{showing_, true};
  const win::Control field = host_.Item(IDC_CHOOSER_FIELD);
  host_.Item(IDC_CHOOSER_TEXT_KIND).SetChecked(kind_ == Kind::Text);
  host_.Item(IDC_CHOOSER_COMMANDS_KIND).SetChecked(IsCommandsFamily(kind_));
  ShowIfThere(host_, IDC_CHOOSER_SCRIPT_KIND, true);
  if (Has(host_, IDC_CHOOSER_SCRIPT_KIND)) host_.Item(IDC_CHOOSER_SCRIPT_KIND).SetChecked(IsScript(kind_));
  host_.Item(IDC_CHOOSER_KIND_LIST).Enable(IsCommandsFamily(kind_));
  ShowIfThere(host_, IDC_CHOOSER_LITERAL, kind_ == Kind::Text);
  field.Show(kind_ != Kind::None);
  ShowScriptControls(IsScript(kind_));
  if (IsCommandsFamily(kind_)) {
    // Remembered so that the commands button returns to whichever of its three kinds was used
    // last.
    lastCommandsKind_ = kind_;
    const auto entry = std::ranges::find(kListedKinds, kind_) - std::begin(kListedKinds);
    host_.List(IDC_CHOOSER_KIND_LIST).Select(static_cast<int>(entry));
  }
  ShowCommandControls(kind_ == Kind::Commands);
  if (IsScript(kind_)) {
    if (offerCommandLanguage_) host_.List(IDC_CHOOSER_SCRIPT_LIST).Select(kind_ == Kind::YclScript ? 1 : 0);
    const win::Control second = host_.Item(IDC_CHOOSER_SECOND);
    // A macro name and script arguments are different things, so neither carries over when the
    // language changes.
    second.SetText("");
    second.LimitText(kLongestTyped);
    host_.Item(IDC_CHOOSER_SECOND_LABEL)
        .SetText(LoadLangString(kind_ == Kind::BasicScript ? IDS_CHOOSER_MACRO : IDS_CHOOSER_ARGUMENTS));
  }
  if (hasCommandLists_ && Has(host_, IDC_CHOOSER_HELP)) {
    const UINT help = kind_ == Kind::Basic         ? IDS_CHOOSER_BASIC_HELP
                      : kind_ == Kind::CommandLine ? IDS_CHOOSER_YCL_HELP
                                                   : IDS_CHOOSER_CHOOSE_COMMAND;
    host_.Item(IDC_CHOOSER_HELP).SetText(IsCommandsFamily(kind_) ? LoadLangString(help) : "");
  }
  // The text to transmit shows in the terminal's face; the other kinds in the dialog's.
  if (kind_ == Kind::Text) {
    // Each switch to a text starts with the literal box off, so Tab and Enter work the dialog
    // until the user asks otherwise.
    literal_ = false;
    if (Has(host_, IDC_CHOOSER_LITERAL)) host_.Item(IDC_CHOOSER_LITERAL).SetChecked(false);
    // Made on first need from the height the field has then, and kept for later switches.
    if (!fieldFont_) fieldFont_ = MakeSessionFieldFont(field);
    if (fieldFont_) field.Send(WM_SETFONT, reinterpret_cast<WPARAM>(fieldFont_.Get()), TRUE);
  } else if (kind_ != Kind::None) {
    field.Send(WM_SETFONT, static_cast<WPARAM>(host_.Item(IDC_CHOOSER_TEXT_KIND).Send(WM_GETFONT)), TRUE);
  }
  // The field is hidden for this kind, so there is nothing to empty or to focus.
  if (kind_ == Kind::None) return;
  field.SetText("");
  field.LimitText(kLongestTyped);
  // Showing an action leaves the keyboard where the user works, such as on the key-map editor's picture.
  if (!showingAction && IsWindowVisible(host_.Hwnd())) field.Focus();
}

// An empty action keeps the current kind, or takes Text when there is none, and leaves the fields
// blank. The action shown becomes the unchanged state.
void ActionChooser::ShowActionInChooser(const KeyAction& action) {
  const base::ScopedValue filling{showing_, true};
  changed_ = false;
  host_.Item(IDC_CHOOSER_FIELD).SetText("");
  Kind kind = action ? ChooserKindOfAction(action) : kind_;
  if (!action) {
    // The fields are made again, empty.
    if (kind == Kind::None) kind = Kind::Text;
    // Makes SetActionChooserKind see a new kind; otherwise it would return early and leave the old
    // contents of the other controls.
    kind_ = Kind::None;
  }
  SetActionChooserKind(kind);
  const std::vector<ActionItem> items = action ? action.Items() : std::vector<ActionItem>{};
  std::string text;
  // Looks at kind_ and not at the local kind, which may have been replaced. A command-language
  // statement in a dialog that does not offer it arrives here as Commands and is written out by
  // ActionToText.
  if (kind_ == Kind::Commands && action) {
    text = ActionToText(action);
    // Only a single command can be pointed out in the lists; for a longer line they are cleared.
    if (hasCommandLists_) action.IsSingleCommand() ? ShowCommand(action.Command()) : ShowCategory(std::nullopt);
  } else if (kind_ == Kind::Commands && hasCommandLists_) {
    ShowCategory(std::nullopt);
  } else if (IsScript(kind_) && !items.empty()) {
    text = items.front().text;
    host_.Item(IDC_CHOOSER_SECOND).SetText(items.front().argument);
  } else if (!items.empty()) {
    text = items.front().text;
  }
  const win::Control field = host_.Item(IDC_CHOOSER_FIELD);
  field.SetText(text);
  // With everything selected, the first key typed replaces the old text.
  field.Send(EM_SETSEL, 0, -1);
  field.Send(EM_SCROLLCARET);
}

bool ActionChooser::HoldsSomething() const { return !host_.Item(IDC_CHOOSER_FIELD).Text().empty(); }

std::optional<KeyAction> ActionChooser::ParseChooserActionText(const std::string& text, bool report) {
  constexpr std::string_view kBlanks = " \t";
  for (const std::string_view word : base::SplitWords(text, kBlanks)) {
    // ReadActionChooser hands over at most 256 characters, so from there only a full-length text
    // without a blank can fail this test.
    if (word.size() > kLongestWord) {
      if (report) ShowMessage(IDS_YCL_SYNTAX, kWarning, {text});
      return std::nullopt;
    }
  }
  size_t failedAt = 0;
  // The lookup passed in accepts display names as well as script names, so the user may type what
  // the list shows.
  auto action = ParseActionList(text, &failedAt, FindCommandIdByName);
  if (action || !report) return action;
  // A word that is neither a command nor a quoted text is named; any other fault is a syntax error of the line.
  const auto words = base::SplitWords(std::string_view{text}.substr(failedAt), kBlanks);
  const std::string word{words.empty() ? std::string_view{} : words.front()};
  const bool quoted = word.starts_with('"') || word.starts_with('\'');
  if (!quoted && !FindCommandIdByName(word) && !word.starts_with('#')) {
    ShowMessage(IDS_CHOOSER_NOT_A_COMMAND, kWarning, {word});
  } else {
    ShowMessage(IDS_YCL_SYNTAX, kWarning, {text});
  }
  return std::nullopt;
}

// Nothing means that the contents cannot be used, while an empty KeyAction is a valid answer that
// stands for no action. Callers must keep the two apart.
std::optional<KeyAction> ActionChooser::ReadActionChooser(bool report) const {
  const std::string text = FieldText(host_.Item(IDC_CHOOSER_FIELD));
  if (text.empty()) return KeyAction{};
  // For other kinds the second field is hidden and may still hold an old text, so it is not read.
  const std::string second = IsScript(kind_) ? FieldText(host_.Item(IDC_CHOOSER_SECOND)) : "";
  switch (kind_) {
    case Kind::Text:
      return MakeAction({ActionItem::Of(ItemKind::Text, text)});
    case Kind::Commands:
      return ParseChooserActionText(text, report);
    case Kind::BasicScript: {
      // Only BASIC files go through the name check, and they are stored without trailing blanks; a
      // command-language file is taken as typed.
      const auto file = ValidFileName(text);
      if (!file) return std::nullopt;
      return MakeAction({ActionItem::Of(ItemKind::BasicScript, *file, second)});
    }
    case Kind::YclScript:
      return MakeAction({ActionItem::Of(ItemKind::YclScript, text, second)});
    case Kind::Basic:
      // The wrapped text is compiled only as a check. For "Beep" the compiler gets Sub Main, With
      // Application, Beep, End With and End Sub, but the action keeps just "Beep".
      if (!Scripts().CompileBasic(kBasicPrologue + text + kBasicEpilogue, report)) return std::nullopt;
      return MakeAction({ActionItem::Of(ItemKind::BasicCommand, text)});
    case Kind::CommandLine:
      return MakeAction({ActionItem::Of(ItemKind::YclCommand, text)});
    default:
      return KeyAction{};
  }
}

// The script file dialog offers the command language only where the chooser does.
void ActionChooser::Browse() {
  if (!IsScript(kind_)) return;
  const ScriptLanguage language = kind_ == Kind::YclScript ? ScriptLanguage::Ycl : ScriptLanguage::Basic;
  std::string file = host_.Item(IDC_CHOOSER_FIELD).Text();
  std::string second = host_.Item(IDC_CHOOSER_SECOND).Text();
  const bool yclWasOn = IsSettingOn(SettingId::EnableYclLocal);
  // Switched off only while the dialog is open and only if it was on. It is put back before the
  // test for a cancelled dialog, so that path restores it too.
  if (!offerCommandLanguage_ && yclWasOn) SetSettingOff(SettingId::EnableYclLocal);
  const bool chosen = Scripts().ChooseScriptForSetting(host_.Hwnd(), language, file, second);
  if (!offerCommandLanguage_ && yclWasOn) SetSettingOn(SettingId::EnableYclLocal);
  if (!chosen) return;
  // The flag hides these two changes from OnCommand, so the change is recorded by hand below.
  const base::ScopedValue filling{showing_, true};
  host_.Item(IDC_CHOOSER_FIELD).SetText(file);
  host_.Item(IDC_CHOOSER_SECOND).SetText(second);
  changed_ = true;
  if (changedCallback_) changedCallback_(!file.empty());
}

void ActionChooser::ChooseLiteral(bool on) {
  literal_ = on;
  // The click took the focus to the box; the next key is meant for the field.
  host_.Item(IDC_CHOOSER_FIELD).Focus();
}

// True for every id handled here, even when the notification is of no interest; false leaves the
// command to the host.
bool ActionChooser::OnCommand(int id, int code) {
  switch (id) {
    case IDC_CHOOSER_TEXT_KIND:
      SetActionChooserKind(Kind::Text);
      return true;
    case IDC_CHOOSER_COMMANDS_KIND:
      SetActionChooserKind(lastCommandsKind_);
      return true;
    case IDC_CHOOSER_SCRIPT_KIND:
      // Where the command language is not offered, SetActionChooserKind turns the second choice
      // into a BASIC script.
      SetActionChooserKind(GetSetting(SettingId::DefaultScriptLanguage) == 1 ? Kind::YclScript : Kind::BasicScript);
      return true;
    case IDC_CHOOSER_KIND_LIST:
      if (code == CBN_SELCHANGE) {
        const int entry = host_.List(IDC_CHOOSER_KIND_LIST).Selection();
        // An empty selection gives a number outside the table, so both ends are checked before it
        // is used as an index.
        if (entry >= 0 && entry < static_cast<int>(std::size(kListedKinds))) SetActionChooserKind(kListedKinds[entry]);
      }
      return true;
    case IDC_CHOOSER_SCRIPT_LIST:
      if (code == CBN_SELCHANGE) {
        const int entry = host_.List(IDC_CHOOSER_SCRIPT_LIST).Selection();
        if (entry >= 0 && entry < static_cast<int>(std::size(kScriptKinds))) SetActionChooserKind(kScriptKinds[entry]);
      }
      return true;
    case IDC_CHOOSER_CATEGORY:
      if (code == CBN_SELCHANGE) {
        ShowCategory(host_.List(IDC_CHOOSER_CATEGORY).Selection());
        // The help line may still describe a command of the previous category, which the list no
        // longer shows.
        host_.Item(IDC_CHOOSER_HELP).SetText(LoadLangString(IDS_CHOOSER_CHOOSE_COMMAND));
      }
      return true;
    case IDC_CHOOSER_COMMAND_LIST:
      if (code == LBN_SELCHANGE || code == LBN_DBLCLK)
        TakeChosenCommand(code == LBN_DBLCLK || GetKeyState(VK_CONTROL) < 0);
      return true;
    case IDC_CHOOSER_LITERAL:
      if (code == BN_CLICKED) ChooseLiteral(host_.Item(IDC_CHOOSER_LITERAL).Checked());
      return true;
    case IDC_CHOOSER_BROWSE:
      if (code == BN_CLICKED) Browse();
      return true;
    case IDC_CHOOSER_FIELD:
    case IDC_CHOOSER_SECOND:
      // none
      if (code != EN_CHANGE) return true;
      // Only the user changes the fields; the host hears of every change.
      if (!showing_) changed_ = true;
      // Only the main field decides whether there is an action, so a change in the second field is
      // noted but not reported.
      if (id == IDC_CHOOSER_FIELD && changedCallback_) changedCallback_(HoldsSomething());
      return true;
    default:
      return false;
  }
}

bool ActionChooser::IsChooserControl(HWND control) const {
  // Ids are unique only within one dialog, so the parent is compared as well; another window's
  // control may have the same number.
  return control && GetParent(control) == host_.Hwnd() &&
         std::ranges::count(kChooserControls, GetDlgCtrlID(control)) != 0;
}

std::optional<LRESULT> ActionChooser::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The host must not paint for this message again, since BeginPaint and EndPaint have used up the
  // update region. Without a frame the message is left to it.
  if (message == WM_PAINT && frameId_) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(host_.Hwnd(), &paint);
    Paint(dc);
    EndPaint(host_.Hwnd(), &paint);
    return 0;
  }
  if (message != WM_HELP && message != WM_CONTEXTMENU) return std::nullopt;
  // The two messages carry the control in different places: WM_HELP in the structure behind
  // lParam, WM_CONTEXTMENU in wParam.
  const auto control = message == WM_HELP ? static_cast<HWND>(reinterpret_cast<HELPINFO*>(lParam)->hItemHandle)
                                          : reinterpret_cast<HWND>(wParam);
  if (!IsChooserControl(control)) return std::nullopt;
  DialogContextHelp(message, wParam, lParam, IDH_CHOOSER);
  return TRUE;
}

// An etched line across the frame, at the height of the radio buttons' middle; the buttons stand on it.
void ActionChooser::Paint(HDC dc) const {
  const HWND frame = frameId_ ? GetDlgItem(host_.Hwnd(), frameId_) : nullptr;
  const HWND radio = GetDlgItem(host_.Hwnd(), IDC_CHOOSER_TEXT_KIND);
  if (!frame || !radio) return;
  RECT box = win::WindowRect(frame);
  RECT button = win::WindowRect(radio);
  // A RECT is laid out as two points, so one call converts both corners from screen to dialog
  // coordinates.
  MapWindowPoints(nullptr, host_.Hwnd(), reinterpret_cast<POINT*>(&box), 2);
  MapWindowPoints(nullptr, host_.Hwnd(), reinterpret_cast<POINT*>(&button), 2);
  const int y = (button.top + button.bottom) / 2;
  // The clipping set below must not outlast this call, because the device context belongs to the
  // caller.
  const int saved = SaveDC(dc);
  for (const int id : {IDC_CHOOSER_TEXT_KIND, IDC_CHOOSER_COMMANDS_KIND, IDC_CHOOSER_SCRIPT_KIND, IDC_CHOOSER_KIND_LIST,
                       IDC_CHOOSER_SCRIPT_LIST}) {
    const HWND covering = GetDlgItem(host_.Hwnd(), id);
    // A hidden control leaves no gap, so the line runs on through its place.
    if (!covering || !IsWindowVisible(covering)) continue;
    RECT place = win::WindowRect(covering);
    MapWindowPoints(nullptr, host_.Hwnd(), reinterpret_cast<POINT*>(&place), 2);
    ExcludeClipRect(dc, place.left, place.top, place.right, place.bottom);
  }
  // FillRect leaves out the right and bottom edges, so each strip is one pixel high. For a box
  // from 10 to 110 and y 18, the shadow covers 11 to 108 in row 18 and the highlight 12 to 109 in
  // row 19; the shift by one pixel makes the line look etched.
  const RECT shadow{box.left + 1, y, box.right - 1, y + 1};
  const RECT highlight{box.left + 2, y + 1, box.right, y + 2};
  FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
  FillRect(dc, &highlight, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  RestoreDC(dc, saved);
}

}  // namespace terminal
