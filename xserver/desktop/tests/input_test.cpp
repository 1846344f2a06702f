// Keys and mouse buttons on their way from Windows to X clients.
#include "xserver/desktop/tests/on_the_desktop.h"

namespace testing {
namespace {

constexpr int kKeyCodeA = 73;

uint32_t KeySymOf(const XClient& client, xcb_keycode_t code) {
  const auto row = client.Reply(xcb_get_keyboard_mapping_reply, xcb_get_keyboard_mapping(client, code, 1));
  return *xcb_get_keyboard_mapping_keysyms(row.get());
}

// The next events of a button, as "+1" for a press and "-1" for a release, up to and including `last`.
std::string ButtonsUpTo(const XClient& client, const std::string& last) {
  std::string seen;
  std::ignore = Eventually([&] {
    for (const xcb_generic_event_t& event : client.TakeEvents()) {
      if (event.response_type == XCB_BUTTON_PRESS || event.response_type == XCB_BUTTON_RELEASE)
        seen += (event.response_type == XCB_BUTTON_PRESS ? "+" : "-") + std::to_string(event.pad0);
    }
    return seen.ends_with(last);
  });
  return seen;
}

TEST(Keyboard, XevSeesATypedLetter) {
  const XServer server;
  const auto xev = server.StartClient("stdbuf -oL xev");
  XServer::TopLevel("Event Tester").Activate();
  ASSERT_TRUE(xev->WaitForOutput("FocusIn"));
  Desktop::Type("a");
  EXPECT_TRUE(xev->WaitForOutput("keycode 73 (keysym 0x61, a)")) << xev->Output();
  EXPECT_TRUE(xev->WaitForOutput("KeyRelease"));
  EXPECT_EQ(server.Log().find("ZT75"), std::string::npos) << server.Log();
}

TEST(Keyboard, KeysCarryTheirSymbolsAndModifiers) {
  const OnTheDesktop x;
  x.ShowForInput();
  const struct {
    std::vector<Key> chord;
    uint32_t symbol;
    int state;
  } cases[] = {
      {{Key::Shift, Key{'A'}}, 'a', XCB_MOD_MASK_SHIFT},
      {{Key::RightControl, Key{'C'}}, 'c', XCB_MOD_MASK_CONTROL},
      {{Key::RightAlt, Key{'X'}}, 'x', XCB_MOD_MASK_1},
      {{Key::RightShift}, 0xFFE2, 0},
      {{Key::Enter}, 0xFF0D, 0},
      {{Key::Left}, 0xFF51, 0},
      {{Key::F10}, 0xFFC7, 0},
      {{Key{'1'}}, '1', 0},
      {{Key::Home}, 0xFF50, 0},
      {{Key::PageUp}, 0xFF55, 0},
      {{Key::Insert}, 0xFF63, 0},
      {{Key::Delete}, 0xFFFF, 0},
      {{Key::Add}, 0xFFAB, 0},
      {{Key::Divide}, 0xFFAF, 0},
      {{Key::Escape}, 0xFF1B, 0},
      {{Key::Backspace}, 0xFF08, 0},
      {{Key::RightAlt}, 0xFFEA, 0},
      {{Key::RightControl}, 0xFFE4, 0},
  };
  for (const auto& [chord, symbol, state] : cases) {
    Desktop::Press(chord);
    xcb_key_press_event_t last{};
    for (size_t i = 0; i < chord.size(); ++i) last = x.client.WaitForEvent<xcb_key_press_event_t>(XCB_KEY_PRESS);
    EXPECT_EQ(KeySymOf(x.client, last.detail), symbol);
    EXPECT_EQ(last.state, state) << symbol;
  }
}

// Windows would open the menu bar on F10, and Caps Lock is a lock in X.
TEST(Keyboard, F10GoesToXAndCapsLockLocks) {
  const OnTheDesktop x;
  x.ShowForInput();
  Desktop::Press(Key::F10);
  x.client.WaitForEvent(XCB_KEY_RELEASE);
  const auto typed = [&](Key key) {
    Desktop::Press(key);
    return x.client.WaitForEvent<xcb_key_press_event_t>(XCB_KEY_PRESS);
  };
  EXPECT_EQ(typed(Key{'A'}).detail, kKeyCodeA);
  typed(Key::CapsLock);
  EXPECT_EQ(typed(Key{'A'}).state & XCB_MOD_MASK_LOCK, XCB_MOD_MASK_LOCK);
  typed(Key::CapsLock);
  EXPECT_EQ(typed(Key{'A'}).state & XCB_MOD_MASK_LOCK, 0);
}

TEST(Keyboard, AKeyReleasedInAnotherProgramIsReleasedOnReturn) {
  const OnTheDesktop x;
  const Window other = x.ShowOtherProgram();
  const TopLevel window = x.ShowForInput();
  Desktop::KeyDown(Key::Control);
  const auto press = x.client.WaitForEvent<xcb_key_press_event_t>(XCB_KEY_PRESS);
  other.Activate();
  Desktop::KeyUp(Key::Control);
  window.native.Activate();
  WaitFor(
      [&] {
        const auto down = x.client.Reply(xcb_query_keymap_reply, xcb_query_keymap(x.client));
        return (down->keys[press.detail / 8] >> press.detail % 8 & 1) == 0;
      },
      "the key to be up");
}

TEST(Keyboard, ARightShiftHeldIntoAnotherProgramAndBackStaysDown) {
  const OnTheDesktop x;
  const Window other = x.ShowOtherProgram();
  const TopLevel window = x.ShowForInput();
  Desktop::KeyDown(Key::RightShift);
  const auto press = x.client.WaitForEvent<xcb_key_press_event_t>(XCB_KEY_PRESS);
  other.Activate();
  window.native.Activate();
  Desktop::Press(Key{'A'});
  EXPECT_EQ(x.client.WaitForEvent<xcb_key_press_event_t>(XCB_KEY_PRESS).state & XCB_MOD_MASK_SHIFT, XCB_MOD_MASK_SHIFT);
  const auto down = x.client.Reply(xcb_query_keymap_reply, xcb_query_keymap(x.client));
  EXPECT_EQ(down->keys[press.detail / 8] >> press.detail % 8 & 1, 1);
  Desktop::KeyUp(Key::RightShift);
}

// The left Alt stays with Windows by default, so Alt+Tab switches programs.
TEST(Keyboard, AltTabToAnotherProgramAndBackLeavesNoKeyDown) {
  const OnTheDesktop x;
  const Window other = x.ShowOtherProgram();
  const TopLevel window = x.ShowForInput();
  Desktop::Press({Key::Alt, Key::Tab});
  other.Activate();
  window.native.Activate();
  Desktop::Press(Key{'A'});
  EXPECT_EQ(x.client.WaitForEvent<xcb_key_press_event_t>(XCB_KEY_PRESS).state, 0);
  // The A itself is down until its release has come.
  x.client.WaitForEvent(XCB_KEY_RELEASE);
  const auto down = x.client.Reply(xcb_query_keymap_reply, xcb_query_keymap(x.client));
  EXPECT_TRUE(std::ranges::all_of(down->keys, [](uint8_t bits) { return bits == 0; }));
}

TEST(Keyboard, ADamagedMapGivesTheBuiltInOneAndAWarning) {
  // An old map is one whose name field reads "12345keymap"; this one ends inside its key table.
  const std::string oldCutShort = std::string(
      "\x0c"
      "12345keymap\0\x01T\0\x01M\0\0\x64\x02",
      22);
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {ReadFileText(DistPath("us.kmp")).value().substr(0, 300), "750"},
      {oldCutShort, "755"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.message);
    XServer server{{.start = false}};
    server.UserDirectory().Write("cut.kmp", each.bytes);
    XServer::Set(StringSetting::KeyMapFile, "cut.kmp");
    server.Start();
    EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find(each.message), std::string::npos);
    server.WaitUntilReady();
    EXPECT_NE(server.Log().find("ZT" + each.message), std::string::npos);
    EXPECT_EQ(KeySymOf(server.Connect(), kKeyCodeA), 'a');
  }
}

