// The dialogs in which the user edits a client definition of each kind, and the saving of it to its file.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "xserver/companions/definitions/definition_base.h"

namespace ztstart {

struct EditOutcome {
  bool saved = false;
  // The file to start: the definition's own, or a temporary copy of what the dialog shows.
  std::optional<std::string> start;
};

// A definition without a file is given one by the user. A file that cannot be saved is reported, and the dialog stays.
EditOutcome EditDefinition(HWND owner, xserver::definitions::DefinitionBase& definition);
// Asks for a definition file to open.
std::optional<std::string> ChooseDefinitionFile(HWND owner);

}  // namespace ztstart
