// Bytes of trace converted a second for a file four times as long as another, which is linear when the ratio is 1.
#include <algorithm>
#include <vector>

#include "base/byte_writer.h"
#include "bench/ratio.h"
#include "xserver/trace/report/trace_converter.h"
#include "xserver/trace/report/trace_filter.h"

namespace {

using namespace xserver::trace;

class CountingOutput final : public ReportOutput {
 public:
  bool Write(std::string_view text) override {
    written += text.size();
    return true;
  }
  size_t written = 0;
};

// A full trace of requests, replies and events, `rounds` times over.
std::vector<uint8_t> MakeTrace(int rounds) {
  base::ByteWriter file;
  file.U8(0).U8(7).U8(2).U8(5).U32(0);
  for (int round = 0; round < rounds; ++round) {
    file.U8(1).U8(2).U32(round).U16(static_cast<uint16_t>(round)).U16(5);
    file.U8(70).U8(0).U16(5).U32(0x400001).U32(0x400002).U16(1).U16(2).U16(3).U16(4);
    file.U8(1).U8(2).U32(round).U16(static_cast<uint16_t>(round)).U16(2);
    file.U8(15).U8(0).U16(2).U32(0x25);
    file.U8(1).U8(1).U32(round).U8(1).U8(0).U16(1).U32(2).U32(0x25).U32(0).U16(2).Zeros(14).U32(7).U32(8);
    file.U8(1).U8(4).U32(round).U8(12).U8(0).U16(1).U32(0x400001).Zeros(24);
  }
  return file.Take();
}

double ConversionRate(const std::vector<uint8_t>& file) {
  const TraceFilter filter;
  return bench::Rate(static_cast<double>(file.size()), [&] {
    CountingOutput out;
    TracePrinter printer{out, filter};
    printer.ResetForConversion();
    BytesInput input{file};
    ReadTraceRecords(printer, input,
                     {[](xserver::Message, const std::vector<std::string>&) { return std::string(); }, nullptr});
  });
}

}  // namespace

int main() {
  const std::vector<uint8_t> small = MakeTrace(2000);
  const std::vector<uint8_t> large = MakeTrace(8000);
  bench::PrintRatio("x.traceconvert", ConversionRate(large), ConversionRate(small));
  return 0;
}
