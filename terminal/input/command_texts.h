// What the user is shown of commands, keys and mouse events, in the language library's words.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "terminal/input/model/command_table.h"
#include "terminal/input/model/key_code.h"

namespace terminal {

// The command's name for scripts, when it has no other.
std::string GetCommandDisplayName(CommandId id);
std::string GetCommandHelpText(CommandId id);
// By its name for scripts, or else by its display name.
std::optional<CommandId> FindCommandIdByName(std::string_view name);

struct CategoryRow {
  unsigned nameId;
  CommandCategory category;
};
// In the order in which lists show them; the last holds every command.
std::span<const CategoryRow> CommandCategories();
// 0 for a command of no category.
size_t CommandCategoryIndex(CommandId id);

std::string GetKeyLabelText(KeyCode code);
// The label with the modifiers before it, as menus and editors show a key.
std::string KeyNameScanCode(Key key);
std::string MouseEventName(Modifiers modifiers, MouseButton button);

}  // namespace terminal
