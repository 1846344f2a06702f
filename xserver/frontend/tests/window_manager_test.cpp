// The local window manager lumwm, in the screen window.
#include <gtest/gtest.h>

#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr int kFrameBorder = 4;
constexpr int kTitleHeight = 18;

XServerOptions WithLocalManager() {
  return {.numbers = {{Setting::ScreenWindowMode, 1}, {Setting::StartWindowManager, 1}}};
}

bool RootHas(const XClient& client, const std::string& property) {
  const auto reply = client.Reply(
      xcb_get_property_reply, xcb_get_property(client, 0, client.Root(), client.Atom(property), XCB_ATOM_ANY, 0, 16));
  return reply->type != XCB_NONE;
}

xcb_window_t ParentOf(const XClient& client, xcb_window_t window) {
  return client.Reply(xcb_query_tree_reply, xcb_query_tree(client, window))->parent;
}

TEST(LocalWindowManager, FramesWindowsAndEndsWhenAsked) {
  const XServer server{WithLocalManager()};
  const XClient client = server.Connect();
  WaitFor([&] { return RootHas(client, "LUMWM_RUNNING"); }, "lumwm to announce itself");

  const xcb_window_t window = client.CreateWindow(client.Root(), {30, 40, 200, 100});
  client.SetTitle(window, "framed");
  client.MapAndWait(window);
  const xcb_window_t frame = ParentOf(client, window);
  EXPECT_NE(frame, client.Root());
  const auto inFrame = client.Reply(xcb_get_geometry_reply, xcb_get_geometry(client, window));
  EXPECT_EQ(inFrame->x, kFrameBorder);
  EXPECT_EQ(inFrame->y, kTitleHeight);
  const auto outer = client.Reply(xcb_get_geometry_reply, xcb_get_geometry(client, frame));
  EXPECT_EQ(outer->width, 200 + 2 * kFrameBorder);
  EXPECT_EQ(outer->height, 100 + kTitleHeight + kFrameBorder);

  // A size that the client asks for reaches its frame too.
  const uint32_t size[] = {300, 150};
  client.Check(xcb_configure_window_checked(client, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size));
  WaitFor([&] {
    return client.Reply(xcb_get_geometry_reply, xcb_get_geometry(client, frame))->width == 300 + 2 * kFrameBorder;
  });

  EXPECT_EQ(server.Run("xprop -root -f LUMWM_EXECUTE 8s -set LUMWM_EXECUTE '(end)'").status, 0);
  WaitFor([&] { return ParentOf(client, window) == client.Root(); }, "the window back on the root");
}

// A client that has grabbed the server asks for the redirect: lumwm still puts its frames away, and the client's
// request is then granted.
TEST(LocalWindowManager, HandsOverToAClientThatHoldsTheServer) {
  XServerOptions options = WithLocalManager();
  options.numbers[Setting::AllowWindowManagerHandover] = 1;
  const XServer server{options};
  const XClient client = server.Connect();
  WaitFor([&] { return RootHas(client, "LUMWM_RUNNING"); }, "lumwm to announce itself");
  const xcb_window_t window = client.CreateWindow(client.Root(), {30, 40, 200, 100});
  client.MapAndWait(window);
  ASSERT_NE(ParentOf(client, window), client.Root());

  const XClient successor = server.Connect();
  successor.Check(xcb_grab_server_checked(successor));
  const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
  successor.Check(xcb_change_window_attributes_checked(successor, successor.Root(), XCB_CW_EVENT_MASK, &redirect));
  EXPECT_EQ(ParentOf(successor, window), successor.Root());
  successor.Check(xcb_ungrab_server_checked(successor));
}

TEST(LocalWindowManager, StartsAgainWhenItsConnectionIsKilled) {
  const XServer server{WithLocalManager()};
  const XClient client = server.Connect();
  WaitFor([&] { return RootHas(client, "LUMWM_RUNNING"); }, "lumwm to announce itself");
  const xcb_window_t window = client.CreateWindow(client.Root(), {30, 40, 100, 60});
  client.MapAndWait(window);
  WaitFor([&] { return ParentOf(client, window) != client.Root(); }, "a frame");

  client.Check(xcb_kill_client_checked(client, ParentOf(client, window)));
  WaitFor([&] { return ParentOf(client, window) == client.Root(); }, "the window back on the root");
  // The ended one leaves its mark behind; the server waits a second before it starts another.
  client.Check(xcb_delete_property_checked(client, client.Root(), client.Atom("LUMWM_RUNNING")));
  // Another client is still connected, so the server starts its window manager again.
  WaitFor([&] { return RootHas(client, "LUMWM_RUNNING"); }, "a new lumwm to announce itself");
  const xcb_window_t other = client.CreateWindow(client.Root(), {60, 80, 100, 60});
  client.MapAndWait(other);
  WaitFor([&] { return ParentOf(client, other) != client.Root(); }, "a frame from the new lumwm");
}

