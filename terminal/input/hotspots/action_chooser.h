// The controls with which a dialog composes an action: a text to transmit, a line of commands and quoted texts, or a
// BASIC or command-language text.
#pragma once

#include <optional>
#include <vector>

#include "base/win/dialog.h"
#include "terminal/input/model/key_action.h"

namespace terminal {

class ActionChooser {
 public:
  enum class Kind { None, Text, Commands, Basic = 5, CommandLine = 6 };

  // The controls are the host's; `offerCommandLanguage` adds its kind to the list, `offerMouseCommands` the mouse's
  // commands to the categories. A host without the category and command lists has the field alone.
  ActionChooser(const win::Dialog& host, bool offerCommandLanguage, bool offerMouseCommands = false);

  void ShowActionInChooser(const KeyAction& action);
  // Nothing, and a message, when the fields cannot be read; an empty field gives no action.
  std::optional<KeyAction> ReadActionChooser() const;
  bool HoldsSomething() const;
  // Routes the host's commands on the chooser's controls; false for others.
  bool OnCommand(int id, int code);

  static Kind ChooserKindOfAction(const KeyAction& action);

 private:
  void SetKind(Kind kind);
  void ShowCommandControls(bool shown) const;
  // Lists the commands of the category at that place of the category list; nothing selected empties the list.
  void ShowCategory(std::optional<int> place) const;
  void ShowCommand(CommandId id) const;
  void TakeChosenCommand(bool insert) const;

  const win::Dialog& host_;
  bool offerCommandLanguage_;
  bool hasCommandLists_;
  std::vector<size_t> listedCategories_;  // the categories' indexes, in the order of the list
  Kind kind_ = Kind::None;
  Kind lastCommandsKind_ = Kind::Commands;
};

}  // namespace terminal
