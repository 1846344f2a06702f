// The event trace file: a run of header records, the events, each a type and a byte, and trailer records. Writing it,
// reading it back, and turning it into a BASIC script that replays the session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "terminal/common/script_hooks.h"

namespace terminal::trace {

enum class RecordType : uint8_t {
  EventsStart = 1,
  Empty = 2,
  SettingLow = 3,  // length 0: the end of a settings snapshot
  Version = 4,
  SettingHigh = 5,
  Format = 6,
  Product = 8,
  Configuration = 9,
  ConnectionType = 10,
  ConnectionItem = 11,
};

inline constexpr uint8_t kFormatVersion = 2;
inline constexpr uint8_t kEventsEnd = 0;
inline constexpr int kTimeStampBytes = 4;

// Puts events and records into bytes; the caller writes them to the file.
class TraceWriter {
 public:
  void Record(RecordType type, base::ByteSpan data);
  void Record(RecordType type, std::string_view text) { Record(type, base::AsBytes(text)); }
  // A setting that differs from its default: its id, then its text or its number in as few bytes as it takes.
  void Setting(int id, std::optional<std::string_view> text, int number);
  void StartEvents() { Record(RecordType::EventsStart, base::ByteSpan{}); }
  // `hundredths` counts from the first event; a byte of the time is written only when it has changed.
  void Event(TraceType type, uint8_t value, uint32_t hundredths);
  void EventWithoutTime(TraceType type, uint8_t value);
  void EndEvents();

  base::ByteVector Take() { return std::exchange(bytes_, {}); }

 private:
  base::ByteVector bytes_;
  std::optional<uint32_t> lastTime_;
};

struct TraceEventRecord {
  uint8_t type;
  uint8_t value;
};

struct TraceRecord {
  RecordType type;
  std::string data;
};

struct TraceFile {
  std::vector<TraceRecord> header;
  std::vector<TraceEventRecord> events;
  std::vector<TraceRecord> trailer;
  bool complete = false;  // the events were ended, as a trace that was stopped properly is
};

// Reads what is there; a file cut short gives what came before the cut.
TraceFile ReadTraceFile(base::ByteSpan bytes);

struct ScriptOptions {
  bool doubleByte = false;
  std::string date;
  std::string time;
  std::string product;
};

// The command's name for a key event, or empty.
using CommandName = std::string (*)(int id);

std::string ConvertTraceToScript(const TraceFile& file, const ScriptOptions& options, CommandName name);

}  // namespace terminal::trace
