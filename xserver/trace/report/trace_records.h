// The framing of a trace file: it cuts the byte stream into records, and keeps the little state that framing needs
// (the format version, the data mode and the opcodes of the last request and the last GLX request record). The
// converter and the replay
// program both read through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "xserver/trace/report/trace_format.h"

namespace xserver::trace {

class TraceInput {
 public:
  virtual ~TraceInput() = default;
  // False when fewer bytes are left; then nothing is taken.
  virtual bool Read(uint8_t* buffer, size_t count) = 0;
  virtual uint64_t Remaining() const = 0;
  // After each part of a record: where a program shows progress and lets Cancel act.
  virtual void PartRead() {}
};

// A trace file that is in memory already.
class BytesInput final : public TraceInput {
 public:
  explicit BytesInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Read(uint8_t* buffer, size_t count) override {
    if (count > Remaining()) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer);
    position_ += count;
    return true;
  }
  uint64_t Remaining() const override { return bytes_.size() - position_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

struct TraceRecord {
  uint8_t connection = 0;
  uint8_t type = 0;
  uint32_t time = 0;
  // The body; a connection set-up reply holds its prefix and the data of its second record.
  std::span<const uint8_t> body;
};

enum class RecordStatus : uint8_t { Record, EndOfInput, Cut, UndefinedType, Unsupported };

class TraceRecordStream {
 public:
  explicit TraceRecordStream(TraceInput& input) : input_(input) {}

  RecordStatus Next(TraceRecord& record);

  uint8_t Version() const { return version_; }

 private:
  bool Fetch(uint64_t count);
  bool Append(uint64_t count);
  bool Grow(uint64_t needed);
  bool ReadHeader(TraceRecord& record);
  bool ReadBody(TraceRecord& record);

  TraceInput& input_;
  // The body of the record being read; it is reused, and only grows.
  std::vector<uint8_t> body_;
  size_t size_ = 0;
  uint8_t version_ = 0;
  bool headerSeen_ = false;
  TraceDataMode dataMode_ = TraceDataMode::Full;
  // A reply record is framed by the last request record, a GLX reply record by the minor opcode of the last GLX
  // request record.
  uint8_t lastRequestOpcode_ = 0;
  uint8_t lastGlxOpcode_ = 0;
  uint8_t lastConnection_ = 0;
};

}  // namespace xserver::trace
