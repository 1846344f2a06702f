// The recorder: while a trace runs it writes the traffic of the traced clients into the trace file, through a layer
// of the request vector and the core's trace hooks. It runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/enums.h"
#include "xserver/trace/report/trace_format.h"

namespace xserver {
struct ClientRec;
}

namespace xserver::trace {

enum class TraceStartFlag : uint32_t {
  WriteThrough = 1,
  FullData = 2,
  AllClients = 4,
  NextClient = 8,
  KeepSelection = 16,
};
using TraceStartFlags = base::Flags<TraceStartFlag>;

// Where the records go: each record is two writes, its header and then its body, made as the record is written.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual bool Write(std::span<const uint8_t> bytes) = 0;
  virtual bool Close() = 0;
};

struct DisplayFact {
  uint16_t id;
  std::string text;
};

// What the program tells the recorder at the start of a trace.
struct TraceStartInfo {
  std::vector<DisplayFact> facts;  // in the order of the file
  std::function<int32_t(int id)> numericDefault;
  std::function<std::string(int id)> stringDefault;
};

// Puts the recorder into the core's hooks. Once per process.
void InstallTraceRecorder();

// Only when no trace runs. False when nothing changed.
bool StartProtocolTrace(std::unique_ptr<TraceSink> sink, TraceStartFlags flags, const TraceStartInfo& info);
// True in every case; does nothing when no trace runs.
bool StopProtocolTrace();
void EndProtocolTrace();
TraceDataMode TraceMode();

void SelectTracedClients(TraceStartFlags flags);
void InitClientTrace(ClientRec& client);
// Marks the client that owns the deepest window at the point of the root, or the picked window when that is the root.
bool TraceClientOfWindowAt(int x, int y, uint32_t pickedWindow);

// Told when a write fails and the trace ends.
inline std::function<void()> traceWriteFailed;

}  // namespace xserver::trace
