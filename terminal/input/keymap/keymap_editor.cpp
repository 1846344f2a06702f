/*
 * Lets the user edit a copy of the session's key map in the library's dialog and serves that
 * dialog through kCallbacks and kTexts. RunKeyMapEditor creates, runs and ends one editor;
 * meanwhile the library calls Notify for the dialog's events and the smaller functions for tables
 * and actions. One static EditorSession carries the chooser, the link and the flags between
 * callbacks, so the Opening request has to come before those that show or read an action. Tables
 * and actions are handed over as untyped pointers to objects made with new, and come back through
 * FreeTable and FreeAction to be deleted.
 */
#include "terminal/input/keymap/keymap_editor.h"

#include <memory>
#include <optional>
#include <string>

#include "base/scope_guard.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/kmpk6x/key_map_editor.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/input/executor.h"
#include "terminal/input/hotspots/action_chooser.h"
#include "terminal/input/input_hooks.h"
#include "terminal/input/keymap/system_keyboard.h"
#include "terminal/input/model/action_text.h"
#include "terminal/input/model/editor_keys.h"
#include "terminal/input/model/key_map.h"
#include "terminal/input/model/mouse_map.h"
#include "terminal/resources/input_ids.h"
#include "terminal/resources/keymap_editor_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/linked_file_dialog.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using kmp::EditorAction;
using kmp::EditorRequest;

// Help topics of the editor's two pages and of its linked-document question.
constexpr DWORD kHelpKeyMap = 343;
constexpr DWORD kHelpKeyboardPage = 341;
constexpr DWORD kHelpLinkedKeyMap = 345;
// Counts the terminating zero, so GetWindowTextA cuts a longer title to 127 characters.
constexpr int kLongestTitle = 128;

// What one run of the editor keeps between its callbacks.
struct EditorSession {
  // Exists from the Opening request until EditorEnded, because it works on the editor's dialog.
  std::optional<ActionChooser> chooser;
  // The link that RestoreLink puts back after a reset has cleared the setting.
  std::string linkedAtOpening;
  bool unlinkedByReset = false;
  // Whether the map had unsaved changes before this run; a cancelled linked question must not
  // clear their mark.
  bool wasModified = false;
  std::optional<KeyMapTable> before;  // the session's map while the edited one is offered to the linked question
};

EditorSession& Session() {
  static EditorSession session;
  return session;
}

// Called when an editor opens and again after it has ended, so that nothing from one run reaches
// the next.
void ForgetSession() {
  EditorSession& session = Session();
  session.chooser.reset();
  session.linkedAtOpening.clear();
  session.unlinkedByReset = false;
  session.wasModified = false;
  session.before.reset();
}

// Nothing checks this cast: the handle has to come from CloneCurrentTable or ResetTable.
KeyMapTable& TableOf(kmp::TableHandle table) { return *static_cast<KeyMapTable*>(table); }
const KeyAction& ActionOf(kmp::ActionHandle action) { return *static_cast<const KeyAction*>(action); }
Key KeyOf(kmp::KeyCodeValue key, unsigned bits) { return EditorKeyToKeyCode(key, bits); }

// Gives the library an action of its own on the heap, which it releases through FreeAction.
EditorAction Handed(KeyAction action) {
  // Read before the action is moved from, as its content is not to be relied on afterwards.
  const auto kind = static_cast<unsigned>(EditorActionKindOf(action));
  return {new KeyAction(std::move(action)), kind};
}

bool Asked(UINT text) { return ShowMessage(text, Question(Buttons::OkCancel)) == Answer::Ok; }

void SetTitle(const win::Dialog& editor, const std::string& title) { SetWindowTextA(editor.Hwnd(), title.c_str()); }

void OpenEditor(const win::Dialog& editor) {
  ForgetSession();
  EditorSession& session = Session();
  session.chooser.emplace(editor, true);
  // The action's frame is in the font of the user-interface library's dialogs.
  editor.Item(IDC_KEYMAP_FONT_SAMPLE).Send(WM_SETFONT, reinterpret_cast<WPARAM>(usek::DialogFont()), TRUE);
  // The link and the modified mark are noted before any edit, as the state to go back to.
  session.linkedAtOpening = GetSettingString(SettingId::LinkedKeymap);
  session.wasModified = IsSettingsPartModified(SettingsPart::KeyMap);
  if (session.linkedAtOpening.empty()) return;
  char title[kLongestTitle] = {};
  GetWindowTextA(editor.Hwnd(), title, sizeof title);
  SetTitle(editor, LinkedTitle(session.linkedAtOpening, title));
}

