#include "terminal/settings/toolbar_setup/toolbar_edits.h"

#include <algorithm>

#include "terminal/common/settings/modified_parts.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

std::vector<ToolbarData> SessionToolbars() {
  std::vector<ToolbarData> all;
  for (const ToolbarDescription& listed : ListedToolbars()) {
    all.push_back(DataOf(TbFindItem(listed.name)));
    for (ToolbarButton& button : all.back().buttons)
      button.state &= ~(ToolbarButton::kPressed | ToolbarButton::kDisabled);
  }
  return all;
}

}  // namespace

void ToolbarEdits::Load() {
  toolbars = SessionToolbars();
  toolbar = button = 0;
}

void ToolbarEdits::Apply() const {
  if (toolbars == SessionToolbars()) return;
  for (const ToolbarDescription& listed : ListedToolbars()) {
    const auto same = [&](const ToolbarData& data) { return std::string_view(data.description.name) == listed.name; };
    if (std::ranges::none_of(toolbars, same)) DestroyToolbar(listed.name);
  }
  std::ranges::for_each(toolbars, PutToolbar);
  ApplyWindowSizeSetting();
  SetSettingsModified(SettingsPart::Toolbars);
}

ToolbarData* ToolbarEdits::CurrentToolbar() { return toolbar < toolbars.size() ? &toolbars[toolbar] : nullptr; }

ToolbarButton* ToolbarEdits::CurrentButton() {
  ToolbarData* const data = CurrentToolbar();
  return data && button < data->buttons.size() ? &data->buttons[button] : nullptr;
}

}  // namespace terminal
