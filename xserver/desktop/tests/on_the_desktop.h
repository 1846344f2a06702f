// A server with one client, whose top-level windows are seen both from X and from Windows.
#pragma once

#include <gtest/gtest.h>

#include "xserver/testing/x_server.h"

namespace testing {

inline constexpr uint32_t kInputEvents =
    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
inline constexpr uint32_t kWindowEvents =
    XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_FOCUS_CHANGE;
// A pixel value that is the same colour in X and in a screenshot.
inline constexpr Rgb kGreen = 0x00C000;

struct TopLevel {
  xcb_window_t id;
  Window native;

  Point Centre() const { return native.ClientArea().Centre(); }
};

struct OnTheDesktop {
  explicit OnTheDesktop(const XServerOptions& options = {}) : server(options) {}

  void SetWords(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::vector<uint32_t>& words) const {
    client.Check(xcb_change_property_checked(client, XCB_PROP_MODE_REPLACE, window, property, type, 32, words.size(),
                                             words.data()));
  }

  std::vector<uint32_t> Words(xcb_window_t window, xcb_atom_t property) const {
    const std::string bytes = client.Property(window, property);
    std::vector<uint32_t> words(bytes.size() / 4);
    bytes.copy(reinterpret_cast<char*>(words.data()), 4 * words.size());
    return words;
  }

  // Green and still unmapped, at a place that the user has chosen.
  xcb_window_t Prepare(const std::string& title, xcb_rectangle_t place = {100, 100, 200, 150},
                       uint32_t events = kWindowEvents) const {
    const xcb_window_t window =
        client.CreateWindow(client.Root(), place, {{XCB_CW_BACK_PIXEL, kGreen}, {XCB_CW_EVENT_MASK, events}});
    client.SetTitle(window, title);
    std::vector<uint32_t> sizeHints(18);
    sizeHints[0] = 1;
    SetWords(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, sizeHints);
    return window;
  }

  TopLevel Show(xcb_window_t window) const {
    client.MapAndWait(window);
    return {window, XServer::TopLevel(client.Property(window, XCB_ATOM_WM_NAME))};
  }

  // Shown, with the keyboard and the pointer, and with no event waiting.
  TopLevel ShowForInput(uint32_t events = kInputEvents) const {
    const TopLevel window = Show(Prepare("Input", {100, 100, 200, 150}, events));
    window.native.Activate();
    PointAt(window.Centre());
    client.TakeEvents();
    return window;
  }

  void PointAt(Point onScreen) const {
    Desktop::MoveMouse(onScreen);
    WaitFor(
        [&] {
          const auto pointer = client.Reply(xcb_query_pointer_reply, xcb_query_pointer(client, client.Root()));
          return pointer->root_x == onScreen.x && pointer->root_y == onScreen.y;
        },
        "the X pointer to follow");
  }

  // In root coordinates.
  Rect Place(xcb_window_t window) const {
    const auto size = client.Reply(xcb_get_geometry_reply, xcb_get_geometry(client, window));
    const auto corner =
        client.Reply(xcb_translate_coordinates_reply, xcb_translate_coordinates(client, window, client.Root(), 0, 0));
    return {corner->dst_x, corner->dst_y, size->width, size->height};
  }

  xcb_window_t Focus() const { return client.Reply(xcb_get_input_focus_reply, xcb_get_input_focus(client))->focus; }

  // Another program's window, which has the keyboard.
  Window ShowOtherProgram() const {
    server.TheDesktop().Start("notepad.exe");
    const Window other = Desktop::WaitForWindow({.className = "Notepad"});
    other.Move({600, 400, 300, 200});
    other.Activate();
    return other;
  }

  XServer server;
  XClient client = server.Connect();
};

inline void PrintTo(const Rect& rect, std::ostream* out) {
  *out << rect.width << 'x' << rect.height << '+' << rect.x << '+' << rect.y;
}

inline bool AllOf(const Image& image, Rgb colour) {
  return !image.pixels.empty() && image.Count(colour) == image.pixels.size();
}

}  // namespace testing
