// Any bytes as a trace file, converted at the highest detail level in both data modes.
#include "xserver/trace/report/trace_converter.h"
#include "xserver/trace/report/trace_filter.h"

using namespace xserver::trace;

namespace {

class NoOutput final : public ReportOutput {
 public:
  bool Write(std::string_view) override { return true; }
};

std::string Format(xserver::Message, const std::vector<std::string>& arguments) {
  return arguments.empty() ? "" : arguments[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TraceFilter filter;
  for (const TraceFilterKind kind :
       {TraceFilterKind::Requests, TraceFilterKind::Events, TraceFilterKind::Replies, TraceFilterKind::Errors})
    filter.SetLevel(kind, 4);
  NoOutput out;
  TracePrinter printer{out, filter};
  printer.ResetForConversion();
  BytesInput input{std::span(data, size)};
  ReadTraceRecords(printer, input, {&Format, [](uint32_t) { return std::optional<std::string>("name"); }});
  // The same bodies behind a valid header of each mode, so that the records are reached.
  for (const uint8_t mode : {1, 2}) {
    std::vector<uint8_t> file = {0, 7, mode, 5, 0, 0, 0, 0};
    file.insert(file.end(), data, data + size);
    printer.ResetForConversion();
    BytesInput framed{file};
    ReadTraceRecords(printer, framed, {&Format, nullptr});
  }
  return 0;
}
