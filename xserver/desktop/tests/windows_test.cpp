// Top-level X windows as Windows windows.
#include "xserver/desktop/tests/on_the_desktop.h"

namespace testing {
namespace {

// The screen window has this class too, so a count of these windows includes it while it is shown.
constexpr char kClientClass[] = "ZTClientClass";
// Two style bits make up a caption and a plain border has only one of them, so a test compares
// with the whole mask.
constexpr uint32_t kCaption = 0x00C00000;
constexpr uint32_t kSizingFrame = 0x00040000;
constexpr uint32_t kNormalState = 1;
// The same number is the state in WM_STATE, the initial state in WM_HINTS and the argument of
// WM_CHANGE_STATE.
constexpr uint32_t kIconicState = 3;

// googletest builds the fixture anew for each test, so no windows, settings or focus carry over
// through it. The helpers read the same fact from both sides, X and Windows, for a test to
// compare.
struct Windows : Test, OnTheDesktop {
  // When there are no words, at(0) throws, which fails the test instead of reading past the end.
  uint32_t WmState(xcb_window_t window) const { return Words(window, client.Atom("WM_STATE")).at(0); }
  // The property is on the root while Windows manages the windows. It goes while another manager
  // such as twm runs, and is absent in screen window mode.
  bool WindowsManages() const { return server.Run("xprop -root").output.find("_ZYV_WM_RUNNING") != std::string::npos; }
  // X takes the values without names, one for each bit of the mask, from the lowest bit up.
  void Configure(xcb_window_t window, uint16_t mask, const std::vector<uint32_t>& values) const {
    client.Check(xcb_configure_window_checked(client, window, mask, values.data()));
  }
  // From front to back.
  static std::string TitlesInWindows() {
    // The titles are joined without a separator, so three windows A, B and C with C in front give
    // "CBA".
    std::string titles;
    for (const Window& window : Desktop::FindAll({.className = kClientClass})) titles += window.Text();
    return titles;
  }
  std::string TitlesInX() const {
    const auto tree = client.Reply(xcb_query_tree_reply, xcb_query_tree(client, client.Root()));
    std::string titles;
    // X lists children from the bottom up. Putting each title before the earlier ones turns A, B,
    // C into "CBA", the same order as TitlesInWindows gives.
    for (const xcb_window_t child : std::span{xcb_query_tree_children(tree.get()), tree->children_len})
      titles.insert(0, client.Property(child, XCB_ATOM_WM_NAME));
    return titles;
  }
};

TEST_F(Windows, AClientGetsAWindowWithItsTitleUntilItEnds) {
  const auto logo = server.StartClient("xlogo -title Alpha");
  const Window window = XServer::TopLevel("Alpha");
  EXPECT_EQ(window.ClassName(), kClientClass);
  EXPECT_TRUE(WindowsManages());
  // Both colours are needed: a window left blank in either one would satisfy a single count. It is
  // polled because the window can exist before the client has drawn.
  WaitFor([&] { return window.Pixels().Count(0x000000) > 1000 && window.Pixels().Count(0xFFFFFF) > 1000; }, "the logo");
  logo->Stop();
  window.WaitUntilGone();
}

TEST_F(Windows, TitleFrameAndMappingFollowTheClient) {
  const TopLevel window = Show(Prepare("First"));
  // Prepare sets no Motif hints, so the window gets the full frame.
  EXPECT_EQ(window.native.Style() & (kCaption | kSizingFrame), kCaption | kSizingFrame);
  EXPECT_EQ(WmState(window.id), kNormalState);
  client.SetTitle(window.id, "Second");
  WaitFor([&] { return window.native.Text() == "Second"; }, "the new title");

  // Override-redirect keeps a window manager away from the menu, so it gets no frame and its
  // Windows rectangle is exactly the one asked for.
  const xcb_window_t menu = client.CreateWindow(client.Root(), {400, 300, 50, 60},
                                                {{XCB_CW_OVERRIDE_REDIRECT, 1}, {XCB_CW_BACK_PIXEL, kGreen}});
  client.MapAndWait(menu);
  // The list runs from front to back, so at(0) also checks that the new menu came up in front of
  // the first window.
  EXPECT_EQ(Desktop::FindAll({.className = kClientClass}).at(0).Frame(), (Rect{400, 300, 50, 60}));
  WaitFor([&] { return AllOf(Desktop::Screenshot().Crop({400, 300, 50, 60}), kGreen); }, "the menu's background");

  client.Check(xcb_unmap_window_checked(client, menu));
  client.Check(xcb_unmap_window_checked(client, window.id));
  // The list is read once, without waiting: both windows must have left it by the time the second
  // unmap has been checked.
  EXPECT_TRUE(Desktop::FindAll({.className = kClientClass}).empty());
}

TEST_F(Windows, ShortHintsCountAsAbsent) {
  const xcb_window_t window = Prepare("Short");
  for (const char* name :
       {"WM_NORMAL_HINTS", "WM_HINTS", "_MOTIF_WM_HINTS", "WM_TRANSIENT_FOR", "WM_PROTOCOLS", "WM_CLASS", "WM_STATE"}) {
    // One word with all bits set is either a flags word that claims every field while none
    // follows, or an id that names nothing.
    const xcb_atom_t atom = client.Atom(name);
    SetWords(window, atom, atom == XCB_ATOM_WM_NORMAL_HINTS ? XCB_ATOM_WM_SIZE_HINTS : atom, {0xFFFFFFFF});
  }
  const Window native = Show(window).native;
  // 200 is the width that Prepare gives by default. Flags believed without their fields could
  // change the size, drop the caption or start the window as an icon, which the next two checks
  // rule out.
  EXPECT_EQ(native.ClientArea().width, 200);
  EXPECT_EQ(native.Style() & kCaption, kCaption);
  EXPECT_FALSE(native.Minimized());
}

TEST_F(Windows, MotifHintsRemoveTheFrame) {
  const xcb_window_t window = Prepare("Bare");
  const xcb_atom_t hints = client.Atom("_MOTIF_WM_HINTS");
  // The flag 2 says that the third word, the decorations, is given, and the 0 there asks for none.
  SetWords(window, hints, hints, {2, 0, 0, 0, 0});
  // Without a frame the outer rectangle equals the default place of the X window, 200 by 150 at
  // 100, 100.
  EXPECT_EQ(Show(window).native.Frame(), (Rect{100, 100, 200, 150}));
}

// Such a window only catches input: it takes neither the keyboard nor a place on the screen below another.
TEST_F(Windows, AnInputOnlyWindowIsNeitherActivatedNorShownBelowAnother) {
  const TopLevel main = ShowForInput();
  const auto inputOnly = [&](xcb_rectangle_t place) {
    const xcb_window_t window = client.NewId();
    // X demands depth 0 and border 0 for an input-only window and refuses a background for it, so
    // the value list is empty.
    client.Check(xcb_create_window_checked(client, 0, window, client.Root(), place.x, place.y, place.width,
                                           place.height, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                                           nullptr));
    return window;
  };
  const xcb_window_t below = inputOnly({400, 300, 100, 100});
  const xcb_window_t above = inputOnly({300, 300, 100, 100});
  // The window goes below main while still unmapped, so it already has its low place when it is
  // first shown.
  client.Check(xcb_configure_window_checked(client, below, XCB_CONFIG_WINDOW_STACK_MODE,
                                            std::vector<uint32_t>{XCB_STACK_MODE_BELOW}.data()));
  client.MapAndWait(above);
  client.MapAndWait(below);
  // The two are main and the input-only window above it. The one below is mapped in X but has no
  // visible Windows window.
  EXPECT_EQ(Desktop::FindAll({.className = kClientClass}).size(), 2u);
  EXPECT_EQ(Desktop::Focused(), main.native);
  EXPECT_EQ(Focus(), main.id);
}

TEST_F(Windows, MovingAndResizingGoBothWays) {
  const TopLevel window = Show(Prepare("Moving"));
  EXPECT_EQ(Place(window.id), window.native.ClientArea());
  // Drops the events of the first showing, so that the ConfigureNotify awaited next can only come
  // from the move.
  client.TakeEvents();

  // Move sets the outer frame, so the client area comes out smaller than 320 by 240. The test
  // therefore compares it with the X window's place and not with these numbers.
  window.native.Move({300, 200, 320, 240});
  client.WaitForEvent(XCB_CONFIGURE_NOTIFY);
  WaitFor([&] { return Place(window.id) == window.native.ClientArea(); }, "the X window to follow");
  // The part added by the enlargement must be painted with the window's background too.
  WaitFor([&] { return AllOf(window.native.Pixels(), kGreen); }, "the larger background");

  // The values go to x, width and height in that order, and y is left as it was.
  Configure(window.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, {50, 400, 130});
  const Rect area = window.native.ClientArea();
  EXPECT_EQ(Place(window.id), area);
  EXPECT_EQ(std::pair(area.width, area.height), std::pair(400, 130));
  // The frame's side may lie between the requested x and the client area, hence the tolerance of
  // 10 pixels.
  EXPECT_NEAR(area.x, 50, 10);
}

// A client's position becomes the frame's corner where the positions of programs are honoured; elsewhere Windows
// chooses, even for a position that the user gave.
TEST(Placement, AClientsPositionIsTheFramesCornerWhereProgramsAreHonoured) {
  for (const int honoured : {1, 0}) {
    // The setting is given when the server starts, so each value gets a server of its own, which
    // ends with the loop's turn.
    const OnTheDesktop x{{.numbers = {{Setting::HonourProgramPosition, honoured}}}};
    const TopLevel window = x.Show(x.Prepare("Placed", {300, 200, 200, 150}));
    const Rect frame = window.native.Frame();
    // Both answers are checked: with 1 the corner must be exactly 300, 200, and with 0 it must be
    // somewhere else.
    EXPECT_EQ(std::pair(frame.x, frame.y) == std::pair(300, 200), honoured == 1) << honoured;
  }
}

// Enough of the caption to take hold of stays on the screen, with or without size hints.
TEST_F(Windows, AWindowPlacedBeyondTheScreenKeepsItsCaptionOnIt) {
  // On the screen of 1024 by 768 only 14 by 8 pixels of this window would be visible at the place
  // it asks for.
  const xcb_window_t id = client.CreateWindow(client.Root(), {1010, 760, 200, 150}, {{XCB_CW_BACK_PIXEL, kGreen}});
  client.SetTitle(id, "Beyond");
  const Rect frame = Show(id).native.Frame();
  // The corner must stay left of 984 and above 748, which leaves at least 40 by 20 pixels of the
  // frame on the screen.
  EXPECT_LT(frame.x, 1024 - 40);
  EXPECT_GE(frame.x, 0);
  EXPECT_LT(frame.y, 768 - 20);
  EXPECT_GE(frame.y, 0);
}

// Base 5 and steps of 10 allow 255 and 265, and the minimum is below them.
TEST_F(Windows, AResizeFromWindowsKeepsToTheSizeSteps) {
  const xcb_window_t id = Prepare("Steps");
  std::vector<uint32_t> hints(18);
  // The flags announce a minimum size (0x10), resize steps (0x40) and a base size (0x100), which
  // are the pairs of words filled in below.
  hints[0] = 0x10 | 0x40 | 0x100;
  hints[5] = hints[6] = 20;
  hints[9] = hints[10] = 10;
  hints[15] = hints[16] = 5;
  SetWords(id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, hints);
  const Window native = Show(id).native;
  const Rect frame = native.Frame();
  const Rect inside = native.ClientArea();
  // Adding the frame's own thickness makes the client area ask for 257 by 157. Less the base of 5
  // that is 252 and 152, or 25 and 15 whole steps, so 255 by 155 must remain.
  native.Move({frame.x, frame.y, frame.width - inside.width + 257, frame.height - inside.height + 157});
  WaitFor([&] { return Place(id).width == 255 && Place(id).height == 155; }, "the size to keep to the steps");
}

TEST_F(Windows, StackingGoesBothWays) {
  const TopLevel a = Show(Prepare("A"));
  Show(Prepare("B", {150, 150, 200, 150}));
  const TopLevel c = Show(Prepare("C", {200, 200, 200, 150}));
  // Both orders must match in the same attempt, so a change that has reached only one side does
  // not pass.
  const auto waitFor = [&](const std::string& order) {
    EXPECT_TRUE(Eventually([&] { return TitlesInWindows() == order && TitlesInX() == order; }))
        << "expected " << order << "; Windows has " << TitlesInWindows() << " and X " << TitlesInX();
  };
  // Each newly shown window comes to the front, so the last one stands first.
  waitFor("CBA");
  Configure(a.id, XCB_CONFIG_WINDOW_STACK_MODE, {XCB_STACK_MODE_ABOVE});
  waitFor("ACB");
  Configure(c.id, XCB_CONFIG_WINDOW_STACK_MODE, {XCB_STACK_MODE_BELOW});
  waitFor("ABC");
  // This change starts in Windows: it must raise the X window as well and bring the X focus along.
  c.native.Activate();
  waitFor("CAB");
  EXPECT_EQ(Focus(), c.id);
}

TEST_F(Windows, ClosingAsksAClientThatListensAndEndsOneThatDoesNot) {
  const TopLevel polite = Show(Prepare("Polite"));
  const xcb_atom_t deleteWindow = client.Atom("WM_DELETE_WINDOW");
  // Listing WM_DELETE_WINDOW is how a client says that it wants to be asked before its window
  // closes.
  SetWords(polite.id, client.Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, {deleteWindow});
  polite.native.Close();
  const auto message = client.WaitForEvent<xcb_client_message_event_t>(XCB_CLIENT_MESSAGE);
  EXPECT_EQ(message.window, polite.id);
  EXPECT_EQ(message.type, client.Atom("WM_PROTOCOLS"));
  EXPECT_EQ(message.data.data32[0], deleteWindow);

  // A second connection shows later that ending one client leaves the others connected.
  const XClient bystander = server.Connect();
  // This window belongs to the same client as the polite one but lists no protocols. Closing it
  // ends the whole connection, and with it the polite window.
  Show(Prepare("Deaf")).native.Close();
  // The broken connection shows itself by Sync failing.
  WaitFor([&] { return !client.Sync(); }, "the client to be disconnected");
  polite.native.WaitUntilGone();
  EXPECT_TRUE(bystander.Sync());
}

TEST_F(Windows, MinimizingUnmapsAndRestoringExposes) {
  const TopLevel window = Show(Prepare("Shrinking"));
  // Kept for comparison after the restore, since Windows puts a minimized window elsewhere and
  // that place must not reach X.
  const Rect place = Place(window.id);
  client.TakeEvents();
  window.native.Post(kWmSysCommand, kScMinimize);
  client.WaitForEvent(XCB_UNMAP_NOTIFY);
  // WM_STATE is polled because it may change after the client has been told of the unmapping.
  WaitFor([&] { return window.native.Minimized() && WmState(window.id) == kIconicState; }, "the iconic state");

  window.native.Post(kWmSysCommand, kScRestore);
  client.WaitForEvent(XCB_MAP_NOTIFY);
  // The client needs this event to draw again, as X need not keep the contents of an unmapped
  // window.
  client.WaitForEvent(XCB_EXPOSE);
  EXPECT_EQ(WmState(window.id), kNormalState);
  EXPECT_EQ(Place(window.id), place);
  WaitFor([&] { return AllOf(window.native.Pixels(), kGreen); }, "the background");
}

// Restoring a maximized window is no return from the task bar, so the window may still start iconic later.
TEST_F(Windows, AWindowRestoredFromMaximizedMayStartIconicAgain) {
  const TopLevel window = Show(Prepare("Grown"));
  // The width alone tells the steps apart: it grows when maximized and must return to exactly this
  // value.
  const int width = window.native.Frame().width;
  window.native.Post(kWmSysCommand, kScMaximize);
  WaitFor([&] { return window.native.Frame().width > width; }, "the maximized window");
  window.native.Post(kWmSysCommand, kScRestore);
  WaitFor([&] { return window.native.Frame().width == width; }, "the restored window");
  // An initial state counts only when a withdrawn window is mapped, so the window has to be
  // unmapped first.
  client.Check(xcb_unmap_window_checked(client, window.id));
  // The flag 2 marks the third word, the initial state, as given.
  SetWords(window.id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, {2, 0, kIconicState, 0, 0, 0, 0, 0, 0});
  client.Check(xcb_map_window_checked(client, window.id));
  WaitFor([&] { return window.native.Minimized(); }, "an iconic start");
}

TEST_F(Windows, AWindowGroupIsMinimizedAndRestoredTogether) {
  const TopLevel leader = Show(Prepare("Leader"));
  // The leader is part of the check although its own hints name no group: the members refer to its
  // id.
  std::vector<xcb_window_t> group{leader.id};
  for (const char* name : {"First", "Second"}) {
    const xcb_window_t member = Prepare(name, {300, 300, 100, 100});
    // The flag 0x40 marks the ninth word, the window group, as given.
    SetWords(member, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, {0x40, 0, 0, 0, 0, 0, 0, 0, leader.id});
    group.push_back(Show(member).id);
  }
  const auto mapped = [&](bool expected) {
    // For false this holds only when none of the windows is viewable, so a group that is half
    // unmapped satisfies neither wait.
    return std::ranges::all_of(group, [&](xcb_window_t window) {
      const auto state = client.Reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(client, window));
      return (state->map_state == XCB_MAP_STATE_VIEWABLE) == expected;
    });
  };
  leader.native.Post(kWmSysCommand, kScMinimize);
  WaitFor([&] { return mapped(false); }, "the group to be unmapped");
  leader.native.Post(kWmSysCommand, kScRestore);
  WaitFor([&] { return mapped(true); }, "the group to be mapped");
}

TEST_F(Windows, AClientIconifiesAndRestoresItself) {
  const xcb_window_t id = Prepare("Icon");
  SetWords(id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, {2, 0, kIconicState, 0, 0, 0, 0, 0, 0});
  // There is no wait for the mapping here, because a window that starts as an icon is not mapped
  // yet.
  client.Check(xcb_map_window_checked(client, id));
  const Window native = XServer::TopLevel("Icon");
  WaitFor([&] { return native.Minimized(); }, "an iconic start");
  // Mapping a window that is an icon asks for its return, even though its hints still name the
  // iconic state.
  client.MapAndWait(id);
  WaitFor([&] { return !native.Minimized(); }, "the restored window");

  xcb_client_message_event_t request{XCB_CLIENT_MESSAGE, 32, 0, id, client.Atom("WM_CHANGE_STATE")};
  request.data.data32[0] = kIconicState;
  // The request goes to the root with the two substructure masks, which is how it reaches whoever
  // manages the windows.
  client.Check(xcb_send_event_checked(client, false, client.Root(),
                                      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                      reinterpret_cast<const char*>(&request)));
  WaitFor([&] { return native.Minimized() && WmState(id) == kIconicState; }, "the iconic state");
}

TEST_F(Windows, ATransientStaysAboveItsOwner) {
  const TopLevel owner = Show(Prepare("Owner"));
  const xcb_window_t dialog = Prepare("Dialog", {150, 150, 100, 80});
  // The property holds the id of the owner, and is set before the dialog is mapped so that it
  // counts from the first showing.
  SetWords(dialog, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, {owner.id});
  Show(dialog);
  const TopLevel other = Show(Prepare("Other", {300, 120, 200, 150}));
  // The window shown last is in front, with the dialog directly above its owner.
  EXPECT_TRUE(Eventually([&] { return TitlesInWindows() == "OtherDialogOwner"; })) << TitlesInWindows();
  // Activating the owner brings both forward, but the dialog still stays in front of it.
  owner.native.Activate();
  EXPECT_TRUE(Eventually([&] { return TitlesInWindows() == "DialogOwnerOther"; })) << TitlesInWindows();

  other.native.Activate();
  EXPECT_TRUE(Eventually([&] { return TitlesInWindows() == "OtherDialogOwner"; })) << TitlesInWindows();
  // The same raise asked for by the client must give the same order, and here X must agree with
  // Windows.
  Configure(owner.id, XCB_CONFIG_WINDOW_STACK_MODE, {XCB_STACK_MODE_ABOVE});
  EXPECT_TRUE(Eventually([&] { return TitlesInWindows() == "DialogOwnerOther" && TitlesInX() == "DialogOwnerOther"; }))
      << "Windows has " << TitlesInWindows() << " and X " << TitlesInX();
}

// The hidden screen window stands behind a full-screen backdrop, and behind a pointer grab that Windows would
// otherwise not see.
TEST_F(Windows, ABackdropOrAGrabOverAnotherProgramShowsTheScreenWindow) {
  const auto shown = [] { return Desktop::FindAll({.className = kClientClass}).size(); };
  const xcb_window_t backdrop = client.CreateWindow(client.Root(), {0, 0, 1024, 768},
                                                    {{XCB_CW_OVERRIDE_REDIRECT, 1}, {XCB_CW_BACK_PIXEL, kGreen}});
  client.MapAndWait(backdrop);
  // The two are the backdrop and the screen window behind it.
  EXPECT_TRUE(Eventually([&] { return shown() == 2; })) << TitlesInWindows();
  client.Check(xcb_unmap_window_checked(client, backdrop));
  EXPECT_TRUE(Eventually([&] { return shown() == 0; })) << TitlesInWindows();

  const TopLevel window = Show(Prepare("Grabber"));
  // With another program in front no X window is in the foreground, so the grab has to fall back
  // on the screen window to capture the mouse.
  ShowOtherProgram();
  const auto grab = client.Reply(xcb_grab_pointer_reply,
                                 xcb_grab_pointer(client, false, window.id, XCB_EVENT_MASK_BUTTON_PRESS,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, 0));
  EXPECT_EQ(grab->status, XCB_GRAB_STATUS_SUCCESS);
  // The two are the grabbing window and the screen window. Once the grab ends, only the first is
  // left.
  EXPECT_TRUE(Eventually([&] { return shown() == 2; })) << TitlesInWindows();
  client.Check(xcb_ungrab_pointer_checked(client, 0));
  EXPECT_TRUE(Eventually([&] { return shown() == 1; })) << TitlesInWindows();
}

TEST_F(Windows, OnlyAClientWithABenchmarksWholeNameGetsItsWindowsActivated) {
  // The name "x" is the beginning of "xbench", so a comparison of only the common part would
  // wrongly activate it.
  for (const auto& [name, activated] : {std::pair{"x", false}, {"xbench", true}}) {
    // Each program has its own connection, which closes at the end of the turn and takes its
    // windows along.
    const XClient program = server.Connect();
    const xcb_window_t main = program.CreateWindow(program.Root(), {100, 100, 200, 150});
    program.SetTitle(main, name);
    program.MapAndWait(main);
    const std::string title = std::string{"Menu of "} + name;
    // The window to be activated or not is this menu, which has override-redirect set and so would
    // not normally take the focus.
    const xcb_window_t menu = program.CreateWindow(program.Root(), {150, 150, 80, 60}, {{XCB_CW_OVERRIDE_REDIRECT, 1}});
    program.SetTitle(menu, title);
    program.MapAndWait(menu);
    // The window is shown, and activated or not, before the client hears that it is mapped.
    EXPECT_EQ(Desktop::Focused() == XServer::TopLevel(title), activated) << name;
  }
}

TEST_F(Windows, AnXWindowManagerTakesOverAndHandsBack) {
  const xcb_window_t window = Show(Prepare("Managed")).id;
  // The parent tells who manages: it is the root under Windows and twm's frame under twm.
  const auto parent = [&] { return client.Reply(xcb_query_tree_reply, xcb_query_tree(client, window))->parent; };
  const auto manager = server.StartClient("LC_ALL=C twm");
  WaitFor([&] { return !WindowsManages() && parent() != client.Root(); }, "twm to take over");
  WaitFor([&] { return AllOf(Desktop::Screenshot().Crop(Place(window)), kGreen); }, "the window in twm's frame");
  manager->Stop();
  WaitFor([&] { return WindowsManages() && parent() == client.Root(); }, "Windows to manage again");
  // The Windows window is looked up afresh, because the earlier one was destroyed when twm
  // reparented the X window.
  const Window native = XServer::TopLevel("Managed");
  EXPECT_EQ(native.Style() & kCaption, kCaption);
  WaitFor([&] { return AllOf(native.Pixels(), kGreen); }, "the window in a Windows frame");
}

// The icon of a window manager stands on the desktop under the name of its window.
TEST_F(Windows, AWindowIconifiedByTwmComesBackWhenTwmEnds) {
  const TopLevel window = Show(Prepare("Managed"));
  const auto viewable = [&](xcb_window_t id) {
    return client.Reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(client, id))->map_state ==
           XCB_MAP_STATE_VIEWABLE;
  };
  const auto mapped = [&] { return viewable(window.id); };
  const auto frame = [&] { return client.Reply(xcb_query_tree_reply, xcb_query_tree(client, window.id))->parent; };
  const auto manager = server.StartClient("LC_ALL=C twm");
  // The frame must be viewable too: a reparented window may already have its new parent before
  // that is on the screen.
  WaitFor([&] { return !WindowsManages() && frame() != client.Root() && viewable(frame()); }, "twm's frame");
  // All 30000 pixels of the window must be visible, so nothing covers it and the click below will
  // hit twm's title bar.
  WaitFor([&] { return Desktop::Screenshot().Count(kGreen) == 200 * 150; }, "the window in twm's frame");
  // The iconify button is at the left of twm's title bar.
  const Rect place = Place(window.id);
  Desktop::Click({place.x + 8, place.y - 10});
  WaitFor([&] { return !mapped(); }, "twm to iconify the window");
  // The one window left is twm's icon, which bears the same name as the window itself.
  EXPECT_TRUE(Eventually([&] { return TitlesInWindows() == "Managed"; })) << TitlesInWindows();
  manager->Stop();
  WaitFor(mapped, "the window to come back");
  // The window was an icon in twm only, so Windows must show it at its normal size.
  EXPECT_FALSE(XServer::TopLevel("Managed").Minimized());
}

