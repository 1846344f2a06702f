#include "xserver/testing/x_client.h"

#include <xcb/xcbext.h>

#include <stdexcept>

#include "base/text.h"

namespace testing {
namespace {

constexpr uint8_t kEventTypeBits = 0x7F;

struct ValueList {
  explicit ValueList(const XValues& values) {
    for (const auto& [bit, value] : values) {
      mask |= bit;
      list.push_back(value);
    }
  }

  uint32_t mask = 0;
  std::vector<uint32_t> list;
};

uint32_t PixelAt(const uint8_t* row, int x, int bitsPerPixel, const xcb_setup_t& setup) {
  if (bitsPerPixel == 1)
    return row[x / 8] >> (setup.bitmap_format_bit_order == XCB_IMAGE_ORDER_MSB_FIRST ? 7 - x % 8 : x % 8) & 1;
  const int size = bitsPerPixel / 8;
  uint32_t pixel = 0;
  for (int i = 0; i < size; ++i)
    pixel = pixel << 8 | row[x * size + (setup.image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST ? i : size - 1 - i)];
  return pixel;
}

}  // namespace

XClient::XClient(const std::string& display, const std::string& cookie) {
  std::string name = cookie.empty() ? "" : "MIT-MAGIC-COOKIE-1";
  std::string data = cookie;
  xcb_auth_info_t authorization{static_cast<int>(name.size()), name.data(), static_cast<int>(data.size()), data.data()};
  connection_.reset(xcb_connect_to_display_with_auth_info(display.c_str(), &authorization, nullptr));
  if (xcb_connection_has_error(*this)) throw std::runtime_error{"cannot connect to the X server at " + display};
}

bool XClient::Sync() const {
  return XcbPtr<xcb_get_input_focus_reply_t>{xcb_get_input_focus_reply(*this, xcb_get_input_focus(*this), nullptr)} !=
         nullptr;
}

void XClient::ThrowFor(const xcb_generic_error_t* error) {
  if (!error) throw std::runtime_error{"the X server closed the connection"};
  throw std::runtime_error{base::Format("X error %d for request %d.%d, value 0x%x", error->error_code,
                                        error->major_code, error->minor_code, error->resource_id)};
}

int XClient::ErrorOf(xcb_void_cookie_t cookie) const {
  const XcbPtr<xcb_generic_error_t> error{xcb_request_check(*this, cookie)};
  if (xcb_connection_has_error(*this)) ThrowFor(nullptr);
  return error ? error->error_code : 0;
}

int XClient::ErrorOfReply(unsigned sequence) const {
  xcb_generic_error_t* failure = nullptr;
  const XcbPtr<void> reply{xcb_wait_for_reply(*this, sequence, &failure)};
  const XcbPtr<xcb_generic_error_t> error{failure};
  if (!reply && !error) ThrowFor(nullptr);
  return error ? error->error_code : 0;
}

void XClient::Check(xcb_void_cookie_t cookie) const {
  const XcbPtr<xcb_generic_error_t> error{xcb_request_check(*this, cookie)};
  if (error || xcb_connection_has_error(*this)) ThrowFor(error.get());
}

xcb_generic_event_t XClient::NextEvent(int type, Duration patience) const {
  xcb_flush(*this);
  XcbPtr<xcb_generic_event_t> event;
  const auto arrived = [&] {
    for (event.reset(xcb_poll_for_event(*this)); event; event.reset(xcb_poll_for_event(*this))) {
      if ((event->response_type & kEventTypeBits) == type) return true;
      if (event->response_type == 0) ThrowFor(reinterpret_cast<const xcb_generic_error_t*>(event.get()));
    }
    if (xcb_connection_has_error(*this)) ThrowFor(nullptr);
    return false;
  };
  if (!Eventually(arrived, patience)) throw std::runtime_error{"no X event of type " + std::to_string(type) + " came"};
  return *event;
}

std::vector<xcb_generic_event_t> XClient::TakeEvents() const {
  Sync();
  std::vector<xcb_generic_event_t> events;
  while (const XcbPtr<xcb_generic_event_t> event{xcb_poll_for_queued_event(*this)}) events.push_back(*event);
  return events;
}

xcb_atom_t XClient::Atom(const std::string& name) const {
  return Reply(xcb_intern_atom_reply, xcb_intern_atom(*this, false, name.size(), name.data()))->atom;
}

xcb_window_t XClient::CreateWindow(xcb_window_t parent, xcb_rectangle_t place, const XValues& attributes,
                                   uint16_t borderWidth) const {
  const xcb_window_t window = NewId();
  const ValueList values{attributes};
  Check(xcb_create_window_checked(*this, XCB_COPY_FROM_PARENT, window, parent, place.x, place.y, place.width,
                                  place.height, borderWidth, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                  values.mask, values.list.data()));
  return window;
}

void XClient::ChangeAttributes(xcb_window_t window, const XValues& attributes) const {
  const ValueList values{attributes};
  Check(xcb_change_window_attributes_checked(*this, window, values.mask, values.list.data()));
}

void XClient::SetTitle(xcb_window_t window, const std::string& title) const {
  Check(xcb_change_property_checked(*this, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                    title.size(), title.data()));
}

void XClient::MapAndWait(xcb_window_t window) const {
  Check(xcb_map_window_checked(*this, window));
  const auto mapped = [&] {
    return Reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(*this, window))->map_state !=
           XCB_MAP_STATE_UNMAPPED;
  };
  if (!Eventually(mapped)) throw std::runtime_error{"the X window was not mapped"};
}

