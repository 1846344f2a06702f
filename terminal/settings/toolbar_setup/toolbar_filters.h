// The named masks by which the customisation of toolbars offers commands: a category of the command table each, the
// last one all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace terminal {

struct ToolbarFilter {
  unsigned textId;
  std::uint16_t mask;  // of CommandCategory
};
std::span<const ToolbarFilter> ToolbarFilterTable();

// The text of an entry, cut to `length` characters with its terminator; false, and nothing written, past the last
// entry or without a buffer.
bool QueryTableText(size_t index, char* buffer, size_t length);
size_t QueryTableCount();
// The masks in table order; `masks` has room for QueryTableCount of them.
void QueryTableIds(std::span<std::uint16_t> masks);

}  // namespace terminal
