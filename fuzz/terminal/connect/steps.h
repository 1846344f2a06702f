// Random bytes would hardly ever pass a checksum, so a fuzzer's input is read as steps: a silence, bytes as they are,
// or the contents of a packet, which the fuzzer frames correctly.
#pragma once

#include <algorithm>

#include "base/byte_reader.h"
#include "terminal/companions/xfrk6x/protocol/tests/memory_files.h"

namespace terminal::xfer {

// `frame(selector, contents)` gives a packet's bytes; `feed` takes bytes, and no bytes for a silence.
template <class Frame, class Feed>
void RunSteps(base::ByteReader& in, Frame frame, Feed feed) {
  while (!in.AtEnd()) {
    const uint8_t selector = in.U8();
    const size_t length = in.U8();
    const std::string_view contents = in.Text(std::min(length, in.Remaining()));
    feed(selector == 0 ? std::string{contents} : frame(selector, contents));
  }
}

template <class Frame>
void FuzzMachine(Machine&& machine, base::ByteReader in, Frame frame) {
  machine.Start();
  RunSteps(in, frame, [&](std::string_view bytes) {
    if (machine.Result()) return;
    bytes.empty() ? machine.Expire() : machine.Receive(bytes);
    if (machine.Streaming()) machine.Stream();
    machine.Outgoing().clear();
  });
}

inline MemorySource SampleFiles() { return MemorySource{{{"a", std::string(3000, 'a')}, {"b", ""}}}; }

}  // namespace terminal::xfer
