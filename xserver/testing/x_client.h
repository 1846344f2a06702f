// A libxcb connection, with the steps that most tests need. It converts to xcb_connection_t*.
//
//   const xcb_window_t window = client.CreateWindow(client.Root(), {10, 10, 100, 100});
//   client.MapAndWait(window);
//   const auto geometry = client.Reply(xcb_get_geometry_reply, xcb_get_geometry(client, window));
//   EXPECT_EQ(client.ErrorOf(xcb_map_window_checked(client, 1234)), XCB_WINDOW);
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/image.h"
#include "testing/wait.h"

namespace testing {

struct XcbFree {
  void operator()(void* block) const { std::free(block); }
};

template <class T>
using XcbPtr = std::unique_ptr<T, XcbFree>;

// The values of a value list by their mask bits, such as {{XCB_GC_FOREGROUND, 0xFF}}.
using XValues = std::map<uint32_t, uint32_t>;

class XClient {
 public:
  // Throws when the server refuses.
  explicit XClient(const std::string& display, const std::string& cookie = {});

  operator xcb_connection_t*() const { return connection_.get(); }
  const xcb_screen_t& Screen() const { return *xcb_setup_roots_iterator(xcb_get_setup(*this)).data; }
  xcb_window_t Root() const { return Screen().root; }
  uint32_t NewId() const { return xcb_generate_id(*this); }
  void Close() { connection_.reset(); }

  // Returns when the server has handled every request; false when it closed the connection.
  bool Sync() const;

  // Throws for an error.
  template <class T, class Cookie>
  XcbPtr<T> Reply(T* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie) const {
    xcb_generic_error_t* error = nullptr;
    XcbPtr<T> reply{read(*this, cookie, &error)};
    if (!reply) ThrowFor(XcbPtr<xcb_generic_error_t>{error}.get());
    return reply;
  }

  // The error code of a checked request or of one with a reply; 0 for none.
  int ErrorOf(xcb_void_cookie_t cookie) const;
  template <class Cookie>
  int ErrorOf(Cookie cookie) const {
    return ErrorOfReply(cookie.sequence);
  }
  // Throws for an error.
  void Check(xcb_void_cookie_t cookie) const;

  // Waits for an event of the type, dropping those before it. Throws for an error, and when patience ends.
  template <class Event = xcb_generic_event_t>
  Event WaitForEvent(int type, Duration patience = kPatience) const {
    Event event{};
    const xcb_generic_event_t any = NextEvent(type, patience);
    std::memcpy(&event, &any, std::min(sizeof event, sizeof any));
    return event;
  }
  // Every event, and unchecked error, that the requests so far have caused.
  std::vector<xcb_generic_event_t> TakeEvents() const;

  xcb_atom_t Atom(const std::string& name) const;
  xcb_window_t CreateWindow(xcb_window_t parent, xcb_rectangle_t place, const XValues& attributes = {},
                            uint16_t borderWidth = 0) const;
  void ChangeAttributes(xcb_window_t window, const XValues& attributes) const;
  void SetTitle(xcb_window_t window, const std::string& title) const;
  void MapAndWait(xcb_window_t window) const;
  // Of the root's depth when `depth` is 0.
  xcb_pixmap_t CreatePixmap(uint16_t width, uint16_t height, uint8_t depth = 0) const;
  xcb_gcontext_t CreateGC(xcb_drawable_t drawable, const XValues& values = {}) const;
  void ChangeGC(xcb_gcontext_t gc, const XValues& values) const;
  xcb_font_t OpenFont(const std::string& name) const;
  std::string Property(xcb_window_t window, xcb_atom_t property) const;
  // The X pixel values, by GetImage.
  Image Pixels(xcb_drawable_t drawable, xcb_rectangle_t area) const;

 private:
  struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
  };

  [[noreturn]] static void ThrowFor(const xcb_generic_error_t* error);
  int ErrorOfReply(unsigned sequence) const;
  xcb_generic_event_t NextEvent(int type, Duration patience) const;

  std::unique_ptr<xcb_connection_t, Disconnect> connection_;
};

}  // namespace testing
