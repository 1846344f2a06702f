// Any bytes as a filter file: loading keeps the filter whole, and saving gives one of the two sizes.
#include <cstdlib>

#include "xserver/trace/report/trace_filter.h"

using namespace xserver::trace;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TraceFilter filter;
  filter.Load(base::ByteSpan(data, size));
  for (int code = 0; code < 256; ++code) filter.RecordLevel(code % 7, code, TraceFilterKind(code % 5), code);
  const base::ByteVector saved = filter.Save();
  if (saved.size() != kFilterFileSize && saved.size() != kFilterFileWithRanges) std::abort();
  return 0;
}
