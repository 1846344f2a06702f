// A line and a local file in memory, for tests and fuzzers.
#pragma once

#include "terminal/companions/peer_protocol/engine.h"

namespace terminal::peer {

struct MemoryEnvironment : Environment {
  void Send(std::string_view bytes) override { sent += bytes; }
  std::optional<size_t> Read(std::span<char> buffer) override {
    const size_t count = file.copy(buffer.data(), buffer.size(), position);
    position += count;
    return count;
  }
  uint64_t BytesRead() override { return position; }
  bool Write(std::string_view bytes) override {
    file += bytes;
    return file.size() <= capacity;
  }

  std::string sent;
  std::string file;
  size_t position = 0;
  size_t capacity = std::string::npos;
};

}  // namespace terminal::peer
