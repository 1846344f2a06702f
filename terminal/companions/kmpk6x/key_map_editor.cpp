/*
 * Runs a modal dialog whose picture notices, buttons and chooser controls all arrive in OnCommand.
 * Its state turns on key_, the modifier boxes read by Bits() and the composed flags. Choosing a
 * key or modifiers ends in ShowKey, which reloads the chooser from table_; an edit in the chooser
 * ends in Composed, which enables Set. Bind moves the chooser's action into table_, and OnOk hands
 * the table over only when changed_ is set. CreateKeyMapEditor, RunKeyMapEditor and
 * EndKeyMapEditor are called in that order.
 */
#include "terminal/companions/kmpk6x/key_map_editor.h"

#include <optional>
#include <string>

#include "base/win/dialog.h"
#include "terminal/companions/kmpk6x/keyboard_picture.h"

namespace kmp {

namespace {

constexpr int kLongestText = 512;

// The zeroed buffer makes a missing string come back empty; a text longer than 511 bytes is cut.
std::string LoadText(HINSTANCE resources, unsigned id) {
  char text[kLongestText] = {};
  LoadStringA(resources, id, text, sizeof text);
  return text;
}

// "%1" and "%2" replaced by the two values.
std::string Format(std::string pattern, const std::string& first, const std::string& second) {
  // Replaces the first occurrence of each mark and leaves a pattern without the mark as it is:
  // "%1: %2" with "F1" and "Print" gives "F1: Print".
  for (const auto& [mark, value] : {std::pair{std::string("%1"), first}, std::pair{std::string("%2"), second}}) {
    if (const size_t at = pattern.find(mark); at != std::string::npos) pattern.replace(at, mark.size(), value);
  }
  return pattern;
}

}  // namespace

class KeyMapEditor : public win::Dialog {
 public:
  KeyMapEditor(HINSTANCE resources, const EditorCallbacks& callbacks, const EditorTexts& texts, HWND owner)
      : win::Dialog(resources, texts.templateId), callbacks_(callbacks), texts_(texts), owner_(owner) {}
  ~KeyMapEditor() override {
    if (table_) callbacks_.FreeTable(table_);
  }

  bool Run() { return RunModal(owner_) == IDOK; }

 private:
  void OnInit() override {
    table_ = callbacks_.CloneCurrentTable();
    // Both layouts must be found before ShowView, which dereferences one of them.
    layout_ = &FindKeyboardLayout(callbacks_.PcKeyboardName());
    terminalLayout_ = &FindKeyboardLayout(callbacks_.TerminalKeyboardName());
    CheckRadioButton(Hwnd(), texts_.pcViewId, texts_.terminalViewId, texts_.pcViewId);
    callbacks_.Notify(*this, EditorRequest::Opening, 0, nullptr);
    ShowView(false);
  }

  // SendMessageA returns after the picture has handled the message, so an argument needs to live
  // no longer than the call.
  LRESULT Picture(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendMessageA(GetDlgItem(Hwnd(), texts_.pictureId), message, wParam, lParam);
  }

  // The PC keyboard chooses the key; the terminal's keyboard composes its action.
  void ShowView(bool terminal) {
    terminalView_ = terminal;
    const KeyboardLayout& shown = terminal ? *terminalLayout_ : *layout_;
    // The temporary string lasts until the call returns; the picture looks the layout up by this
    // name and does not keep the pointer.
    Picture(kPictureSetLayout, 0, reinterpret_cast<LPARAM>(std::string(shown.name).c_str()));
    if (terminal) {
      // key_ and the modifier boxes keep the PC choice while the terminal is shown, so that the
      // other branch can restore it.
      Picture(kPictureSetSelected, 0, 0);
      Picture(kPictureSetModifiers, 0, 0);
    } else {
      Picture(kPictureSetSelected, key_, 0);
      ShowHeldModifiers();
    }
  }