// The mode of a client is kept on its top-level window; a child of it may have the focus. The toggle works once a
// resource line has given some client its toggle keys.
TEST(Keyboard, AFocusedChildIsToggledByTheModeOfItsTopLevelWindow) {
  const TempFolder site;
  site.Write("site.xrdb", "ZTServer.*.Other.languagetoggle: C\n");
  XServerOptions options{.numbers = {{Setting::LoadResourceDatabase, 1}}};
  options.strings[StringSetting::LanguageToggle] = "B";
  options.strings[StringSetting::ResourceDatabaseFile] = site.WindowsPath("site.xrdb");
  const OnTheDesktop x{options};
  const TopLevel window = x.ShowForInput();
  const xcb_window_t child = x.client.CreateWindow(window.id, {10, 10, 50, 50}, {{XCB_CW_EVENT_MASK, kInputEvents}});
  x.client.MapAndWait(child);
  const uint16_t otherMode = 0;
  x.client.Check(xcb_change_property_checked(x.client, XCB_PROP_MODE_REPLACE, window.id,
                                             x.client.Atom("LANGUAGE_TOGGLE"), XCB_ATOM_INTEGER, 16, 1, &otherMode));
  x.client.Check(xcb_set_input_focus_checked(x.client, XCB_INPUT_FOCUS_PARENT, child, XCB_CURRENT_TIME));
  x.client.TakeEvents();
  Desktop::Type("a");
  const auto toggle = x.client.WaitForEvent<xcb_key_press_event_t>(XCB_KEY_PRESS);
  EXPECT_EQ(toggle.event, child);
  EXPECT_EQ(KeySymOf(x.client, toggle.detail), 'b');
  EXPECT_EQ(KeySymOf(x.client, x.client.WaitForEvent<xcb_key_press_event_t>(XCB_KEY_PRESS).detail), 'a');
  EXPECT_EQ(x.client.Property(child, x.client.Atom("LANGUAGE_TOGGLE")), std::string("\1\0", 2));
}

