// Trace files made byte by byte for the tests, and their conversion.
#pragma once

#include <gtest/gtest.h>

#include "base/byte_writer.h"
#include "xserver/trace/report/trace_converter.h"
#include "xserver/trace/report/trace_filter.h"

namespace xserver::trace {

// The message number stands in for the wording, so a test can look for "[7] a b" without depending
// on the texts of a language.
inline std::string Format(Message message, const std::vector<std::string>& arguments) {
  std::string text = "[" + std::to_string(static_cast<int>(message)) + "]";
  for (const std::string& argument : arguments) text += " " + argument;
  return text;
}

struct Converted {
  std::string report;
  ConversionState state;
};

// Runs one whole conversion in memory. The printer is reset before the first record is read, and
// the report comes back together with the state that ended the loop. Setting 1058 has a name here;
// a record for a different setting prints no line.
inline Converted Convert(base::ByteSpan file, const TraceFilter& filter = TraceFilter{},
                         std::function<std::string(uint32_t atom)> serverAtomName = {}) {
  StringOutput out;
  TracePrinter printer{out, filter};
  printer.ResetForConversion();
  BytesInput input{file};
  const ConversionTexts texts{&Format,
                              [](uint32_t id) -> std::optional<std::string> {
                                if (id == 1058) return std::string("DisplayNumber");
                                return std::nullopt;
                              },
                              std::move(serverAtomName)};
  const ConversionState state = ReadTraceRecords(printer, input, texts);
  return {out.Text(), state};
}

inline bool Has(const std::string& report, std::string_view line) { return report.find(line) != std::string::npos; }

// A file of version 5 and the given mode, to which records are added.
class TraceBytes {
 public:
  // The file header record has connection 0, type 7 and no tick count, then six bytes of body:
  // mode, version 5 and a start time of 0.
  explicit TraceBytes(uint8_t mode = 2) { out_.U8(0).U8(7).U8(mode).U8(5).U32(0); }
  TraceBytes& Record(uint8_t connection, TraceRecordType type, uint32_t time, const base::ByteWriter& body) {
    out_.U8(connection).U8(static_cast<uint8_t>(type)).U32(time).Bytes(body.View());
    return *this;
  }
  // The length field counts units of 4 bytes, so a 12-byte request stores 3. The size must be a
  // multiple of 4: the division drops a remainder, and the reader would take the leftover bytes
  // for the next record header.
  TraceBytes& Request(uint8_t connection, uint16_t sequence, const base::ByteWriter& request, uint32_t time = 1000) {
    base::ByteWriter body;
    body.U16(sequence).U16(static_cast<uint16_t>(request.Size() / 4)).Bytes(request.View());
    return Record(connection, TraceRecordType::Request, time, body);
  }
  // The prefix is 8 bytes here, against 4 for a core request, because the swap flag follows the
  // length.
  TraceBytes& GlxRequest(uint8_t connection, uint16_t sequence, const base::ByteWriter& request, bool swapped = false) {
    base::ByteWriter body;
    body.U16(sequence).U16(static_cast<uint16_t>(request.Size() / 4)).U32(swapped ? 1 : 0).Bytes(request.View());
    return Record(connection, TraceRecordType::GlxRequest, 1000, body);
  }
  // The body must have the 32 bytes of an X message. If its first byte is 1, the reader takes it
  // for a reply and looks for the extra data as well.
  TraceBytes& Message(uint8_t connection, const base::ByteWriter& message, uint32_t time = 1001) {
    return Record(connection, TraceRecordType::EventOrError, time, message);
  }
  base::ByteSpan View() const { return out_.View(); }

 private:
  base::ByteWriter out_;
};

}  // namespace xserver::trace