  // 1 when the user goes on, or for a notice.
  bool Tell(EditorMessage message) {
    return callbacks_.Notify(*this, EditorRequest::Message, static_cast<intptr_t>(message), nullptr) == 1;
  }

  // An action that the user typed or chose and did not set is lost only when the user agrees.
  bool ComposedUnset() const {
    // An emptied chooser field counts as nothing to lose, even after an edit.
    return composed_ && !composedFromTerminal_ && callbacks_.Notify(*this, EditorRequest::ChooserHolds, 0, nullptr);
  }

  // Puts the command of a clicked terminal key into the chooser for the PC key chosen before;
  // table_ changes later, in Bind. Once CommandAction has delivered an action, each way out frees
  // it.
  void TerminalKeyClicked(KeyCodeValue code) {
    if (!key_) {
      Tell(EditorMessage::ChooseKeyFirst);
      return;
    }
    if (!callbacks_.IsBindable(table_, key_, Bits())) {
      Tell(EditorMessage::KeyCannotTakeCommand);
      return;
    }
    EditorAction action;
    if (!callbacks_.CommandAction(code, action)) {
      Tell(EditorMessage::NoCommand);
      return;
    }
    if (ComposedUnset() && !Tell(EditorMessage::ReplaceComposedQuestion)) {
      callbacks_.FreeAction(action.action);
      return;
    }
    Picture(kPictureSetSelected, code, 0);
    ShowInChooser(action.action);
    callbacks_.FreeAction(action.action);
    Composed();
    // Set after Composed(), which clears this flag. While it is true ComposedUnset() is false, so
    // clicking a second terminal key replaces the first command without a question.
    composedFromTerminal_ = composed_;
  }

  // Before another key or other modifiers are chosen.
  bool MayLeaveKey() { return !ComposedUnset() || Tell(EditorMessage::DropComposedQuestion); }

  // The check boxes are the one store of the chosen modifiers, so set them before calling anything
  // that reads Bits(). Shift with Ctrl gives 0x06 | 0x60 = 0x66.
  unsigned Bits() const {
    unsigned bits = 0;
    if (IsDlgButtonChecked(Hwnd(), texts_.shiftId)) bits |= kEditorShift;
    if (IsDlgButtonChecked(Hwnd(), texts_.ctrlId)) bits |= kEditorCtrl;
    if (IsDlgButtonChecked(Hwnd(), texts_.altId)) bits |= kEditorAlt;
    return bits;
  }

  // The picture has modifier flags of its own; KeyPressed translates the other way.
  void ShowHeldModifiers() const {
    const unsigned bits = Bits();
    unsigned held = 0;
    if (bits & kEditorShift) held |= kHeldShift;
    if (bits & kEditorCtrl) held |= kHeldCtrl;
    if (bits & kEditorAlt) held |= kHeldAlt;
    Picture(kPictureSetModifiers, held, 0);
  }

  // "Ctrl+Alt+Shift+F11", from the labels of the picture.
  std::string KeyName() const {
    const unsigned bits = Bits();
    std::string name;
    if (bits & kEditorCtrl) name += LoadText(Resources(), texts_.ctrlText) + "+";
    if (bits & kEditorAlt) name += LoadText(Resources(), texts_.altText) + "+";
    if (bits & kEditorShift) name += LoadText(Resources(), texts_.shiftText) + "+";
    // Unit 1 will do, because the key itself is wanted and not its rectangle.
    const KeyPlace place = FindKeyPlace(*layout_, 1, key_);
    if (!place.key) return name;
    return name + (place.key->label.empty() ? LoadText(Resources(), texts_.spaceText) : std::string(place.key->label));
  }

  void SetState(unsigned text, const std::string& detail) const {
    SetDlgItemTextA(Hwnd(), texts_.stateId, Format(LoadText(Resources(), text), KeyName(), detail).c_str());
  }