TEST_F(Windows, AResetRemovesTheWindowsAndLeavesAWorkingDesktop) {
  const Window before = Show(Prepare("Before")).native;
  server.Reset();
  before.WaitUntilGone();
  // The reset ended the old connection, so the fixture's client is replaced before anything else
  // is asked of it.
  client = server.Connect();
  ShowForInput();
  // A typed key proves the whole path after the reset: window, focus and keyboard events.
  Desktop::Type("a");
  client.WaitForEvent(XCB_KEY_PRESS);
  EXPECT_TRUE(WindowsManages());
}

TEST(ScreenWindow, HoldsEveryClient) {
  OnTheDesktop x{{.numbers = {{Setting::ScreenWindowMode, 1}}}};
  x.client.MapAndWait(x.Prepare("Alpha"));
  // In this mode a client's window is drawn inside the screen window and has no Windows window to
  // be found by its title.
  EXPECT_TRUE(Desktop::FindAll({.text = "Alpha"}).empty());
  EXPECT_EQ(x.server.Run("xprop -root").output.find("_ZYV_WM_RUNNING"), std::string::npos);
  // All of the 200 by 150 window must show, so the screen window neither covers nor clips it.
  WaitFor([&] { return Desktop::Screenshot().Count(kGreen) == 200 * 150; }, "the client in the screen window");
}

