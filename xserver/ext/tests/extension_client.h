// A raw client of one extension. The tests that use it run in both byte orders, against one server.
#pragma once

#include <gtest/gtest.h>

#include "xserver/testing/x_server.h"

namespace testing {

class ExtensionClient : public RawClient {
 public:
  // The base class connects first, because numbers_ is filled by asking over that connection. Byte
  // 8 of the answer says whether the extension is there.
  ExtensionClient(const XServer& server, base::ByteOrder order, const std::string& name)
      : RawClient(server.ConnectRaw(order)), numbers_(QueryExtension(name)) {
    EXPECT_TRUE(numbers_.U8(8)) << name;
  }

  // Bytes 9, 10 and 11 of the answer hold the major opcode, the first event and the first error,
  // which the server assigns when it starts. Tests therefore name events and errors by their
  // offset.
  int Event(int number) const { return numbers_.U8(10) + number; }
  int Error(int number) const { return numbers_.U8(11) + number; }

  void SendMinor(uint8_t minor, const base::ByteWriter& body) { Send(numbers_.U8(9), minor, body); }
  XPacket AskMinor(uint8_t minor, const base::ByteWriter& body) { return Ask(numbers_.U8(9), minor, body); }
  XPacket CheckMinor(uint8_t minor, const base::ByteWriter& body) { return Check(numbers_.U8(9), minor, body); }

  // A child of `parent` that is not mapped.
  uint32_t CreateWindow(uint32_t parent, uint16_t width, uint16_t height, uint16_t border, uint32_t eventMask = 0) {
    const uint32_t id = NewId();
    // The first 0 is the position, x and y in one word. Class and visual are 0 and so copied from
    // the parent, and the single value is the event mask.
    Send(XCB_CREATE_WINDOW, 0,
         Body()
             .U32(id)
             .U32(parent)
             .U32(0)
             .U16(width)
             .U16(height)
             .U16(border)
             .U16(0)
             .U32(0)
             .U32(XCB_CW_EVENT_MASK)
             .U32(eventMask));
    return id;
  }

 private:
  XPacket numbers_;
};

// The server is started once for a suite and serves both byte orders, so what one test changes in
// it stays for the next; each Connect opens a new connection.
class ExtensionTest : public TestWithParam<base::ByteOrder> {
 protected:
  static void SetUpTestSuite() { server_.emplace(XServerOptions{.numbers = {{Setting::ScreenWindowMode, 1}}}); }
  static void TearDownTestSuite() { server_.reset(); }

  static ExtensionClient Connect(const std::string& extension) { return {*server_, GetParam(), extension}; }

  static inline std::optional<XServer> server_;
};

inline const auto kBothByteOrders = Values(base::ByteOrder::Little, base::ByteOrder::Big);

}  // namespace testing
