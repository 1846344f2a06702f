/*
 * Checks that a command from the toolbar list acts on the toolbar at that place, and only beeps
 * when the place is empty. The toolbars live in the session that the tests share, so what a test
 * adds and does not remove by command it destroys at the end.
 */
#include "terminal/shell/frame/toolbars.h"

#include <algorithm>
#include <cstring>

#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/input/executor.h"
#include "terminal/program/window/tests/session/session_test.h"
#include "terminal/shell/frame/default_toolbars.h"

namespace terminal {
namespace {

int beeps = 0;

void AddToolbar(const char* name) {
  ToolbarData toolbar = DefaultStandardToolbar();
  std::strcpy(toolbar.description.name, name);
  PutToolbar(toolbar);
}

// Gives the length of the list when no toolbar has the name.
size_t ListedIndexOf(std::string_view name) {
  const auto listed = ListedToolbars();
  return std::ranges::find(listed, name, [](const ToolbarDescription& toolbar) { return toolbar.name; }) -
         listed.begin();
}

TEST_F(SessionTest, AToolbarListCommandRemovesThatToolbar) {
  AddToolbar("Mine");
  AddToolbar("Other");
  // Adding toolbars is a change too; the mark is cleared so that only the removal can set it
  // again.
  ClearSettingsModified(SettingsPart::Toolbars);
  const size_t count = ListedToolbars().size();
  const size_t index = ListedIndexOf("Mine");
  ASSERT_LT(index, count);

  ExecuteCommandId(CommandId::Toolbar1 + static_cast<int>(index));
  EXPECT_FALSE(TbFindItem("Mine"));
  EXPECT_TRUE(TbFindItem("Other"));
  EXPECT_EQ(ListedToolbars().size(), count - 1);
  EXPECT_TRUE(IsSettingsPartModified(SettingsPart::Toolbars));

  Shell().TerminalBeep = [] { ++beeps; };
  beeps = 0;
  // One toolbar is gone, so count - 1 is now one past the last index: of 3 toolbars 2 remain, at 0
  // and 1, and index 2 is empty.
  ExecuteCommandId(CommandId::Toolbar1 + static_cast<int>(count - 1));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(ListedToolbars().size(), count - 1);
  DestroyToolbar("Other");
}

}  // namespace
}  // namespace terminal