// The map is already the session's; false keeps the editor open.
bool CloseEditor(const win::Dialog& editor) {
  EditorSession& session = Session();
  // Marked before the question is asked; Cancel may take the mark back, and so does a save that
  // succeeds.
  SetSettingsModified(SettingsPart::KeyMap);
  const std::string linked = GetSettingString(SettingId::LinkedKeymap);
  if (linked.empty()) return true;
  switch (AskAboutLinkedFile(editor.Hwnd(), linked, kHelpLinkedKeyMap)) {
    case LinkedFileChoice::Unasked:
      return true;
    case LinkedFileChoice::Cancel:
      // Undoes only the mark set above: a map that was already modified when the editor opened
      // stays marked.
      if (!session.wasModified) ClearSettingsModified(SettingsPart::KeyMap);
      return false;
    case LinkedFileChoice::Unlink:
      // Dropping the link is a change of its own, marked as KeyMapLink, and the map stays marked
      // as modified too.
      SetSettingText(SettingId::LinkedKeymap, "");
      SetSettingsModified(SettingsPart::KeyMapLink);
      return true;
    case LinkedFileChoice::Save:
      // When the save fails, the map keeps its modified mark, so the change still counts as
      // unsaved although the editor closes.
      if (InputUp().SaveDocumentFile(DocumentKind::KeyMap, linked)) ClearSettingsModified(SettingsPart::KeyMap);
      return true;
  }
  return true;
}

// What value and data hold depends on the request. A result of 0 means refused, answered with no,
// or not handled.
intptr_t Notify(const win::Dialog& editor, EditorRequest request, intptr_t value, void* data) {
  EditorSession& session = Session();
  switch (request) {
    case EditorRequest::Opening:
      OpenEditor(editor);
      return 1;
    case EditorRequest::Help:
    case EditorRequest::ContextMenu: {
      const UINT message = request == EditorRequest::Help ? WM_HELP : WM_CONTEXTMENU;
      // Without a chooser, before Opening or after EditorEnded, the message counts as not handled.
      return session.chooser &&
             session.chooser->OnMessage(message, static_cast<WPARAM>(value), reinterpret_cast<LPARAM>(data))
                 .has_value();
    }
    case EditorRequest::Command:
      return session.chooser && session.chooser->OnCommand(LOWORD(value), HIWORD(value));
    case EditorRequest::ShowAction:
      // Relies on the chooser that Opening made. Null data stands for a key without an action and
      // shows an empty one.
      session.chooser->ShowActionInChooser(data ? ActionOf(data) : KeyAction{});
      return 1;
    case EditorRequest::ChooserHolds:
      return session.chooser->HoldsSomething();
    case EditorRequest::ResetQuestion:
      // Declined, the link and the title stay as they are.
      if (!Asked(IDS_KEYMAP_LOSE_CHANGES)) return 0;
      // Every key back to its default is no longer the linked document's map.
      session.unlinkedByReset = true;
      // The setting is cleared at once and not on OK, which is why RestoreLink has to be able to
      // bring it back.
      SetSettingText(SettingId::LinkedKeymap, "");
      SetTitle(editor, LoadLangString(IDS_KEYMAP_TITLE));
      return 1;
    case EditorRequest::ReadAction: {
      const auto action = session.chooser->ReadActionChooser();
      // Refuses both an action that could not be read and an empty one; data is written only when
      // the result is 1.
      if (!action || !*action) return 0;
      *static_cast<EditorAction*>(data) = Handed(*action);
      return 1;
    }
    case EditorRequest::LeaveQuestion:
      return Asked(IDS_KEYMAP_LOSE_CHANGES);
    case EditorRequest::Message:
      // The two questions return the user's answer. The other messages return 1 once they are
      // dealt with, and an unknown value falls through to 0.
      switch (static_cast<kmp::EditorMessage>(value)) {
        case kmp::EditorMessage::ChooseKeyFirst:
          ShowMessage(IDS_KEYMAP_CHOOSE_KEY_FIRST, kInformation);
          return 1;
        case kmp::EditorMessage::NoCommand:
          ShowMessage(IDS_KEYMAP_NO_COMMAND, kInformation);
          return 1;
        case kmp::EditorMessage::KeyCannotTakeCommand:
          ShowMessage(IDS_KEYMAP_CANNOT_TAKE_COMMAND, kInformation);
          return 1;
        case kmp::EditorMessage::DropComposedQuestion:
          return Asked(IDS_KEYMAP_DROP_COMPOSED);
        case kmp::EditorMessage::ReplaceComposedQuestion:
          return Asked(IDS_KEYMAP_REPLACE_COMPOSED);
        case kmp::EditorMessage::KeyRefused:
          ShowMessage(IDS_KEYMAP_KEY_REFUSED, kWarning);
          return 1;
        case kmp::EditorMessage::KeyReserved:
          ShowMessage(IDS_KEYMAP_KEY_RESERVED, kWarning);
          return 1;
        case kmp::EditorMessage::RestoreLink:
          // Puts back only a link that a reset cleared; without a reset the setting is not written
          // here.
          if (session.unlinkedByReset) SetSettingText(SettingId::LinkedKeymap, session.linkedAtOpening);
          return 1;
      }
      return 0;
    case EditorRequest::Closing:
      return CloseEditor(editor);
  }
  return 0;
}