TEST(LocalWindowManager, TheTitleMovesAndTheBoxCloses) {
  const XServer server{WithLocalManager()};
  const XClient client = server.Connect();
  WaitFor([&] { return RootHas(client, "LUMWM_RUNNING"); }, "lumwm to announce itself");
  const xcb_window_t window = client.CreateWindow(client.Root(), {50, 60, 200, 100});
  const xcb_atom_t protocols = client.Atom("WM_PROTOCOLS");
  const xcb_atom_t deleteWindow = client.Atom("WM_DELETE_WINDOW");
  client.Check(xcb_change_property_checked(client, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1,
                                           &deleteWindow));
  client.MapAndWait(window);
  const xcb_window_t frame = ParentOf(client, window);
  const Window screen = Desktop::WaitForWindow({.className = "ZTClientClass"});
  // The client's window can be mapped before the manager maps the frame around it.
  WaitFor(
      [&] {
        const auto attributes = client.Reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(client, frame));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
      },
      "the frame on the screen");

  Desktop::Drag(screen.ToScreen({50 + 60, 60 + 8}), screen.ToScreen({50 + 160, 60 + 58}));
  WaitFor(
      [&] {
        const auto place = client.Reply(xcb_get_geometry_reply, xcb_get_geometry(client, frame));
        return place->x == 150 && place->y == 110;
      },
      "the frame at its new place");

  const int closeBoxX = 150 + 200 + 2 * kFrameBorder - kFrameBorder - 6;
  Desktop::Click(screen.ToScreen({closeBoxX, 110 + 9}));
  const auto message = client.WaitForEvent<xcb_client_message_event_t>(XCB_CLIENT_MESSAGE);
  EXPECT_EQ(message.type, protocols);
  EXPECT_EQ(message.data.data32[0], deleteWindow);
}

TEST(LocalWindowManager, FollowsTheSwitchOnTheSettingsPage) {
  constexpr int kStartSwitch = 20201;
  const XServer server{{.numbers = {{Setting::ScreenWindowMode, 1}}}};
  const XClient client = server.Connect();
  const xcb_window_t window = client.CreateWindow(client.Root(), {30, 40, 100, 60});
  client.MapAndWait(window);
  const auto toggle = [&](bool on) {
    EXPECT_EQ(server.TheDesktop().Start("ZT.exe", "-fs").WaitForExit(), 1);
    const Window dialog = Desktop::WaitForDialog("Vantorel X Settings");
    dialog.Item(20101).Select("Window manager");
    dialog.Item(kStartSwitch).SetChecked(on);
    dialog.Item(kIdOk).Click();
    dialog.WaitUntilGone();
  };
  toggle(true);
  WaitFor([&] { return RootHas(client, "LUMWM_RUNNING"); }, "lumwm to start");
  const xcb_window_t other = client.CreateWindow(client.Root(), {60, 80, 100, 60});
  client.MapAndWait(other);
  WaitFor([&] { return ParentOf(client, other) != client.Root(); }, "a frame");
  toggle(false);
  WaitFor([&] { return ParentOf(client, other) == client.Root(); }, "lumwm to end");
}

// An option that the running window manager read at its start, changed while the page is open, brings it back with
// the new value when the page is left.
TEST(LocalWindowManager, StartsAgainAfterItsOptionsChanged) {
  constexpr unsigned kSettingApplied = 1145;
  constexpr int kResourceFileSetting = 2105;
  const XServer server{WithLocalManager()};
  const XClient client = server.Connect();
  WaitFor([&] { return RootHas(client, "LUMWM_RUNNING"); }, "lumwm to announce itself");
  const xcb_window_t window = client.CreateWindow(client.Root(), {30, 40, 100, 60});
  client.MapAndWait(window);
  WaitFor([&] { return ParentOf(client, window) != client.Root(); }, "a frame");

  EXPECT_EQ(server.TheDesktop().Start("ZT.exe", "-fs").WaitForExit(), 1);
  const Window dialog = Desktop::WaitForDialog("Vantorel X Settings");
  dialog.Item(20101).Select("Window manager");
  Desktop::WaitForWindow({.className = "ZTCommandClass", .hiddenToo = true})
      .Send(kSettingApplied, kResourceFileSetting);
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  WaitFor([&] { return ParentOf(client, window) == client.Root(); }, "lumwm to end");
  client.Check(xcb_delete_property_checked(client, client.Root(), client.Atom("LUMWM_RUNNING")));
  WaitFor([&] { return RootHas(client, "LUMWM_RUNNING"); }, "a new lumwm to announce itself");
}

}  // namespace
}  // namespace testing
