// The commands of the Tools menu, and the settings that they stand for.
#pragma once

#include <algorithm>

#include "ftp/common/settings.h"
#include "ftp/resources/shellext/ids.h"

namespace ftp {

// Pairs menu commands with transfer settings, so that one table serves both directions: running a
// command looks up its value, and checking the current choice in the Tools menu looks up its
// command. The order of rows matters only for the first.
template <class Value>
struct CommandValue {
  UINT command;
  Value value;
};

// The first row also stands for whatever is not in its table.
inline constexpr CommandValue<TransferType> kTypeCommands[] = {{IDM_SMART, TransferType::Smart},
                                                               {IDM_ASCII, TransferType::Ascii},
                                                               {IDM_BINARY, TransferType::Binary},
                                                               {IDM_TENEX, TransferType::Tenex}};
inline constexpr CommandValue<IfExists> kIfExistsCommands[] = {
    {IDM_ASK_USER, IfExists::AskUser},    {IDM_APPEND, IfExists::Append}, {IDM_CANCEL, IfExists::Cancel},
    {IDM_OVERWRITE, IfExists::Overwrite}, {IDM_SKIP, IfExists::Skip},     {IDM_UNIQUE, IfExists::Unique}};

// For a command that the table has, such as IDM_TENEX, this gives its own value; any other gives
// that of row 0, so the result is never missing.
template <class Value, size_t kCount>
Value ValueOfCommand(const CommandValue<Value> (&table)[kCount], UINT command) {
  const auto row = std::ranges::find(table, command, &CommandValue<Value>::command);
  return (row == std::end(table) ? table : row)->value;
}

// An unlisted type thus checks IDM_SMART, and an unlisted choice for existing files IDM_ASK_USER.
template <class Value, size_t kCount>
UINT CommandOfValue(const CommandValue<Value> (&table)[kCount], Value value) {
  const auto row = std::ranges::find(table, value, &CommandValue<Value>::value);
  return (row == std::end(table) ? table : row)->command;
}

}  // namespace ftp
