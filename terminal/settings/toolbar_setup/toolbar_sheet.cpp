#include "terminal/settings/toolbar_setup/toolbar_sheet.h"

#include <algorithm>

#include "terminal/resources/toolbar_setup_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/settings/toolbar_setup/action_page_host.h"
#include "terminal/settings/toolbar_setup/buttons_page.h"
#include "terminal/settings/toolbar_setup/toolbars_page.h"
#include "terminal/shell/frame/default_toolbars.h"

namespace terminal {
namespace {

class ToolbarSheet : public SetupSheet {
 public:
  ToolbarSheet() : SetupSheet(LoadLangString(IDS_TOOLBAR_SETUP_TITLE)) {
    edits_.Load();
    Add(toolbars_);
    Add(buttons_);
    Add(action_);
  }

 private:
  bool OnApply() override {
    edits_.Apply();
    return true;
  }

  // Only the standard toolbar has defaults; the user's own go only when all pages are reset.
  void OnDefaults(usek::DefaultsScope scope) override {
    const ToolbarData standard = DefaultStandardToolbar();
    std::erase_if(edits_.toolbars, [&](const ToolbarData& toolbar) {
      return scope == usek::DefaultsScope::AllPages ||
             std::string_view(toolbar.description.name) == standard.description.name;
    });
    edits_.toolbars.insert(edits_.toolbars.begin(), standard);
    edits_.toolbar = edits_.button = 0;
  }

  ToolbarEdits edits_;
  ToolbarsPage toolbars_{1, edits_};
  ButtonsPage buttons_{2, edits_};
  ActionPageHost action_{kActionPageNumber, edits_};
};

}  // namespace

void RunToolbarSetup() { ToolbarSheet().Run(DialogOwner()); }

}  // namespace terminal
