/*
 * Checks the status line of the hidden session window: its height against the metrics of its font,
 * and its text as read back through the shell's hooks. The first test reaches the bar by its
 * control id in the main window, the second goes through the hooks alone.
 */
#include "terminal/shell/frame/status_line.h"

#include "base/win/guards.h"
#include "base/win/window.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/program/window/tests/session/session_test.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/shell/frame/layout.h"

namespace terminal {
namespace {

int TextHeightOf(HFONT font) {
  // Text metrics are those of the font selected into the device context, so the font goes in
  // before they are read.
  win::WindowDc dc;
  win::Selected inUse{dc, font};
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  return metrics.tmHeight;
}

TEST_F(SessionTest, TheStatusLineIsAsHighAsItsOwnFontAndSixPixels) {
  SetSettingOn(SettingId::ShowStatusBar);
  LayoutFrame();
  const HWND bar = GetDlgItem(MainWindow(), IDC_STATUS_LINE);
  ASSERT_TRUE(bar);
  const auto font = reinterpret_cast<HFONT>(SendMessageA(bar, WM_GETFONT, 0, 0));
  // A window answers WM_GETFONT with null when it draws in the system font, so this proves that
  // the bar has a font of its own.
  ASSERT_TRUE(font);
  RECT place{};
  GetWindowRect(bar, &place);
  EXPECT_EQ(place.bottom - place.top, TextHeightOf(font) + 6);
  EXPECT_EQ(GetStatusLineHeight(), TextHeightOf(font) + 6);
  // A typed command fits in the same strip.
  const HWND commandLine = GetDlgItem(bar, IDC_COMMAND_LINE);
  ASSERT_TRUE(commandLine);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(commandLine, WM_GETFONT, 0, 0)), font);
}

// The automation object's StatusBar property reads back what the status line shows, through the shell.
TEST_F(SessionTest, TheStatusLineTellsTheTextThatItShows) {
  Shell().SetStatusLineMode(StatusMode::UserText, "Logging in");
  EXPECT_EQ(Shell().GetStatusLineMode(), StatusMode::UserText);
  EXPECT_EQ(Shell().GetStatusMessageText(), "Logging in");
  // Going back to the normal mode must drop the user's text as well.
  Shell().SetStatusLineMode(StatusMode::Normal, {});
  EXPECT_EQ(Shell().GetStatusMessageText(), "");
}

}  // namespace
}  // namespace terminal