// The keyboard named in the settings wins; an empty setting leaves the choice to the machine's own
// keyboard.
std::string PcKeyboardName() {
  const std::string name = GetSettingString(SettingId::PcKeyboardName);
  return name.empty() ? GetPcKeyboardName() : name;
}

bool CommandAction(kmp::KeyCodeValue code, EditorAction& out) {
  // Without the kCommand bit the key has no command to give, and out stays as it was.
  if (!(code & kmp::kCommand)) return false;
  // A terminal key's command is handed with kind 1, as the library takes such codes.
  out = {new KeyAction(static_cast<CommandId>(code & ~kmp::kCommand)), 1};
  return true;
}

void ShowEditorHelp(int page) { ShowHelpContext(page == 0 ? kHelpKeyMap : kHelpKeyboardPage); }

// Drops only the chooser, whose dialog has ended; the link and the flags last until ForgetSession.
void EditorEnded() {
  Session().chooser.reset();
  Keyboard().tableReplaced = true;
}

bool DefaultAction(kmp::KeyCodeValue key, unsigned bits, EditorAction& out) {
  KeyAction action = CurrentKeyMap().GetDefaultKeyAction(KeyOf(key, bits));
  if (!action) return false;
  out = Handed(std::move(action));
  return true;
}

// A copy, so that edits stay out of the session's map until MakeCurrent.
kmp::TableHandle CloneCurrentTable() { return new KeyMapTable(CurrentKeyMap()); }

// The site's key map when the site-defaults document has one, else the built-in table; the session's own map and
// mouse map stay as they are.
kmp::TableHandle ResetTable() {
  // The site's document is loaded into the session's current map, so both maps are kept here and
  // put back before the return.
  const KeyMapTable kept = CurrentKeyMap();
  const MouseMap keptMouse = CurrentMouseMap();
  std::optional<KeyMapTable> reset;
  if (SiteDefaultsRecord() && LoadSiteKeyMapDocument()) reset = CurrentKeyMap();
  // Reached when there are no site defaults and also when their document has no key map to load.
  if (!reset) reset = KeyMapTable::LoadKeyMapResource(GetKeyMapResourceId());
  SetCurrentKeyMap(kept);
  CurrentMouseMap() = keptMouse;
  // The library gets a table in every case; if the resource cannot be loaded either, it is an
  // empty one.
  return new KeyMapTable(reset ? std::move(*reset) : KeyMapTable{});
}

bool SetEntry(kmp::TableHandle table, kmp::KeyCodeValue key, unsigned bits, kmp::ActionHandle action) {
  return TableOf(table).SetKeyMapEntry(KeyOf(key, bits), ActionOf(action), /*force*/ true);
}

bool IsBindable(kmp::TableHandle table, kmp::KeyCodeValue key, unsigned bits) {
  // Code 0 is no key to bind and is turned down before it is converted.
  return key != 0 && TableOf(table).IsKeyBindable(KeyOf(key, bits));
}

bool IsReserved(kmp::KeyCodeValue key, unsigned bits) { return IsReservedKey(KeyOf(key, bits)); }

bool EntryAction(kmp::TableHandle table, kmp::KeyCodeValue key, unsigned bits, EditorAction& out) {
  const KeyAction* action = TableOf(table).FindKeyMapEntry(KeyOf(key, bits));
  // Nothing is reported as no action, so a key that ClearEntry silenced looks empty in the editor.
  if (!action || (action->IsSingleCommand() && action->Command() == CommandId::Nothing)) return false;
  out = Handed(*action);
  return true;
}

// The cast back to the real type matters: deleting through an untyped pointer is undefined.
void FreeTable(kmp::TableHandle table) { delete static_cast<KeyMapTable*>(table); }

