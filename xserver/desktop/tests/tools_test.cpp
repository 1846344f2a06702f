// What the standard X tools make of the screen, the windows and the devices.
#include "xserver/desktop/tests/on_the_desktop.h"

namespace testing {
namespace {

TEST(StandardTools, ShowWhatIsThere) {
  const OnTheDesktop x;
  x.Show(x.Prepare("Listed"));
  const std::pair<std::string, std::string> cases[] = {
      {"xwininfo -root -tree", "\"Listed\": ()  200x150"},
      {"xprop -root -f T 32c -set T 1,2,3 && xprop -root T", "= 1, 2, 3"},
      {"xmodmap -pm", "Shift_L (0x18)"},
      {"xmodmap -e 'keycode 73 = z' -pke", "keycode  73 = z"},
      {"xset b 70 && xset q", "bell percent:  70"},
  };
  for (const auto& [command, expected] : cases) {
    const std::string output = x.server.Run(command).output;
    EXPECT_NE(output.find(expected), std::string::npos) << command << '\n' << output;
  }
  const auto color = x.client.Reply(
      xcb_alloc_named_color_reply, xcb_alloc_named_color(x.client, x.client.Screen().default_colormap, 9, "Sea Green"));
  EXPECT_EQ(color->pixel, 0x578B2E);
}

}  // namespace
}  // namespace testing