// A client's own options are found from a child of its top-level window too.
TEST(Keyboard, AFocusedChildTakesTheToggleKeysOfItsClient) {
  const TempFolder site;
  site.Write("site.xrdb", "ZTServer.*.Mine.languagetoggle: C\n");
  XServerOptions options{.numbers = {{Setting::LoadResourceDatabase, 1}}};
  options.strings[StringSetting::LanguageToggle] = "B";
  options.strings[StringSetting::ResourceDatabaseFile] = site.WindowsPath("site.xrdb");
  const OnTheDesktop x{options};
  const TopLevel window = x.ShowForInput();
  const std::string names{"mine\0Mine\0", 10};
  x.client.Check(xcb_change_property_checked(x.client, XCB_PROP_MODE_REPLACE, window.id, XCB_ATOM_WM_CLASS,
                                             XCB_ATOM_STRING, 8, names.size(), names.data()));
  const xcb_window_t child = x.client.CreateWindow(window.id, {10, 10, 50, 50}, {{XCB_CW_EVENT_MASK, kInputEvents}});
  x.client.MapAndWait(child);
  const uint16_t otherMode = 0;
  x.client.Check(xcb_change_property_checked(x.client, XCB_PROP_MODE_REPLACE, window.id,
                                             x.client.Atom("LANGUAGE_TOGGLE"), XCB_ATOM_INTEGER, 16, 1, &otherMode));
  x.client.Check(xcb_set_input_focus_checked(x.client, XCB_INPUT_FOCUS_PARENT, child, XCB_CURRENT_TIME));
  x.client.TakeEvents();
  Desktop::Type("a");
  EXPECT_EQ(KeySymOf(x.client, x.client.WaitForEvent<xcb_key_press_event_t>(XCB_KEY_PRESS).detail), 'c');
}

TEST(Mouse, ButtonsArriveWithTheirPlaceAndADragLeavesTheWindow) {
  const OnTheDesktop x;
  const TopLevel window = x.ShowForInput();
  for (const Button button : {Button::Left, Button::Middle, Button::Right}) Desktop::Click(window.Centre(), button);
  EXPECT_EQ(ButtonsUpTo(x.client, "-3"), "+1-1+2-2+3-3");
  Desktop::DoubleClick(window.Centre());
  EXPECT_EQ(ButtonsUpTo(x.client, "-1+1-1"), "+1-1+1-1");

  Desktop::MoveMouse(window.native.ToScreen({10, 20}));
  Desktop::ButtonDown();
  const auto press = x.client.WaitForEvent<xcb_button_press_event_t>(XCB_BUTTON_PRESS);
  EXPECT_EQ(std::pair(press.event_x, press.event_y), (std::pair<int16_t, int16_t>(10, 20)));
  Desktop::MoveMouse(window.native.ToScreen({400, 300}));
  Desktop::ButtonUp();
  const auto release = x.client.WaitForEvent<xcb_button_release_event_t>(XCB_BUTTON_RELEASE);
  EXPECT_EQ(release.event, window.id);
  EXPECT_EQ(release.event_x, 400);
}