TEST(ScreenWindow, AFullScreenSessionKeepsTheStoredPlacement) {
  constexpr char kPlacement[] = "10 20 500 400 0";
  // The stored placement differs from a full screen, so writing back the actual one would be
  // noticed.
  const XServer server{{.numbers = {{Setting::ScreenWindowMode, 1}, {Setting::FullScreen, 1}},
                        .strings = {{StringSetting::ScreenWindowPlacement, kPlacement}}}};
  Desktop::FindAll({.className = kClientClass}).at(0).Close();
  // The settings are read only after the process has ended, so anything it writes on its way out
  // is included.
  server.Process().WaitForExit();
  EXPECT_EQ(XServer::Stored(static_cast<int>(StringSetting::ScreenWindowPlacement)), kPlacement);
}

TEST(ScreenWindow, ItsSizeIsFixedOrItScrolls) {
  constexpr unsigned kNcHitTest = 0x84;
  constexpr int kHtBorder = 18;
  // Horizontal and vertical scroll bar bits together; the comparisons below want both or neither.
  constexpr uint32_t kScrollBars = 0x00300000;
  {
    // The inner scope ends this server before the next one starts, so at(0) below can only find
    // the second one's window.
    const OnTheDesktop fixed{{.numbers = {{Setting::ScreenWindowMode, 1}}}};
    const Window screen = Desktop::FindAll({.className = kClientClass}).at(0);
    const Rect frame = screen.Frame();
    const int64_t rightEdge = frame.x + frame.width - 2;
    // The position is packed as in a mouse message, y in the high word and x in the low one. The
    // answer for a plain border means that the edge cannot be dragged.
    EXPECT_EQ(screen.Send(kNcHitTest, 0, int64_t{frame.y + frame.height / 2} << 16 | rightEdge), kHtBorder);
  }
  const OnTheDesktop sizable{{.numbers = {{Setting::ScreenWindowMode, 1}, {Setting::FramedScreenWindow, 0}}}};
  const Window screen = Desktop::FindAll({.className = kClientClass}).at(0);
  // 500 by 400 is smaller than the screen of 1024 by 768 in both directions, so both bars are
  // needed. At 1100 by 900 everything fits.
  screen.Move({10, 10, 500, 400});
  EXPECT_TRUE(Eventually([&] { return (screen.Style() & kScrollBars) == kScrollBars; })) << std::hex << screen.Style();
  screen.Move({0, 0, 1100, 900});
  EXPECT_TRUE(Eventually([&] { return (screen.Style() & kScrollBars) == 0; })) << std::hex << screen.Style();
}

}  // namespace
}  // namespace testing
