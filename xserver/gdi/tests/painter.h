// A server and a client, with the drawing steps and pixel comparisons that the tests of the GDI layer share.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "xserver/testing/x_server.h"

namespace testing {

using PixelRule = std::function<uint32_t(int x, int y)>;

inline constexpr uint32_t kAllPlanes = 0xFFFFFF;

// The protocol's definition of the sixteen functions.
inline uint32_t ApplyFunction(int function, uint32_t source, uint32_t destination, uint32_t planeMask) {
  // Each of the low four bits of the function covers one pairing of source and destination bits.
  // Function 6 takes bits 2 and 4, which gives source & ~destination | ~source & destination, an
  // exclusive or.
  const uint32_t result = (function & 1 ? source & destination : 0) | (function & 2 ? source & ~destination : 0) |
                          (function & 4 ? ~source & destination : 0) | (function & 8 ? ~source & ~destination : 0);
  return (result & planeMask) | (destination & ~planeMask);
}

// Pixels that look random, different for each seed.
inline PixelRule Noise(uint32_t seed, uint32_t planes = kAllPlanes) {
  // The lambda captures by value, so the rule can outlive the call that made it. The arithmetic is
  // unsigned and wraps, so negative coordinates give a defined result too.
  return [=](int x, int y) {
    uint32_t value = (x * 7919u + y * 104729u + seed) * 2654435761u;
    value = (value ^ value >> 15) * 2246822519u;
    return value >> 8 & planes;
  };
}

inline PixelRule Repeated(const PixelRule& pattern, int width, int height, int originX = 0, int originY = 0) {
  return [=](int x, int y) {
    // The second remainder brings negative offsets into range: with width 7 and origin 0, x = -1
    // gives -1, then 6, then 6.
    return pattern(((x - originX) % width + width) % width, ((y - originY) % height + height) % height);
  };
}

inline bool Inside(const xcb_rectangle_t& area, int x, int y) {
  return x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
}

// Coordinates count from the corner of the image, not from that of the drawable it was read from.
inline AssertionResult Matches(const Image& image, const PixelRule& expected) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) == expected(x, y)) continue;
      return AssertionFailure() << "at " << x << ',' << y << " is " << (Message() << std::hex << image.At(x, y))
                                << ", not " << (Message() << std::hex << expected(x, y));
    }
  }
  return AssertionSuccess();
}

struct Painter {
  explicit Painter(std::map<Setting, int> settings = {}) : server{{.numbers = std::move(settings)}} {}

  // A mapped top-level window on which nothing is pending.
  xcb_window_t Window(uint16_t width, uint16_t height, XValues attributes = {}) const {
    // Keys that the caller has set stay as they are, so a test can pass its own background pixel.
    attributes.insert({{XCB_CW_OVERRIDE_REDIRECT, 1}, {XCB_CW_BACK_PIXEL, 0}});
    const xcb_window_t window = client.CreateWindow(client.Root(), {37, 21, width, height}, attributes);
    client.MapAndWait(window);
    client.TakeEvents();
    return window;
  }

  // One plane of an image; the server takes the leftmost pixel from the top bit.
  static std::vector<uint8_t> Bits(int width, int height, const PixelRule& rule, int leftPad = 0, uint32_t plane = 1) {
    // Rows are padded to whole 32-bit units: 5 bits of pad and 37 pixels make 42 bits, hence 8
    // bytes.
    const int rowBytes = (leftPad + width + 31) / 32 * 4;
    std::vector<uint8_t> bits(rowBytes * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (rule(x, y) & plane) bits[y * rowBytes + (leftPad + x) / 8] |= 0x80 >> (leftPad + x) % 8;
      }
    }
    return bits;
  }

  void PutImage(xcb_drawable_t drawable, xcb_gcontext_t gc, xcb_rectangle_t area, int depth,
                const PixelRule& rule) const {
    // The image goes out as one request a row, so the size of a request grows with the width and
    // not with the height.
    for (int y = 0; y < area.height; ++y) {
      std::vector<uint8_t> row = Bits(area.width, 1, [&](int x, int) { return rule(x, y); });
      if (depth > 1) row.clear();
      for (int x = 0; depth > 1 && x < area.width; ++x) {
        // The low byte goes first, with one byte a pixel at depth 8 and four at the other depths
        // above 1.
        for (int shift = 0; shift < (depth == 8 ? 8 : 32); shift += 8) row.push_back(rule(x, y) >> shift);
      }
      row.resize((row.size() + 3) / 4 * 4);
      xcb_put_image(client, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, area.width, 1, area.x, area.y + y, 0, depth,
                    row.size(), row.data());
    }
  }

  void Paint(xcb_drawable_t drawable, uint16_t width, uint16_t height, int depth, const PixelRule& rule) const {
    const xcb_gcontext_t gc = client.CreateGC(drawable);
    PutImage(drawable, gc, {0, 0, width, height}, depth, rule);
    xcb_free_gc(client, gc);
  }

  xcb_pixmap_t Pixmap(uint16_t width, uint16_t height, const PixelRule& rule, int depth = 24) const {
    const xcb_pixmap_t pixmap = client.CreatePixmap(width, height, depth);
    Paint(pixmap, width, height, depth, rule);
    return pixmap;
  }

  xcb_pixmap_t Blank(uint16_t width, uint16_t height) const {
    const xcb_pixmap_t pixmap = client.CreatePixmap(width, height);
    // A new pixmap has undefined contents. The foreground of a fresh GC is 0, so this fill sets
    // the whole pixmap to 0.
    Fill(pixmap, client.CreateGC(pixmap), {0, 0, width, height});
    return pixmap;
  }

  void Fill(xcb_drawable_t drawable, xcb_gcontext_t gc, xcb_rectangle_t area) const {
    xcb_poly_fill_rectangle(client, drawable, gc, 1, &area);
  }

  AssertionResult Shows(xcb_drawable_t drawable, uint16_t width, uint16_t height, const PixelRule& expected) const {
    return Matches(client.Pixels(drawable, {0, 0, width, height}), expected);
  }

  template <class Event>
  std::vector<Event> Events(int type) const {
    std::vector<Event> events;
    for (const xcb_generic_event_t& event : client.TakeEvents()) {
      // An entry with response type 0 is an X error, and its second byte is the error code.
      // Collecting events thus fails the test if an error is among them; events of other types are
      // dropped.
      EXPECT_NE(event.response_type, 0) << "error " << int{event.pad0};
      if (event.response_type == type) events.push_back(reinterpret_cast<const Event&>(event));
    }
    return events;
  }

  XServer server;
  // Members are built in the order of declaration, so the server must stay above the client that
  // connects to it. It is also destroyed after the client.
  XClient client = server.Connect();
};

}  // namespace testing