  // Change notices that the chooser sends while it is being filled reach Composed through
  // OnCommand. showing_ makes Composed ignore them; otherwise showing a stored action would count
  // as an edit by the user.
  void ShowInChooser(ActionHandle action) {
    showing_ = true;
    callbacks_.Notify(*this, EditorRequest::ShowAction, 0, action);
    showing_ = false;
  }

  // The chosen key's action from the working table, and what may be done with it.
  void ShowKey() {
    // Whatever was composed is forgotten here, because the chooser is overwritten below.
    composed_ = false;
    composedFromTerminal_ = false;
    const bool chosen = key_ != 0;
    const bool bindable = chosen && callbacks_.IsBindable(table_, key_, Bits());
    EditorAction current;
    // The table is asked only for a bindable key, so current.action stays null for the other
    // states.
    const bool has = bindable && callbacks_.EntryAction(table_, key_, Bits(), current);
    ShowInChooser(has ? current.action : nullptr);
    if (!chosen) {
      SetDlgItemTextA(Hwnd(), texts_.stateId, "");
    } else if (!bindable) {
      SetState(texts_.reservedText, "");
    } else if (has) {
      SetState(texts_.currentText, callbacks_.ActionText(current.action));
    } else {
      SetState(texts_.noActionText, "");
    }
    // Freed only now, since both the chooser and the state line above use the action.
    if (current.action) callbacks_.FreeAction(current.action);
    // Set waits for an edit, which Composed reports. Clear needs an action in the table, Default
    // just a key that can be bound.
    EnableWindow(GetDlgItem(Hwnd(), texts_.setId), FALSE);
    EnableWindow(GetDlgItem(Hwnd(), texts_.clearId), has);
    EnableWindow(GetDlgItem(Hwnd(), texts_.defaultId), bindable);
    if (!terminalView_) {
      Picture(kPictureSetSelected, key_, 0);
      ShowHeldModifiers();
    }
  }

  void Composed() {
    // Without a bindable key there is nothing to set, so an edit leaves Set disabled and OnOk will
    // not try to bind it.
    if (showing_ || !key_ || !callbacks_.IsBindable(table_, key_, Bits())) return;
    composed_ = true;
    composedFromTerminal_ = false;
    SetState(texts_.changedText, "");
    EnableWindow(GetDlgItem(Hwnd(), texts_.setId), TRUE);
  }

  // Clicking a modifier on the picture works as its check box does and leaves key_ alone.
  void ToggleModifier(ModifierKey key) {
    if (!MayLeaveKey()) return;
    const int id = key == ModifierKey::Shift ? texts_.shiftId : key == ModifierKey::Ctrl ? texts_.ctrlId : texts_.altId;
    // CheckDlgButton sends no BN_CLICKED, so OnCommand does not run for this change and ShowKey is
    // called here.
    CheckDlgButton(Hwnd(), id, IsDlgButtonChecked(Hwnd(), id) ? BST_UNCHECKED : BST_CHECKED);
    ShowKey();
  }

  void KeyClicked() {
    // The notice carries no key code; the picture stored it before notifying and gives it on
    // request.
    const auto code = static_cast<KeyCodeValue>(Picture(kPictureGetClicked, 0, 0));
    if (terminalView_) return TerminalKeyClicked(code);
    if (!code) return;  // a key without a code chooses nothing
    if (code == static_cast<KeyCodeValue>(ModifierKey::Shift) || code == static_cast<KeyCodeValue>(ModifierKey::Ctrl) ||
        code == static_cast<KeyCodeValue>(ModifierKey::Alt))
      return ToggleModifier(static_cast<ModifierKey>(code));
    if (code != key_ && !MayLeaveKey()) {
      Picture(kPictureSetSelected, key_, 0);
      return;
    }
    key_ = code;
    ShowKey();
  }

