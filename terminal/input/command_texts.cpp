/*
 * Turns commands, keys and mouse events into the words the user sees, by adding a command number
 * or key code to a base string id and loading that string from the language library. Where a name
 * or key label comes back empty, a built-in name stands in for it. FindCommandIdByName goes the
 * other way, from typed words to a command. The category table fixes both the order of the
 * category list and the numbers that CommandCategoryIndex gives.
 */
#include "terminal/input/command_texts.h"

#include <algorithm>

#include "base/text.h"
#include "terminal/input/model/key_text.h"
#include "terminal/resources/commands_ids.h"
#include "terminal/resources/input_ids.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using enum CommandCategory;

// Callers keep positions in this table, so a row's place is part of its meaning, and All must stay
// last.
constexpr CategoryRow kCategories[] = {{IDS_CATEGORY_FILE, File},
                                       {IDS_CATEGORY_EDIT, Edit},
                                       {IDS_CATEGORY_CONNECTION, Connection},
                                       {IDS_CATEGORY_SETUP, Setup},
                                       {IDS_CATEGORY_SCRIPT, Script},
                                       {IDS_CATEGORY_WINDOW, Window},
                                       {IDS_CATEGORY_HELP, Help},
                                       {IDS_CATEGORY_VT_KEYS, VtKeys},
                                       {IDS_CATEGORY_MOUSE, Mouse},
                                       {IDS_CATEGORY_ANSI_KEYS, AnsiKeys},
                                       {IDS_CATEGORY_ADDS_AND_DG_KEYS, AddsAndDgKeys},
                                       {IDS_CATEGORY_WYSE_KEYS, WyseKeys},
                                       {IDS_CATEGORY_ALL, All}};

// The caller's order decides, not the order of pressing: the same two modifiers read "Shift+Ctrl+"
// before a key and "Ctrl+Shift+" before a mouse button.
std::string ModifierNames(Modifiers held, std::initializer_list<Modifier> order) {
  std::string text;
  for (const Modifier modifier : order) {
    const UINT id = modifier == Modifier::Alt ? IDS_ALT : modifier == Modifier::Ctrl ? IDS_CTRL : IDS_SHIFT;
    if (held.Has(modifier)) text += LoadLangString(id) + "+";
  }
  return text;
}

}  // namespace

std::string GetCommandDisplayName(CommandId id) {
  const std::string name = LoadLangString(IDS_COMMAND_NAMES + base::ToNumber(id));
  return name.empty() ? std::string{GetCommandName(id)} : name;
}

std::string GetCommandHelpText(CommandId id) {
  const CommandDescriptor& command = FindCommandDescriptor(id);
  // Terminal keys that have a category share one sentence with the name filled in; other commands
  // have a help string each.
  if (command.IsTerminalKey() && command.category != None)
    return LoadLangString(IDS_KEY_COMMAND_HELP, {GetCommandDisplayName(id)});
  return LoadLangString(IDS_COMMAND_HELP + base::ToNumber(id));
}

std::optional<CommandId> FindCommandIdByName(std::string_view name) {
  if (const auto id = FindCommandByName(name)) return id;
  for (const CommandRow& row : CommandRows()) {
    // Script names were tried first, so they win over an equal display name. Commands without a
    // category are found by script name only.
    if (row.category != None && base::EqualsIgnoringCase(GetCommandDisplayName(row.id), name)) return row.id;
  }
  return std::nullopt;
}

std::span<const CategoryRow> CommandCategories() { return kCategories; }

size_t CommandCategoryIndex(CommandId id) {
  const auto row = std::ranges::find(kCategories, FindCommandDescriptor(id).category, &CategoryRow::category);
  // The 0 for an unlisted category is also the place of File, so the result can index the table
  // without a check.
  return row == std::end(kCategories) ? 0 : row - std::begin(kCategories);
}

std::string GetKeyLabelText(KeyCode code) {
  const std::string label = LoadLangString(IDS_KEY_LABELS + code);
  return label.empty() ? KeyCodeName(code) : label;
}

std::string KeyNameScanCode(Key key) {
  std::string name;
  // A named key's own name comes before the language library's label; the scan code is the last
  // resort.
  if (const NamedKeyDefinition* named = FindNamedKey(key.code)) name = named->name;
  if (name.empty()) name = LoadLangString(IDS_KEY_LABELS + key.code);
  if (name.empty()) name = UnnamedKeyText(key.code, KeyCodeForm::ScanCode);
  return ModifierNames(key.modifiers, {Modifier::Shift, Modifier::Ctrl, Modifier::Alt}) + name;
}

std::string MouseEventName(Modifiers modifiers, MouseButton button) {
  const UINT id = button == MouseButton::Left     ? IDS_LEFT_BUTTON
                  : button == MouseButton::Middle ? IDS_MIDDLE_BUTTON
                                                  : IDS_RIGHT_BUTTON;
  return ModifierNames(modifiers, {Modifier::Ctrl, Modifier::Alt, Modifier::Shift}) + LoadLangString(id);
}

}  // namespace terminal
