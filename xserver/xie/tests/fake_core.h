// Fixtures of the extension's tests.
#pragma once

#include <gtest/gtest.h>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "xserver/xie/tests/standalone_core.h"

namespace xserver::xie::testing {

// A client's request, written in its byte order; the length is filled in by Finish.
inline base::ByteWriter Request(const CoreClient& client, Minor minor) {
  base::ByteWriter out{client.swapped ? base::ByteOrder::Big : base::ByteOrder::Little};
  out.U8(kMajor).U8(static_cast<uint8_t>(minor)).U16(0);
  return out;
}

// Runs the request as the server would: swapped first for a client of the other byte order.
inline XStatus Send(CoreClient& client, base::ByteWriter request) {
  request.Align(4);
  request.PatchU16(2, static_cast<uint16_t>(request.Size() / 4));
  client.request = request.Take();
  ++client.sequence;
  client.output.clear();
  if (client.swapped) {
    const XStatus swapped = XieSwapRequest(client);
    if (swapped != XStatus::Success) return swapped;
  }
  return ProcXieDispatch(client);
}

// The output of the last request, read in the client's byte order.
inline base::ByteReader Output(const CoreClient& client) {
  return base::ByteReader{client.output, client.swapped ? base::ByteOrder::Big : base::ByteOrder::Little};
}

class XieTest : public ::testing::TestWithParam<bool> {
 protected:
  // Taken before the fixtures of derived tests are made.
  XieTest() : allocsBefore_(xieAllocCount) {}

  void SetUp() override {
    XieStart(core_, kEventBase, kErrorBase);
    a_.swapped = b_.swapped = GetParam();
    b_.index = 2;
  }
  void TearDown() override {
    core_.CloseClient(a_);
    core_.CloseClient(b_);
    EXPECT_EQ(xieAllocCount, allocsBefore_) << "records outlive their clients";
  }

  uint32_t IdOf(const CoreClient& client, uint32_t n) const {
    return (static_cast<uint32_t>(client.index) << kClientShift) | n;
  }

  FakeCore core_;
  CoreClient a_, b_;

 private:
  int32_t allocsBefore_;
};

}  // namespace xserver::xie::testing
