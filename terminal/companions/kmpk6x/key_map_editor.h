// The key-map editor: a picture of the PC keyboard on which the user chooses a key, toggles for its modifiers, and
// the program's action chooser; the picture of the terminal's keyboard gives a terminal key's command to the chooser.
// The editor works on a copy of the program's key table and hands it back on OK; the program reads and changes tables,
// shows actions and asks its questions through the callbacks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/win/dialog.h"
#include "terminal/companions/kmpk6x/layouts/keyboard_layouts.h"

namespace kmp {

// The editor's modifier bits: a left and a right bit for each, either of which counts.
enum EditorModifier : unsigned { kEditorShift = 0x06, kEditorAlt = 0x18, kEditorCtrl = 0x60 };

// What the editor asks of the program through its message callback.
enum class EditorRequest : unsigned {
  Help = 83,              // WM_HELP on a control; value and data: its wParam and lParam; 1 when answered
  Command = 273,          // a command on the chooser's controls; value: the WM_COMMAND's wParam
  ContextMenu = 123,      // WM_CONTEXTMENU, as Help
  Opening = 20016,        // the chooser opens in the editor window
  ShowAction = 20017,     // data: the action to show in the chooser, null for none
  ChooserHolds = 20020,   // 1 when the chooser's field holds text
  ResetQuestion = 20021,  // 1 when every key is to go back to its default
  ReadAction = 20022,     // data: EditorAction, filled from the chooser; 1 when there is one
  LeaveQuestion = 20023,  // 1 when the editor may be left without its changes
  Message = 20025,        // value: EditorMessage; 1 for a positive answer
  Closing = 20027,        // value: 1 when the table was changed; 1 when the editor may close
};

// What the editor tells the user or asks, through the program's message boxes; a question answers 1 for going on.
enum class EditorMessage : unsigned {
  ChooseKeyFirst = 1,        // a terminal key was clicked before a PC key was chosen
  NoCommand = 2,             // the clicked terminal key has no command to give
  KeyCannotTakeCommand = 3,  // the chosen PC key cannot be mapped
  DropComposedQuestion = 4,  // another PC key is chosen while the action composed for this one is not set
  KeyReserved = 5,
  KeyRefused = 6,
  ReplaceComposedQuestion = 7,  // a terminal key's command would replace an action composed and not set
  RestoreLink = 8,
};

// Actions and tables belong to the program; the editor only holds them.
using ActionHandle = void*;
using TableHandle = void*;

struct EditorAction {
  ActionHandle action = nullptr;
  unsigned kind = 0;
};

struct EditorCallbacks {
  intptr_t (*Notify)(const win::Dialog& editor, EditorRequest request, intptr_t value, void* data);
  std::string (*PcKeyboardName)();
  std::string (*TerminalKeyboardName)();
  void (*ShowHelp)(int page);
  void (*Ended)();
  // The built-in action of a key; false when it has none.
  bool (*DefaultAction)(KeyCodeValue key, unsigned bits, EditorAction& out);
  TableHandle (*CloneCurrentTable)();
  // A new table holding the defaults that Reset All goes back to.
  TableHandle (*ResetTable)();
  bool (*SetEntry)(TableHandle table, KeyCodeValue key, unsigned bits, ActionHandle action);
  bool (*IsBindable)(TableHandle table, KeyCodeValue key, unsigned bits);
  bool (*IsReserved)(KeyCodeValue key, unsigned bits);
  // False when the key has no action in the table.
  bool (*EntryAction)(TableHandle table, KeyCodeValue key, unsigned bits, EditorAction& out);
  void (*FreeTable)(TableHandle table);
  // The key goes back to its built-in action, or to none.
  void (*ClearEntry)(TableHandle table, KeyCodeValue key, unsigned bits);
  // Makes the table the program's own; the editor gives it up.
  void (*MakeCurrent)(TableHandle table);
  // Puts back the table that was current when the editor opened, after a refused close.
  void (*RestoreCurrent)();
  std::string (*ActionText)(ActionHandle action);
  // The action of a terminal key's command; false for a code that is no command.
  bool (*CommandAction)(KeyCodeValue code, EditorAction& out);
  void (*FreeAction)(ActionHandle action);
};

struct EditorTexts {
  int templateId;  // of the dialog, in the resource module
  int pictureId;   // its placeholder of the keyboard picture
  int shiftId, ctrlId, altId, stateId, setId, clearId, defaultId, resetId, helpId;
  int pcViewId, terminalViewId;  // the radio buttons that show the PC keyboard or the terminal's
  unsigned currentText, noActionText, changedText, reservedText;  // "%1: %2" forms of the state line
  unsigned ctrlText, altText, shiftText, spaceText;               // the names in a key's name
};

class KeyMapEditor;

// Null when the dialog cannot be made.
KeyMapEditor* CreateKeyMapEditor(HINSTANCE resources, const EditorCallbacks& callbacks, const EditorTexts& texts,
                                 HWND owner);
// Runs it modally; true when it was closed with OK.
bool RunKeyMapEditor(KeyMapEditor* editor);
void EndKeyMapEditor(KeyMapEditor* editor);

}  // namespace kmp
