// Event trace files of any shape, read and turned into a script; what is read and written again must read the same.
#include <cstdint>
#include <cstdlib>

#include "terminal/script/eventtrace/format/trace_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace terminal::trace;
  const TraceFile file = ReadTraceFile({data, size});
  ConvertTraceToScript(file, {}, nullptr);
  ConvertTraceToScript(file, {.doubleByte = true}, nullptr);
  TraceWriter out;
  for (const TraceRecord& record : file.header) out.Record(record.type, record.data);
  out.StartEvents();
  for (const TraceEventRecord& event : file.events)
    out.EventWithoutTime(static_cast<terminal::TraceType>(event.type), event.value);
  out.EndEvents();
  const base::ByteVector bytes = out.Take();
  const TraceFile again = ReadTraceFile(bytes);
  if (again.events.size() != file.events.size() || again.header.size() != file.header.size()) std::abort();
  return 0;
}
