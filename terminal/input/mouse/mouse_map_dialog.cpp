/*
 * Lets the user give actions to mouse events and holds the changes back until OK. Clicks on the
 * picture, the modifier toggles and the double-click box change event_, the event being edited,
 * while Set, Clear and Default write an action for it into pending_. OnOk commits that list to the
 * current mouse map and then settles what happens to a linked document; OnCancel discards it.
 * state_ tells whether the chooser holds an edit that is not yet stored, and so whether a change
 * of event reloads the chooser or leaves it alone.
 */
#include "terminal/input/mouse/mouse_map_dialog.h"

#include <array>
#include <optional>
#include <string>

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/input/command_texts.h"
#include "terminal/input/executor.h"
#include "terminal/input/hotspots/action_chooser.h"
#include "terminal/input/input_hooks.h"
#include "terminal/input/model/mouse_map.h"
#include "terminal/input/mouse/modifier_button.h"
#include "terminal/input/mouse/mouse_buttons.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/input_ids.h"
#include "terminal/resources/mouse_map_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/linked_file_dialog.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr DWORD kHelpMouseMap = 380;

// What the dialog shows about the event being edited.
enum class EventState { Current = 0, NoAction = 1, Changed = 4, ChangedKept = 5 };
// What a store of an action leaves shown.
enum class ActionMode { Stored = 0, Edited = 1, Cleared = 2 };
// Parts of the picture under a point.
enum class PicturePart { Outside = 0, Left = 4, Middle = 5, Right = 6, Body = 7 };

struct ModifierToggle {
  int id;
  Modifier modifier;
  int heldKey;
};
constexpr ModifierToggle kToggles[] = {
    {IDC_MOUSE_SHIFT, Modifier::Shift, VK_SHIFT},
    {IDC_MOUSE_CTRL, Modifier::Ctrl, VK_CONTROL},
    {IDC_MOUSE_ALT, Modifier::Alt, VK_MENU},
};

// The hot bands of the two pictures, in pixels from the picture's top-left corner, in the order of the physical
// buttons from left to right.
struct Band {
  int left, right, top, bottom;
};
constexpr Band kTwoButtonBands[] = {{14, 46, 0, 30}, {46, 70, 0, 30}};
constexpr Band kThreeButtonBands[] = {{11, 25, 12, 55}, {30, 43, 12, 55}, {48, 61, 12, 55}};
constexpr SIZE kTwoButtonSize{84, 72};
constexpr SIZE kThreeButtonSize{72, 80};

// The pictures, loaded when the dialog opens; the two-button ones stand on the button face.
struct MousePictures {
  win::Bitmap twoLeft = usek::LoadButtonBitmap(IDB_MOUSE_TWO_LEFT);
  win::Bitmap twoRight = usek::LoadButtonBitmap(IDB_MOUSE_TWO_RIGHT);
  win::Bitmap threeLeft = LoadPicture(IDB_MOUSE_THREE_LEFT);
  win::Bitmap threeMiddle = LoadPicture(IDB_MOUSE_THREE_MIDDLE);
  win::Bitmap threeRight = LoadPicture(IDB_MOUSE_THREE_RIGHT);

  static win::Bitmap LoadPicture(UINT id) { return win::Bitmap{LoadBitmapA(GetLangInstance(), MAKEINTRESOURCEA(id))}; }
};
constexpr int kLongestTitle = 128;

// The right and bottom edges are outside, so x = 46, where the two-button bands meet, belongs to
// the second band alone.
bool Contains(const Band& band, POINT point) {
  return point.x >= band.left && point.x < band.right && point.y >= band.top && point.y < band.bottom;
}

class MouseMapDialog : public HelpedDialog {
 public:
  MouseMapDialog() : HelpedDialog(IDD_MOUSE_MAP, kHelpMouseMap) {}