// A key that the built-in table binds is bound to Nothing, so that it is cleared and not reset.
void ClearEntry(kmp::TableHandle table, kmp::KeyCodeValue key, unsigned bits) {
  KeyMapTable& keys = TableOf(table);
  const Key which = KeyOf(key, bits);
  // This drops the user's entry, and whatever is found afterwards is built in. F6 with its
  // built-in command ends up bound to Nothing, while a key that only the user had bound just loses
  // its entry.
  keys.ResetKeyMapEntry(which);
  if (keys.FindKeyMapEntry(which)) keys.SetKeyMapEntry(which, KeyAction{CommandId::Nothing});
}

// Pairs with RestoreCurrent. A second call before that one would overwrite the kept map with the
// edited one.
void MakeCurrent(kmp::TableHandle table) {
  Session().before = CurrentKeyMap();
  SetCurrentKeyMap(TableOf(table));
}

void RestoreCurrent() {
  if (Session().before) SetCurrentKeyMap(std::move(*Session().before));
  // An optional that was moved from still holds a value, so without the reset a second call would
  // install the moved-from map.
  Session().before.reset();
}

std::string ActionText(kmp::ActionHandle action) { return ActionToText(ActionOf(action)); }

void FreeAction(kmp::ActionHandle action) { delete static_cast<KeyAction*>(action); }

constexpr kmp::EditorCallbacks kCallbacks = {
    .Notify = Notify,
    .PcKeyboardName = PcKeyboardName,
    .TerminalKeyboardName = SessionTerminalKeyboardName,
    .ShowHelp = ShowEditorHelp,
    .Ended = EditorEnded,
    .DefaultAction = DefaultAction,
    .CloneCurrentTable = CloneCurrentTable,
    .ResetTable = ResetTable,
    .SetEntry = SetEntry,
    .IsBindable = IsBindable,
    .IsReserved = IsReserved,
    .EntryAction = EntryAction,
    .FreeTable = FreeTable,
    .ClearEntry = ClearEntry,
    .MakeCurrent = MakeCurrent,
    .RestoreCurrent = RestoreCurrent,
    .ActionText = ActionText,
    .CommandAction = CommandAction,
    .FreeAction = FreeAction,
};

// Ids instead of strings, passed together with the language module's handle when the editor is
// created.
constexpr kmp::EditorTexts kTexts = {
    .templateId = IDD_KEYMAP_EDITOR,
    .pictureId = IDC_KEYMAP_PICTURE,
    .shiftId = IDC_KEYMAP_SHIFT,
    .ctrlId = IDC_KEYMAP_CTRL,
    .altId = IDC_KEYMAP_ALT,
    .stateId = IDC_KEYMAP_STATE,
    .setId = IDC_KEYMAP_SET,
    .clearId = IDC_KEYMAP_CLEAR,
    .defaultId = IDC_KEYMAP_DEFAULT,
    .resetId = IDC_KEYMAP_RESET,
    .helpId = IDC_KEYMAP_HELP,
    .pcViewId = IDC_KEYMAP_PC_VIEW,
    .terminalViewId = IDC_KEYMAP_TERMINAL_VIEW,
    .currentText = IDS_KEYMAP_CURRENT,
    .noActionText = IDS_KEYMAP_NO_ACTION,
    .changedText = IDS_KEYMAP_CHANGED,
    .reservedText = IDS_KEYMAP_RESERVED,
    .ctrlText = IDS_CTRL,
    .altText = IDS_ALT,
    .shiftText = IDS_SHIFT,
    .spaceText = IDS_KEYMAP_SPACE,
};

}  // namespace

void RunKeyMapEditor() {
  // The on-screen keyboard stays usable while the editor runs, and its menu must not open a second one.
  static bool running = false;
  if (running) return;
  // Gives running its old value back on each way out, including the early return when no editor
  // could be created.
  const base::ScopedValue once(running, true);
  kmp::KeyMapEditor* editor = kmp::CreateKeyMapEditor(GetLangInstance(), kCallbacks, kTexts, DialogOwner());
  if (!editor) return;
  kmp::RunKeyMapEditor(editor);
  // Comes before ForgetSession, so that a callback made while the editor is taken down still finds
  // the session's state.
  kmp::EndKeyMapEditor(editor);
  ForgetSession();
}

void InstallKeyMapEditor() {
  SetCommandHandler(CommandId::KeyboardMapSetup, [](CommandId) { RunKeyMapEditor(); });
}

}  // namespace terminal