  // A key pressed on the keyboard is chosen with the modifiers held.
  void KeyPressed() {
    if (terminalView_) return;
    // The low word is the key's code, the high word the kHeld flags at the time of the press.
    const auto pressed = static_cast<DWORD>(Picture(kPictureGetPressed, 0, 0));
    const unsigned held = HIWORD(pressed);
    unsigned bits = 0;
    if (held & kHeldShift) bits |= kEditorShift;
    if (held & kHeldCtrl) bits |= kEditorCtrl;
    if (held & kHeldAlt) bits |= kEditorAlt;
    // Compared before the boxes change, while Bits() still gives the old modifiers.
    const bool sameKey = LOWORD(pressed) == key_ && bits == Bits();
    if (!sameKey && !MayLeaveKey()) return;
    // The boxes and key_ must be set before ShowKey, which looks the entry up by both.
    CheckDlgButton(Hwnd(), texts_.shiftId, held & kHeldShift ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(Hwnd(), texts_.ctrlId, held & kHeldCtrl ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(Hwnd(), texts_.altId, held & kHeldAlt ? BST_CHECKED : BST_UNCHECKED);
    key_ = LOWORD(pressed);
    ShowKey();
  }

  // Binds what the chooser holds to the chosen key; false when nothing was bound.
  bool Bind() {
    EditorAction composed;
    // An empty chooser returns without a message; a refusal by the table is explained to the user
    // below.
    if (!callbacks_.Notify(*this, EditorRequest::ReadAction, 0, &composed) || !composed.action) return false;
    const bool bound = callbacks_.SetEntry(table_, key_, Bits(), composed.action);
    // The action read from the chooser is freed whether or not the table accepted it.
    callbacks_.FreeAction(composed.action);
    if (!bound) {
      callbacks_.Notify(*this, EditorRequest::Message,
                        static_cast<intptr_t>(callbacks_.IsReserved(key_, Bits()) ? EditorMessage::KeyReserved
                                                                                  : EditorMessage::KeyRefused),
                        nullptr);
      return false;
    }
    changed_ = true;
    // Reads the entry back from the table, which also clears the composed flags and disables Set
    // again.
    ShowKey();
    return true;
  }

  // The program answers help on the chooser's controls.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Other messages get no result here. Help requests get one only when the program has answered
    // them.
    if (message != WM_HELP && message != WM_CONTEXTMENU) return std::nullopt;
    const EditorRequest request = message == WM_HELP ? EditorRequest::Help : EditorRequest::ContextMenu;
    if (callbacks_.Notify(*this, request, static_cast<intptr_t>(wParam), reinterpret_cast<void*>(lParam))) return TRUE;
    return std::nullopt;
  }

  void OnCommand(int id, int code) override {
    if (id == texts_.pictureId && code == kPictureKeyClicked) return KeyClicked();
    if (id == texts_.pictureId && code == kPictureKeyPressed) return KeyPressed();
    // Swallows the picture's remaining notices, such as hovering, which would otherwise go to the
    // program as chooser commands.
    if (id == texts_.pictureId) return;
    if (id == texts_.shiftId || id == texts_.ctrlId || id == texts_.altId) {
      // A refused change of modifiers takes the box back.
      if (!MayLeaveKey())
        CheckDlgButton(Hwnd(), id, IsDlgButtonChecked(Hwnd(), id) ? BST_UNCHECKED : BST_CHECKED);
      else
        ShowKey();
      return;
    }
    if (id == texts_.setId) {
      Bind();
      return;
    }
    if (id == texts_.clearId) {
      callbacks_.ClearEntry(table_, key_, Bits());
      changed_ = true;
      return ShowKey();
    }
    if (id == texts_.defaultId) {
      EditorAction builtIn;
      if (callbacks_.DefaultAction(key_, Bits(), builtIn)) {
        // SetEntry stands first so that it runs even when changed_ is already true; a refusal
        // keeps the earlier value.
        changed_ = callbacks_.SetEntry(table_, key_, Bits(), builtIn.action) || changed_;
        callbacks_.FreeAction(builtIn.action);
      } else {
        // A key without a built-in action has its entry cleared instead.
        callbacks_.ClearEntry(table_, key_, Bits());
        changed_ = true;
      }
      return ShowKey();
    }
    if (id == texts_.resetId) {
      if (!callbacks_.Notify(*this, EditorRequest::ResetQuestion, 0, nullptr)) return;
      // The whole working table is replaced, so ShowKey may run only after table_ holds the new
      // one.
      callbacks_.FreeTable(table_);
      table_ = callbacks_.ResetTable();
      changed_ = true;
      return ShowKey();
    }
    if (id == texts_.pcViewId || id == texts_.terminalViewId) return ShowView(id == texts_.terminalViewId);
    if (id == texts_.helpId) return callbacks_.ShowHelp(terminalView_ ? 1 : 0);
    // What is left belongs to the chooser. The program handles it first; then a changed text, a
    // new selection or a click marks the action as composed, while notices such as a lost focus do
    // not.
    callbacks_.Notify(*this, EditorRequest::Command, MAKEWPARAM(id, code), nullptr);
    if (code == EN_CHANGE || code == CBN_SELCHANGE || code == BN_CLICKED) Composed();
  }

  bool OnOk() override {
    // An action left composed is bound as Set would; an empty chooser binds nothing.
    if (composed_ && callbacks_.Notify(*this, EditorRequest::ChooserHolds, 0, nullptr) && !Bind()) return false;
    // With nothing changed the dialog closes without MakeCurrent, the Closing request or Ended.
    if (!changed_) return true;
    // The table is the program's before the program is asked, so that a saved linked document holds it.
    callbacks_.MakeCurrent(table_);
    if (!callbacks_.Notify(*this, EditorRequest::Closing, 1, nullptr)) {
      callbacks_.RestoreCurrent();
      return false;
    }
    callbacks_.Ended();
    return true;
  }

  void OnCancel() override {
    // A terminal key's command that was not set counts here too, unlike in MayLeaveKey. Refusing
    // the question keeps the dialog open.
    if ((changed_ || composed_) && !callbacks_.Notify(*this, EditorRequest::LeaveQuestion, 0, nullptr)) return;
    callbacks_.Notify(*this, EditorRequest::Message, static_cast<intptr_t>(EditorMessage::RestoreLink), nullptr);
    End(IDCANCEL);
  }

  // Held by reference, so the callbacks must outlive the editor; the texts are copied.
  const EditorCallbacks& callbacks_;
  EditorTexts texts_;
  HWND owner_;
  TableHandle table_ = nullptr;
  const KeyboardLayout* layout_ = nullptr;
  const KeyboardLayout* terminalLayout_ = nullptr;
  bool terminalView_ = false;
  // Zero means that no key is chosen yet.
  KeyCodeValue key_ = 0;
  // Stays true once set, even if later edits bring the table back to what it was.
  bool changed_ = false;
  bool composed_ = false;
  bool composedFromTerminal_ = false;  // what the chooser holds is a terminal key's command, not the user's typing
  bool showing_ = false;
};

// The caller owns the result and gives it to EndKeyMapEditor, also when it was never run.
KeyMapEditor* CreateKeyMapEditor(HINSTANCE resources, const EditorCallbacks& callbacks, const EditorTexts& texts,
                                 HWND owner) {
  if (!FindResourceA(resources, MAKEINTRESOURCEA(texts.templateId), RT_DIALOG)) return nullptr;
  // The picture's class must exist before Run creates the dialog that contains it.
  RegisterKeyboardPicture(resources);
  return new KeyMapEditor(resources, callbacks, texts, owner);
}

// Takes the null of a failed creation and returns false, as for a cancelled dialog.
bool RunKeyMapEditor(KeyMapEditor* editor) { return editor && editor->Run(); }

void EndKeyMapEditor(KeyMapEditor* editor) { delete editor; }

}  // namespace kmp
