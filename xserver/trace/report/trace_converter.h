// The record loop of a conversion: it reads a trace file of format version 0 to 5 record by record and prints what
// the filter lets through. Memory stays that of the largest record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "xserver/core/report/message.h"
#include "xserver/trace/report/print_state.h"
#include "xserver/trace/report/trace_records.h"

namespace xserver::trace {

// The texts of the language library, the names of the settings store and the atoms of the running server.
struct ConversionTexts {
  // The message text used as a format with the arguments; empty when there is none.
  std::function<std::string(Message message, const std::vector<std::string>& arguments)> format;
  std::function<std::optional<std::string>(uint32_t settingId)> settingName;
  // The running server's name of an atom that the file does not name; empty when it has none.
  std::function<std::string(uint32_t atom)> serverAtomName;
};

// The two heading lines.
void PrintTraceReportHeading(TracePrinter& printer, const std::string& traceFile, const std::string& filterName);
// Reads to the end, to bad data, to a write failure or to a cancel, and gives which.
ConversionState ReadTraceRecords(TracePrinter& printer, TraceInput& input, const ConversionTexts& texts);

}  // namespace xserver::trace
