// The printed report of an event trace, for support: an optional header page with a request form and the session's
// changed settings, the trace's own records, and its events, one line for each run of events of one kind.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminal/script/eventtrace/format/trace_format.h"

namespace terminal::trace {

struct ReportOptions {
  bool headerPage = false;
  bool eventDetail = true;  // the events one by one; without it the trace's records alone
  bool timeStamps = true;
  bool formFeedAtEnd = true;
  int lineWidth = 80;
  std::string product;
  // Of the running session, "name = value" for each setting that differs from its default.
  std::vector<std::string> changedSettings;
};

// The name of a setting by its id, and its value as the trace's record holds it.
struct SettingText {
  std::string name;
  std::string value;
};
using SettingOfRecord = std::optional<SettingText> (*)(int id, std::string_view data);
using SettingName = std::string (*)(int id);

struct TraceReport {
  std::string text;
  bool otherFormat = false;  // the report stopped at a format record of another kind of trace
};

TraceReport FormatTraceReport(const TraceFile& file, const ReportOptions& options, CommandName commandName,
                              SettingName settingName, SettingOfRecord settingOfRecord);

}  // namespace terminal::trace