TEST(Mouse, LeftAndRightTogetherAreTheMiddleButton) {
  // The time is long enough for a busy machine.
  const OnTheDesktop x{{.numbers = {{Setting::Emulate3Buttons, 1}, {Setting::Emulate3Timeout, 2000}}}};
  const TopLevel window = x.ShowForInput();
  Desktop::ButtonDown(Button::Left);
  Desktop::ButtonDown(Button::Right);
  Desktop::ButtonUp(Button::Left);
  Desktop::ButtonUp(Button::Right);
  Desktop::Click(window.Centre(), Button::Right);
  EXPECT_EQ(ButtonsUpTo(x.client, "-3"), "+2-2+3-3");
}

TEST(Mouse, AClickGrabbedByTheParentIsReplayedToTheChild) {
  const OnTheDesktop x;
  const TopLevel parent = x.ShowForInput(0);
  const XClient other = x.server.Connect();
  const xcb_window_t child = other.CreateWindow(parent.id, {50, 50, 100, 50}, {{XCB_CW_EVENT_MASK, kInputEvents}});
  other.MapAndWait(child);
  x.client.Check(xcb_grab_button_checked(x.client, false, parent.id, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_SYNC,
                                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, 1, XCB_MOD_MASK_ANY));
  Desktop::Click(parent.Centre());
  const auto grabbed = x.client.WaitForEvent<xcb_button_press_event_t>(XCB_BUTTON_PRESS);
  EXPECT_EQ(grabbed.event, parent.id);
  EXPECT_EQ(grabbed.child, child);
  EXPECT_TRUE(other.TakeEvents().empty());
  x.client.Check(xcb_allow_events_checked(x.client, XCB_ALLOW_REPLAY_POINTER, XCB_CURRENT_TIME));
  EXPECT_EQ(ButtonsUpTo(other, "-1"), "+1-1");
}

TEST(Mouse, ThePointerIsFollowedOutOfAWindowAndWarped) {
  const OnTheDesktop x;
  const TopLevel window = x.ShowForInput(XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_ENTER_WINDOW | kInputEvents);
  x.PointAt({700, 500});
  x.client.WaitForEvent(XCB_LEAVE_NOTIFY);
  x.client.Check(xcb_warp_pointer_checked(x.client, XCB_NONE, window.id, 0, 0, 0, 0, 30, 40));
  x.client.WaitForEvent(XCB_ENTER_NOTIFY);
  Desktop::ButtonDown();
  Desktop::ButtonUp();
  EXPECT_EQ(x.client.WaitForEvent<xcb_button_press_event_t>(XCB_BUTTON_PRESS).event_y, 40);
}