 private:
  void OnInit() override {
    // Kept because ResetAll empties the setting at once, and OnCancel has to put it back.
    linkedAtOpening_ = GetSettingString(SettingId::LinkedKeymap);
    chooser_.emplace(*this, /*offerCommandLanguage*/ false, /*offerMouseCommands*/ true, nullptr,
                     IDC_MOUSE_ACTION_FRAME);
    const MouseButtonLayout layout = GetMouseButtonLayout();
    swapped_ = layout.swapped;
    threeButtons_ = layout.threeButtons;
    Item(IDC_MOUSE_THREE_BUTTONS).SetChecked(threeButtons_);
    Item(IDC_MOUSE_DOUBLE_CLICK).SetChecked(event_.doubleClick);
    PlaceMousePicture();
    char title[kLongestTitle] = {};
    GetWindowTextA(Hwnd(), title, sizeof title);
    SetWindowTextA(Hwnd(), LinkedTitle(linkedAtOpening_, title).c_str());
    ShowMouseMapAction();
  }

  // The picture stands where the template's placeholder is.
  void PlaceMousePicture() {
    RECT place;
    // The window rectangle is in screen coordinates while clicks arrive in client coordinates,
    // hence the mapping of both corners.
    GetWindowRect(GetDlgItem(Hwnd(), IDC_MOUSE_PICTURE), &place);
    MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&place), 2);
    // Wide enough for the wider picture and tall enough for the taller one, 84 by 80, so it need
    // not change when the user switches between two and three buttons.
    picture_ = {place.left, place.top, place.left + kTwoButtonSize.cx, place.top + kThreeButtonSize.cy};
  }

  SIZE PictureSize() const { return threeButtons_ ? kThreeButtonSize : kTwoButtonSize; }

  // The band of a logical button in the picture; swapped buttons exchange left and right.
  std::optional<Band> BandOf(MouseButton button) const {
    // Counts on Left, Middle and Right being 0, 1 and 2. With three buttons and a swap, Left
    // becomes 2 - 0 = 2, the band from x = 48; with two buttons and a swap, Right goes from 2 to 1
    // and then to 0, the band from x = 14.
    int physical = static_cast<int>(button);
    if (!threeButtons_) {
      if (button == MouseButton::Middle) return std::nullopt;
      physical = physical == 0 ? 0 : 1;
      if (swapped_) physical = 1 - physical;
      return kTwoButtonBands[physical];
    }
    if (swapped_ && button != MouseButton::Middle) physical = 2 - physical;
    return kThreeButtonBands[physical];
  }

  // Takes a point relative to the picture's corner. It asks for the bands of the logical buttons,
  // so a swap is already settled by BandOf. With three buttons, the point (27, 30) lies between
  // two bands and gives Body.
  PicturePart HitTestMousePicture(POINT point) const {
    const SIZE size = PictureSize();
    if (point.x < 0 || point.y < 0 || point.x >= size.cx || point.y >= size.cy) return PicturePart::Outside;
    for (const MouseButton button : {MouseButton::Left, MouseButton::Middle, MouseButton::Right}) {
      const auto band = BandOf(button);
      if (band && Contains(*band, point))
        return static_cast<PicturePart>(static_cast<int>(PicturePart::Left) + static_cast<int>(button));
    }
    return PicturePart::Body;
  }

  // The picture of the current button: its physical side's bitmap, so that a swapped mouse lights the right-hand
  // button for the left one. The two-button picture has nothing to light for the middle button.
  HBITMAP CurrentPicture() const {
    // The comparison works as an exclusive or: for the left button of a swapped mouse, true !=
    // true is false, and the right-hand bitmap is taken.
    const bool physicalLeft = (event_.button == MouseButton::Left) != swapped_;
    if (!threeButtons_) {
      if (event_.button == MouseButton::Middle) return nullptr;
      return (physicalLeft ? pictures_.twoLeft : pictures_.twoRight).Get();
    }
    if (event_.button == MouseButton::Middle) return pictures_.threeMiddle.Get();
    return (physicalLeft ? pictures_.threeLeft : pictures_.threeRight).Get();
  }

  // Into the placeholder's own DC, whose origin is the picture's corner.
  void PaintMousePicture(HDC dc, const RECT& area) const {
    // Filled first, because the picture may be smaller than the area and there may be no picture
    // at all.
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    const HBITMAP picture = CurrentPicture();
    if (!picture) return;
    const SIZE size = PictureSize();
    const win::Dc source{CreateCompatibleDC(dc)};
    const win::Selected shown{source.Get(), picture};
    BitBlt(dc, 0, 0, size.cx, size.cy, source.Get(), 0, 0, SRCCOPY);
  }

  void RepaintPicture() const { InvalidateRect(GetDlgItem(Hwnd(), IDC_MOUSE_PICTURE), nullptr, FALSE); }

  // Goes through the pending list, so that an action stored but not yet committed is what the user
  // sees when the event is chosen again.
  KeyAction EventAction() const { return pending_.GetPendingMouseAction(event_); }

  // A cleared event holds the empty action, which does nothing either.
  static bool DoesSomething(const KeyAction& action) { return action && action != KeyAction::Empty(); }

  // An event that does nothing is shown with the chooser's fields empty.
  void ShowInChooser(const KeyAction& action) {
    // Filling the fields can raise the same notifications as typing does; the flag keeps OnCommand
    // from taking them for an edit and enabling Set.
    showing_ = true;
    chooser_->ShowActionInChooser(DoesSomething(action) ? action : KeyAction{});
    showing_ = false;
  }

  void ShowMouseMapAction() {
    const KeyAction action = EventAction();
    // The chooser is filled first, since the state line takes the kind's title from it.
    ShowInChooser(action);
    ShowMouseEventAction(DoesSomething(action) ? EventState::Current : EventState::NoAction);
  }

  // Apart from its initial value, state_ is assigned here alone, so that the buttons and the text
  // stay in step with it.
  void ShowMouseEventAction(EventState state) {
    state_ = state;
    const bool changed = state == EventState::Changed || state == EventState::ChangedKept;
    Item(IDC_MOUSE_SET).Enable(changed);
    Item(IDC_MOUSE_CLEAR).Enable(state != EventState::NoAction);
    Item(IDC_MOUSE_DEFAULT).Enable(true);
    // The two-button picture has no band for the middle button, so the box cannot be changed while
    // that button is being edited.
    Item(IDC_MOUSE_THREE_BUTTONS).Enable(event_.button != MouseButton::Middle);
    const std::string name = MouseEventName(event_.modifiers, event_.button);
    UINT text = IDS_MOUSE_CURRENT;
    std::string kind;
    if (state == EventState::NoAction) {
      text = IDS_MOUSE_NO_ACTION;
    } else {
      text = changed ? IDS_MOUSE_CHANGED : IDS_MOUSE_CURRENT;
      kind = chooser_->GetChooserKindTitle();
    }
    Item(IDC_MOUSE_STATE).SetText(LoadLangString(text, {name, kind}));
  }

  // An edit in the chooser is carried over to the new event instead of being lost: Changed or
  // ChangedKept becomes ChangedKept, and the chooser is not reloaded. Otherwise the new event's
  // own action is shown.
  void SetMouseEventState(MouseEvent event) {
    const bool buttonChanged = event.button != event_.button;
    event_ = event;
    if (state_ == EventState::Changed || state_ == EventState::ChangedKept) {
      ShowMouseEventAction(EventState::ChangedKept);
    } else {
      ShowMouseMapAction();
    }
    if (buttonChanged) RepaintPicture();
  }

  // Edited has an effect on the first change alone; further typing finds the state already set.
  // The other two modes reload the chooser from the pending list, so a default that does nothing
  // ends as NoAction although the mode is Stored.
  void MouseActionForButton(ActionMode mode) {
    if (mode == ActionMode::Edited) {
      if (state_ == EventState::Current || state_ == EventState::NoAction) ShowMouseEventAction(EventState::Changed);
      return;
    }
    const KeyAction action = EventAction();
    ShowInChooser(action);
    ShowMouseEventAction(mode == ActionMode::Cleared || !DoesSomething(action) ? EventState::NoAction
                                                                               : EventState::Current);
  }

  void MouseMapClick(POINT point) {
    const PicturePart part = HitTestMousePicture({point.x - picture_.left, point.y - picture_.top});
    if (part == PicturePart::Outside) return;
    MouseEvent event = event_;
    if (part != PicturePart::Body) {
      event.button = static_cast<MouseButton>(static_cast<int>(part) - static_cast<int>(PicturePart::Left));
      Modifiers held;
      for (const ModifierToggle& toggle : kToggles) {
        if (GetKeyState(toggle.heldKey) < 0) held.Set(toggle.modifier);
      }
      // Held keys replace the whole set: with Alt toggled on, a click with Ctrl held gives Ctrl
      // alone. Without held keys the toggles stay as they are.
      if (!held.Empty()) {
        event.modifiers = held;
        for (const ModifierToggle& toggle : kToggles) Item(toggle.id).SetChecked(held.Has(toggle.modifier));
      }
    }
    SetMouseEventState(event);
  }

  void Store(const KeyAction& action, ActionMode mode) {
    // Must come first, because MouseActionForButton reads the action back from the pending list.
    pending_.AddPendingMouseChange(event_, action);
    MouseActionForButton(mode);
  }

  bool Composed() const { return state_ == EventState::Changed || state_ == EventState::ChangedKept; }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The chooser sees messages first, but it does not exist until OnInit has run.
    if (const auto handled = chooser_ ? chooser_->OnMessage(message, wParam, lParam) : std::nullopt) return handled;
    switch (message) {
      case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlID != IDC_MOUSE_PICTURE) break;
        PaintMousePicture(item->hDC, item->rcItem);
        return TRUE;
      }
      case WM_LBUTTONDOWN:
        // The casts keep the sign: 0xFFFF is -1 and not 65535.
        MouseMapClick({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return TRUE;
      case WM_COMMAND:
        if (LOWORD(wParam) == IDC_MOUSE_HELP) {
          ShowHelpContext(kHelpMouseMap);
          return TRUE;
        }
        break;
    }
    return HelpedDialog::OnMessage(message, wParam, lParam);
  }

  void OnCommand(int id, int code) override {
    for (const ModifierToggle& toggle : kToggles) {
      if (id != toggle.id) continue;
      MouseEvent event = event_;
      event.modifiers.Set(toggle.modifier, Item(id).Checked());
      return SetMouseEventState(event);
    }
    switch (id) {
      case IDC_MOUSE_THREE_BUTTONS:
        threeButtons_ = Item(id).Checked();
        return RepaintPicture();
      case IDC_MOUSE_DOUBLE_CLICK: {
        MouseEvent event = event_;
        event.doubleClick = Item(id).Checked();
        return SetMouseEventState(event);
      }
      case IDC_MOUSE_SET:
        // When the chooser's content cannot be read as an action, nothing is stored and the state
        // stays as it is.
        if (const auto action = chooser_->ReadActionChooser()) Store(*action, ActionMode::Stored);
        return;
      case IDC_MOUSE_CLEAR:
        // Stored as a change of its own, which takes the place of the action that the event had
        // before.
        return Store(KeyAction::Empty(), ActionMode::Cleared);
      case IDC_MOUSE_DEFAULT:
        return Store(DefaultMouseAction(event_), ActionMode::Stored);
      case IDC_MOUSE_RESET:
        return ResetAll();
    }
    // Choosing a category alone changes no action.
    if (chooser_->OnCommand(id, code) && !showing_ && id != IDC_CHOOSER_CATEGORY &&
        (code == EN_CHANGE || code == CBN_SELCHANGE || code == BN_CLICKED))
      MouseActionForButton(ActionMode::Edited);
  }

  void ResetAll() {
    if (ShowMessage(IDS_MOUSE_RESET_QUESTION, Question(Buttons::OkCancel)) != Answer::Ok) return;
    SetSettingText(SettingId::LinkedKeymap, "");
    SetWindowTextA(Hwnd(), LoadLangString(IDS_MOUSE_DEFAULT_TITLE).c_str());
    pending_.FillPendingWithDefaults();
    // Makes OnCancel ask even when the pending list alone would give no reason to.
    resetDone_ = true;
    MouseActionForButton(ActionMode::Stored);
  }

  bool OnOk() override {
    // OK takes along an edit that was not put in with Set. If it cannot be read, OnOk returns
    // before anything is committed.
    if (Composed()) {
      const auto action = chooser_->ReadActionChooser();
      if (!action) return false;
      pending_.AddPendingMouseChange(event_, *action);
    }
    if (!pending_.HasPendingMouseChanges()) return true;
    // The changes are stored first, so that a saved linked document holds them; a cancelled question takes them back.
    const MouseMap before = CurrentMouseMap();
    // Both copies are taken before the commit, so that Cancel can restore the map and the list
    // together.
    const PendingMouseChanges kept = pending_;
    pending_.CommitPendingMouseChanges();
    SetSettingsModified(SettingsPart::MouseMap);
    const std::string linked = GetSettingString(SettingId::LinkedKeymap);
    if (linked.empty()) return true;
    switch (AskAboutLinkedFile(Hwnd(), linked, kHelpMouseMap)) {
      case LinkedFileChoice::Unasked:
        return true;
      case LinkedFileChoice::Cancel:
        CurrentMouseMap() = before;
        pending_ = kept;
        return false;
      case LinkedFileChoice::Unlink:
        SetSettingText(SettingId::LinkedKeymap, "");
        SetSettingsModified(SettingsPart::KeyMapLink);
        return true;
      case LinkedFileChoice::Save:
        // The mark goes only after a successful save; if the save fails, the mouse map still
        // counts as modified.
        if (InputUp().SaveDocumentFile(DocumentKind::KeyMap, linked)) ClearSettingsModified(SettingsPart::MouseMap);
        return true;
    }
    return true;
  }

  void OnCancel() override {
    // Pending changes, a reset and an unstored edit would each be lost. Declining the question
    // leaves the dialog as it was.
    if (pending_.HasPendingMouseChanges() || resetDone_ || Composed()) {
      if (ShowMessage(IDS_MOUSE_UNSAVED_QUESTION, Question(Buttons::OkCancel)) != Answer::Ok) return;
    }
    if (!linkedAtOpening_.empty()) SetSettingText(SettingId::LinkedKeymap, linkedAtOpening_);
    pending_.DiscardPendingMouseChanges();
    End(IDCANCEL);
  }

  std::optional<ActionChooser> chooser_;
  MousePictures pictures_;
  PendingMouseChanges pending_;
  MouseEvent event_;
  EventState state_ = EventState::Current;
  RECT picture_{};
  bool threeButtons_ = true;
  bool swapped_ = false;
  bool showing_ = false;
  bool resetDone_ = false;
  std::string linkedAtOpening_;
};

}  // namespace

void ShowMouseMapDialog() {
  if (!GetSystemMetrics(SM_MOUSEPRESENT)) return;
  // The window class must exist before a template that uses it is turned into a dialog, or the
  // dialog cannot be created.
  RegisterModifierButton(GetLangInstance());
  MouseMapDialog dialog;
  dialog.Run();
}

void InstallMouseMapDialog() {
  SetCommandHandler(CommandId::MouseMapSetup, [](CommandId) { ShowMouseMapDialog(); });
}

}  // namespace terminal