xcb_pixmap_t XClient::CreatePixmap(uint16_t width, uint16_t height, uint8_t depth) const {
  const xcb_pixmap_t pixmap = NewId();
  Check(xcb_create_pixmap_checked(*this, depth == 0 ? Screen().root_depth : depth, pixmap, Root(), width, height));
  return pixmap;
}

xcb_gcontext_t XClient::CreateGC(xcb_drawable_t drawable, const XValues& values) const {
  const xcb_gcontext_t gc = NewId();
  const ValueList list{values};
  Check(xcb_create_gc_checked(*this, gc, drawable, list.mask, list.list.data()));
  return gc;
}

void XClient::ChangeGC(xcb_gcontext_t gc, const XValues& values) const {
  const ValueList list{values};
  Check(xcb_change_gc_checked(*this, gc, list.mask, list.list.data()));
}

xcb_font_t XClient::OpenFont(const std::string& name) const {
  const xcb_font_t font = NewId();
  Check(xcb_open_font_checked(*this, font, name.size(), name.data()));
  return font;
}

std::string XClient::Property(xcb_window_t window, xcb_atom_t property) const {
  const auto reply =
      Reply(xcb_get_property_reply, xcb_get_property(*this, false, window, property, XCB_ATOM_ANY, 0, 1 << 24));
  return {static_cast<const char*>(xcb_get_property_value(reply.get())),
          static_cast<size_t>(xcb_get_property_value_length(reply.get()))};
}

Image XClient::Pixels(xcb_drawable_t drawable, xcb_rectangle_t area) const {
  const auto reply = Reply(xcb_get_image_reply, xcb_get_image(*this, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, area.x,
                                                              area.y, area.width, area.height, UINT32_MAX));
  const xcb_setup_t& setup = *xcb_get_setup(*this);
  const xcb_format_t* format = xcb_setup_pixmap_formats(&setup);
  while (format->depth != reply->depth) ++format;
  const int rowBytes = xcb_get_image_data_length(reply.get()) / area.height;
  Image image{area.width, area.height};
  for (int y = 0; y < area.height; ++y) {
    const uint8_t* row = xcb_get_image_data(reply.get()) + y * rowBytes;
    for (int x = 0; x < area.width; ++x) image.pixels.push_back(PixelAt(row, x, format->bits_per_pixel, setup));
  }
  return image;
}

}  // namespace testing
