// Merging menus, and what the context menus of the FTP namespace have in common.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <span>
#include <string>

#include "base/com/object.h"
#include "ftp/common/engine.h"

namespace ftp {

inline constexpr UINT kHighestMenuCommand = 0x7FFF;

struct MergeOptions {
  UINT position = UINT_MAX;  // beyond the end: append
  UINT offset = 0;           // added to each command
  UINT highest = kHighestMenuCommand;
  bool separate = false;  // separators go around the new items
};

// Copies the items of `source` into `target`. Where the target has an item of the same text, that
// item takes the new command instead. Gives one more than the highest command placed.
UINT MergeMenu(HMENU target, HMENU source, const MergeOptions& options = {});
// Removes separators that are doubled, or first or last.
void TidySeparators(HMENU menu);
void EmptyMenu(HMENU menu);
std::string MenuItemText(HMENU menu, UINT item, bool byPosition);

struct Verb {
  ItemCommand command;
  const char* name;
  UINT helpId;  // a string resource
};

// The parts of IContextMenu that follow from a table of verbs.
class VerbTable {
 public:
  constexpr VerbTable(std::span<const Verb> verbs) : verbs_(verbs) {}

  // By offset or by name; none for an unknown name.
  std::optional<ItemCommand> CommandOf(const CMINVOKECOMMANDINFO& info) const;
  HRESULT GetCommandString(UINT_PTR command, UINT type, char* text, UINT size) const;

 private:
  std::span<const Verb> verbs_;
};

// Answers QueryContextMenu with the items of a popup.
HRESULT OfferMenu(HMENU target, HMENU popup, UINT position, UINT firstId, UINT lastId, UINT flags,
                  std::optional<ItemCommand> defaultCommand);

}  // namespace ftp
