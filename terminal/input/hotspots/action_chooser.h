// The controls with which a dialog composes an action: a text to transmit, a line of commands and quoted texts, a
// BASIC or command-language script file, or a BASIC or command-language text.
//
// The controls are the host's: its template holds the radio buttons, the field and the lists of every kind, and the
// chooser shows the set of the current kind. A host routes its commands (OnCommand) and its other messages
// (OnMessage) through the chooser. Hosts are modal, so one chooser is open at a time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/win/dialog.h"
#include "base/win/handles.h"
#include "terminal/input/model/key_action.h"

namespace terminal {

class ActionChooser {
 public:
  enum class Kind { None, Text, Commands, BasicScript, YclScript, Basic, CommandLine };
  // Told whether the field holds text, whenever it changes.
  using ChangeCallback = std::function<void(bool holdsText)>;

  // `offerCommandLanguage` adds its kind to the lists, `offerMouseCommands` the mouse's commands to the categories. A
  // host without the category and command lists has the field alone. `frameId` names the control across which the
  // line under the radio buttons is drawn; 0 draws none.
  ActionChooser(const win::Dialog& host, bool offerCommandLanguage, bool offerMouseCommands = false,
                ChangeCallback changed = {}, int frameId = 0);
  ~ActionChooser();
  ActionChooser(const ActionChooser&) = delete;
  ActionChooser& operator=(const ActionChooser&) = delete;

  // Without an action (the value 0) the fields of the current kind are shown again, empty.
  void ShowActionInChooser(const KeyAction& action);
  // Nothing when the fields cannot be read (with `report`, a message says why); an empty field gives no action.
  std::optional<KeyAction> ReadActionChooser(bool report = true) const;
  bool HoldsSomething() const;
  // Whether the user changed the fields since the last ShowActionInChooser.
  bool ChooserTextChanged() const { return changed_; }
  void SetActionChooserKind(Kind kind);
  Kind CurrentKind() const { return kind_; }
  // The current kind's title; empty for none.
  std::string GetChooserKindTitle() const;
  // Routes the host's commands on the chooser's controls; false for others.
  bool OnCommand(int id, int code);
  // Help on the chooser's controls, and the painting of a host that has a frame and paints nothing itself.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Draws the line under the radio buttons; a host that paints calls it first.
  void Paint(HDC dc) const;

  static Kind ChooserKindOfAction(const KeyAction& action);
  static std::string ChooserKindTitle(Kind kind);
  // A line of commands, quoted texts and scripts; on failure nothing, and with `report` a message.
  static std::optional<KeyAction> ParseChooserActionText(const std::string& text, bool report);

 private:
  void ShowCommandControls(bool shown) const;
  void ShowScriptControls(bool shown) const;
  // Lists the commands of the category at that place of the category list; nothing selected empties the list.
  void ShowCategory(std::optional<int> place) const;
  void ShowCommand(CommandId id) const;
  void TakeChosenCommand(bool insert);
  void Browse();
  void ChooseLiteral(bool on);
  bool IsChooserControl(HWND control) const;
  static LRESULT CALLBACK LiteralFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam);

  const win::Dialog& host_;
  bool offerCommandLanguage_;
  bool hasCommandLists_;
  ChangeCallback changedCallback_;
  int frameId_;
  std::vector<size_t> listedCategories_;  // the categories' indexes, in the order of the list
  Kind kind_ = Kind::None;
  Kind lastCommandsKind_ = Kind::Commands;
  bool changed_ = false;
  bool showing_ = false;  // the chooser itself fills the field
  bool literal_ = false;  // the text field takes control characters as typed
  WNDPROC fieldProc_ = nullptr;
  win::Font helpFont_;
  win::Font fieldFont_;
};

}  // namespace terminal
