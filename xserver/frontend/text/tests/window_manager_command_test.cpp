/*
 * Compares whole argument strings from WindowManagerArguments, so the order of the switches and
 * the blanks between them are checked too.
 */
#include "xserver/frontend/text/window_manager_command.h"

#include <gtest/gtest.h>

namespace testing {
namespace {

using xserver::WindowManagerArguments;

TEST(WindowManagerArguments, QuotesTheLogAndTheResourcesAlways) {
  EXPECT_EQ(WindowManagerArguments({.logDestination = "zt.log", .languageCode = 1033}), R"(-l "zt.log" -L 1033 -d :0)");
  // A blank resource file drops -n altogether, while an empty log destination still yields -l with
  // an empty pair of quotes.
  EXPECT_EQ(WindowManagerArguments({.logDestination = "", .resourceFile = "  ", .languageCode = 3, .display = 2}),
            R"(-l "" -L 3 -d :2)");
  // The log's last backslash is doubled, or it would escape the closing quote.
  EXPECT_EQ(WindowManagerArguments({.logDestination = R"(C:\My logs\)", .resourceFile = " wm.rc ", .display = 7}),
            R"(-l "C:\My logs\\" -n "wm.rc" -L 0 -d :7)");
}

TEST(WindowManagerArguments, NamesADecnetOnlyDisplayInItsForm) {
  EXPECT_EQ(WindowManagerArguments({.logDestination = "x", .display = 0, .decnetOnly = true}), R"(-l "x" -L 0 -d ::0)");
}

}  // namespace
}  // namespace testing
