#include "terminal/settings/toolbar_setup/toolbar_filters.h"

#include <algorithm>
#include <string>

#include "terminal/input/model/command_table.h"
#include "terminal/resources/commands_ids.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr std::uint16_t MaskOf(CommandCategory category) { return static_cast<std::uint16_t>(category); }

constexpr ToolbarFilter kToolbarFilters[] = {
    {IDS_CATEGORY_FILE, MaskOf(CommandCategory::File)},
    {IDS_CATEGORY_EDIT, MaskOf(CommandCategory::Edit)},
    {IDS_CATEGORY_CONNECTION, MaskOf(CommandCategory::Connection)},
    {IDS_CATEGORY_SETUP, MaskOf(CommandCategory::Setup)},
    {IDS_CATEGORY_SCRIPT, MaskOf(CommandCategory::Script)},
    {IDS_CATEGORY_WINDOW, MaskOf(CommandCategory::Window)},
    {IDS_CATEGORY_HELP, MaskOf(CommandCategory::Help)},
    {IDS_CATEGORY_VT_KEYS, MaskOf(CommandCategory::VtKeys)},
    {IDS_CATEGORY_ALL, MaskOf(CommandCategory::All)},
};
// The texts pass through a buffer of this size, as the control expects.
constexpr size_t kLongestText = 100;

}  // namespace

std::span<const ToolbarFilter> ToolbarFilterTable() { return kToolbarFilters; }

bool QueryTableText(size_t index, char* buffer, size_t length) {
  if (index >= std::size(kToolbarFilters) || !buffer || length == 0) return false;
  std::string text = LoadLangString(kToolbarFilters[index].textId);
  text.resize(std::min({text.size(), kLongestText - 1, length - 1}));
  std::ranges::copy(text, buffer);
  buffer[text.size()] = '\0';
  return true;
}

size_t QueryTableCount() { return std::size(kToolbarFilters); }

void QueryTableIds(std::span<std::uint16_t> masks) {
  for (size_t index = 0; index < std::min(masks.size(), std::size(kToolbarFilters)); ++index)
    masks[index] = kToolbarFilters[index].mask;
}

}  // namespace terminal
