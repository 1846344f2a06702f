// A real editor is typed into, moved, covered and uncovered in both window modes.
#include "xserver/desktop/tests/on_the_desktop.h"

namespace testing {
namespace {

// It holds the text, and nothing that changes with the focus but the text cursor.
constexpr Rect kTextPane{20, 200, 400, 100};

struct Editing : OnTheDesktop {
  explicit Editing(int screenWindowMode) : OnTheDesktop({.numbers = {{Setting::ScreenWindowMode, screenWindowMode}}}) {}

  void StartEditor() {
    editor = server.StartClient("xedit -geometry 500x400+60+60 " + File());
    WaitFor(
        [&] {
          const CommandResult found = server.Run("xwininfo -int -name xedit");
          if (found.status != 0 || found.output.find("IsViewable") == std::string::npos) return false;
          window = std::stoul(found.output.substr(found.output.find("id: ") + 4));
          return true;
        },
        "the editor");
  }

  std::string File() const { return server.UserDirectory().Path("note.txt"); }

  // In screen coordinates.
  Rect OnScreen(Rect part) const {
    const Rect place = Place(window);
    return {origin.x + place.x + part.x, origin.y + place.y + part.y, part.width, part.height};
  }
  Image TextPane() const { return Desktop::Screenshot().Crop(OnScreen(kTextPane)); }

  // Gives the pane as it looks with the text.
  Image TypeAndSave() const {
    const std::string text =
        "\n\n\n\n\n\n\n\nThe quick brown Fox, 1 + 2!\nJumps over the lazy dog.\n\n\n\n\n\n\n\n\n\n";
    Desktop::Click(OnScreen(kTextPane).Centre());
    Desktop::Type(text);
    Desktop::Press({Key::Control, Key{'X'}});
    Desktop::Press({Key::Control, Key{'S'}});
    WaitFor([&] { return ReadFileText(File()) == text; }, "the saved text");
    client.Sync();
    const Image typed = TextPane();
    EXPECT_GT(typed.Count(0x000000), 500);
    EXPECT_EQ(typed.Count(0x000000) + typed.Count(0xFFFFFF), typed.pixels.size());
    return typed;
  }

  void CoverAndUncover(const Image& expected) const {
    const Rect place = Place(window);
    const xcb_window_t cover =
        Prepare("Cover", {static_cast<int16_t>(place.x + 40), static_cast<int16_t>(place.y + 150), 200, 200});
    client.MapAndWait(cover);
    WaitFor([&] { return TextPane().Count(kGreen) > 10000; }, "the cover");
    client.Check(xcb_destroy_window_checked(client, cover));
    WaitFor([&] { return TextPane() == expected; }, "the uncovered text");
  }

  std::unique_ptr<HostProcess> editor;
  xcb_window_t window = XCB_NONE;
  Point origin;  // of the root
};

TEST(Editor, OnTheDesktop) {
  Editing x{0};
  x.StartEditor();
  const Window native = XServer::TopLevel("xedit");
  native.Activate();
  const Image typed = x.TypeAndSave();

  const Rect frame = native.Frame();
  native.Move({frame.x + 200, frame.y + 100, frame.width, frame.height});
  WaitFor([&] { return x.Place(x.window) == native.ClientArea() && x.TextPane() == typed; }, "the moved text");
  x.CoverAndUncover(typed);

  const Window other = x.ShowOtherProgram();
  other.Move(x.OnScreen(kTextPane));
  WaitFor([&] { return x.TextPane() != typed; }, "the other program in front");
  native.Activate();
  WaitFor([&] { return x.TextPane() == typed; }, "the text in front again");
}

TEST(Editor, InTheScreenWindowUnderTwm) {
  Editing x{1};
  const auto manager = x.server.StartClient("LC_ALL=C twm");
  WaitFor(
      [&] {
        return x.client.Reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(x.client, x.client.Root()))
                   ->all_event_masks &
               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
      },
      "twm");
  x.StartEditor();
  const Window screen = Desktop::WaitForWindow({.className = "ZTClientClass"});
  screen.Activate();
  x.origin = screen.ToScreen({0, 0});
  const Image typed = x.TypeAndSave();

  const Rect before = x.Place(x.window);
  const Point title = x.OnScreen({200, -10, 1, 1}).Centre();
  Desktop::MoveMouse(title);
  Desktop::ButtonDown();
  for (int step = 1; step <= 10; ++step) {
    std::this_thread::sleep_for(Duration{50});
    Desktop::MoveMouse({title.x + 15 * step, title.y + 8 * step});
  }
  Desktop::ButtonUp();
  WaitFor([&] { return x.Place(x.window).x == before.x + 150 && x.TextPane() == typed; }, "the moved text");
  x.CoverAndUncover(typed);
}

}  // namespace
}  // namespace testing
