// The printed report of an event trace, for support: an optional header page with a request form and the session's
// changed settings, the trace's own records, and its events, one line for each run of events of one kind.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/script/eventtrace/format/trace_format.h"

namespace terminal::trace {

// The report's texts are entries of the command language's text table, by their numbers.
inline constexpr int kReportTextCount = 105;
using ReportText = std::string (*)(int number);
// The texts as the table holds them, by number; what the program's table is made from.
std::span<const std::string_view> ReportTextRows();

struct ReportOptions {
  bool headerPage = false;
  bool eventDetail = true;  // the events one by one; without it the trace's records alone
  bool timeStamps = true;
  bool formFeedAtEnd = true;
  int lineWidth = 80;
  std::string product;
  // Of the running session, "name = value" for each setting that differs from its default.
  std::vector<std::string> changedSettings;
  // Where the texts come from; none takes ReportTextRows.
  ReportText text = nullptr;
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