// The Windows frame of a top-level window is no part of the X window, so a confined pointer stays out of it.
TEST(Mouse, AConfinedPointerStaysInsideTheWindow) {
  const OnTheDesktop x;
  const TopLevel window = x.ShowForInput(0);
  const Rect inside = x.Place(window.id);
  const auto pointerIn = [&](Point at) {
    const auto pointer = x.client.Reply(xcb_query_pointer_reply, xcb_query_pointer(x.client, x.client.Root()));
    EXPECT_EQ(std::pair(int{pointer->root_x}, int{pointer->root_y}), std::pair(at.x, at.y));
    return pointer->child == window.id;
  };
  const Point bottomRight{inside.x + inside.width - 1, inside.y + inside.height - 1};
  const auto grabPointer = [&](xcb_window_t confineTo) {
    return x.client
        .Reply(xcb_grab_pointer_reply, xcb_grab_pointer(x.client, false, x.client.Root(), 0, XCB_GRAB_MODE_ASYNC,
                                                        XCB_GRAB_MODE_ASYNC, confineTo, XCB_NONE, XCB_CURRENT_TIME))
        ->status;
  };

  x.PointAt({900, 700});
  ASSERT_EQ(grabPointer(window.id), XCB_GRAB_STATUS_SUCCESS);
  EXPECT_TRUE(pointerIn(bottomRight));
  x.client.Check(xcb_warp_pointer_checked(x.client, XCB_NONE, x.client.Root(), 0, 0, 0, 0, 0, 0));
  EXPECT_TRUE(pointerIn({inside.x, inside.y}));
  x.client.Check(xcb_warp_pointer_checked(x.client, XCB_NONE, window.id, 0, 0, 0, 0, 5, -3));
  EXPECT_TRUE(pointerIn({inside.x + 5, inside.y}));
  x.client.Check(xcb_ungrab_pointer_checked(x.client, XCB_CURRENT_TIME));
  x.client.Check(xcb_warp_pointer_checked(x.client, XCB_NONE, x.client.Root(), 0, 0, 0, 0, 900, 700));
  EXPECT_FALSE(pointerIn({900, 700}));

  // A grab that a button activates confines in the same way.
  const xcb_window_t other =
      x.client.CreateWindow(x.client.Root(), {600, 400, 100, 100}, {{XCB_CW_OVERRIDE_REDIRECT, 1}});
  x.client.MapAndWait(other);
  x.client.Check(xcb_grab_button_checked(x.client, false, other, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                         XCB_GRAB_MODE_ASYNC, window.id, XCB_NONE, 1, XCB_MOD_MASK_ANY));
  x.PointAt({650, 450});
  Desktop::ButtonDown();
  x.client.WaitForEvent(XCB_BUTTON_PRESS);
  EXPECT_TRUE(pointerIn(bottomRight));
  Desktop::ButtonUp();
  EXPECT_EQ(grabPointer(XCB_NONE), XCB_GRAB_STATUS_SUCCESS);
}

TEST(Mouse, XkillEndsTheClientClicked) {
  const XServer server;
  const auto logo = server.StartClient("xlogo -title Victim -geometry 200x200+100+100");
  const Window victim = XServer::TopLevel("Victim");
  WaitFor([&] { return victim.Pixels().Count(0x000000) > 1000; }, "the logo");
  const auto killer = server.StartClient("stdbuf -oL xkill");
  ASSERT_TRUE(killer->WaitForOutput("Select the window"));
  Desktop::Click(victim.ClientArea().Centre());
  victim.WaitUntilGone();
}

TEST(Focus, FollowsActivationTheClientAndOptionallyThePointer) {
  const OnTheDesktop x{{.numbers = {{Setting::PointerFocus, 1}}}};
  Desktop::MoveMouse({900, 700});
  const TopLevel left = x.Show(x.Prepare("Left"));
  const TopLevel right = x.Show(x.Prepare("Right", {400, 100, 200, 150}));
  left.native.Activate();
  WaitFor([&] { return x.Focus() == left.id; }, "the focus to follow Windows");
  x.client.Check(xcb_set_input_focus_checked(x.client, XCB_INPUT_FOCUS_PARENT, right.id, XCB_CURRENT_TIME));
  WaitFor([&] { return Desktop::Focused() == right.native; }, "Windows to follow the focus");
  Desktop::MoveMouse(left.Centre());
  WaitFor([&] { return x.Focus() == left.id; }, "the focus to follow the pointer");
}

// The user works in another program, and a client may not take the keyboard away.
TEST(Focus, AClientCannotTakeItFromAnotherProgram) {
  const OnTheDesktop x;
  const TopLevel window = x.Show(x.Prepare("Eager"));
  x.ShowOtherProgram();
  const auto elsewhere = [] { return Desktop::Focused().ClassName() != "ZTClientClass"; };
  WaitFor(elsewhere, "the other program to have the keyboard");
  x.client.Check(xcb_set_input_focus_checked(x.client, XCB_INPUT_FOCUS_PARENT, window.id, XCB_CURRENT_TIME));
  EXPECT_NE(x.Focus(), window.id);
  EXPECT_TRUE(elsewhere());
  // Giving the focus up takes nothing from the other program.
  x.client.Check(xcb_set_input_focus_checked(x.client, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME));
  EXPECT_EQ(x.Focus(), static_cast<xcb_window_t>(XCB_NONE));
  EXPECT_TRUE(elsewhere());
}

}  // namespace
}  // namespace testing
