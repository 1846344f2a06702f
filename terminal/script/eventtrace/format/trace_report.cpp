#include "terminal/script/eventtrace/format/trace_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "base/scope_guard.h"
#include "base/text.h"

namespace terminal::trace {
namespace {

// The report's texts, by their numbers in the command language's text table. The numbers that no text of the report
// has are empty.
constexpr auto kTextRows = [] {
  std::array<std::string_view, kReportTextCount> rows{};
  const std::pair<int, std::string_view> texts[] = {
      {16, "Event Trace Report"},
      {17, "Please send this report, with the trace file, to your support contact."},
      {18, "Describe what you did and what happened on the lines below."},
      {20, "Name:"},
      {21, "Company:"},
      {22, "Address:"},
      {25, "Telephone:"},
      {26, "Fax:"},
      {27, "Electronic mail:"},
      {28, "Host computer:"},
      {29, "Model:"},
      {30, "Operating system:"},
      {31, "Connection type:"},
      {32, "Problem:"},
      {41, " = "},
      {42, "Setting "},
      {43, "Settings that differ from the defaults:"},
      {44, "Version: "},
      {45, "Events:"},
      {46, "Keyboard"},
      {47, "Chars sent"},
      {48, "Chars recd"},
      {49, "Chars gen"},
      {50, "Kbd + sent"},
      {51, "Kbd+sent+echo"},
      {52, "Sent + echo"},
      {53, "Gen + sent"},
      {54, "Gen+sent+echo"},
      {55, "Debug check"},
      {56, "Printed"},
      {57, "Recd + printed"},
      {58, "YCL exec"},
      {59, "YCL If result"},
      {60, "User menu item"},
      {61, "Transfer"},
      {62, "Note"},
      {63, "Unknown event"},
      {66, "<End of line>"},
      {67, "<New line>"},
      {68, "<End of page>"},
      {69, "Error code "},
      {70, "Result code "},
      {73, "<ESC>"},
      {74, "<CR>"},
      {75, "<LF>"},
      {76, "<ENQ>"},
      {77, "<ACK>"},
      {78, "<NUL>"},
      {79, "<HT>"},
      {80, "<FS>"},
      {81, "<RS>"},
      {82, "<US>"},
      {83, "<^"},
      {84, "<LT>"},
      {85, "<GT>"},
      {86, "<DEL>"},
      {87, " key>"},
      {88, "Change-->"},
      {89, "TRUE "},
      {90, "FALSE "},
      {91, "<ENQ-ACK>"},
      {93, "<Open printer>"},
      {94, "<Start of document>"},
      {95, "<Start of page>"},
      {96, "<End of document>"},
      {97, "<Close printer>"},
      {98, "Connection"},
      {99, "----------"},
  };
  for (const auto& [number, text] : texts) rows[static_cast<size_t>(number)] = text;
  return rows;
}();

// Where the report being made takes its texts from; the rows when its caller names no source.
ReportText textSource = nullptr;

std::string Text(int number) {
  if (textSource) return textSource(number);
  return number >= 0 && number < kReportTextCount ? std::string{kTextRows[static_cast<size_t>(number)]} : std::string{};
}

// The printer's events, and the numbers of their names among the texts.
constexpr int kEndOfLinePrinted = 15;
constexpr int kNewLinePrinted = 16;
constexpr int kEndOfPagePrinted = 17;
constexpr int kPrinterOpened = 26;
constexpr int kDocumentStarted = 27;
constexpr int kPageStarted = 28;
constexpr int kDocumentEnded = 29;
constexpr int kPrinterClosed = 30;
constexpr int kEndOfLineText = 66;
constexpr int kPrinterOpenedText = 93;

struct EventLabel {
  std::initializer_list<int> types;
  int text;
};

// The label of each kind of event. Setting changes, error and result codes have no label of their own: they are
// shown as unknown events.
const EventLabel kLabels[] = {
    {{1, 2, 33}, 46},
    {{3}, 47},
    {{4}, 48},
    {{5}, 49},
    {{6}, 50},
    {{7}, 51},
    {{8}, 52},
    {{9}, 53},
    {{10}, 54},
    {{11, 12}, 55},
    {{14, 15, 16, 17, 26, 27, 28, 29, 30}, 56},
    {{18}, 57},
    {{22}, 58},
    {{25}, 59},
    {{32}, 60},
    {{40, 41, 42, 43}, 61},
    {{44}, 62},
};
constexpr int kUnknownLabelText = 63;
// Messages from this number on are traced as their distance from it.
constexpr int kFirstHighError = 500;
constexpr size_t kLabelWidth = 16;
constexpr size_t kTimeWidth = 9;

std::string LabelOf(int type) {
  for (const EventLabel& label : kLabels) {
    if (std::ranges::find(label.types, type) != label.types.end()) return Text(label.text);
  }
  return Text(kUnknownLabelText);
}

// Kinds that share a line: the halves of one value, and the key that follows its high byte.
int LineKind(int type) {
  switch (type) {
    case 2:
    case 33:
      return 1;
    case 12:
      return 11;
    case 21:
      return 20;
    case 24:
      return 23;
    case 31:
      return 19;
    default:
      return type;
  }
}

// The control characters with a name of their own, and the numbers of their names among the texts; the others show
// as "<^" and their letter.
constexpr std::pair<uint8_t, int> kControlNames[] = {{0x1B, 73}, {0x0D, 74}, {0x0A, 75}, {0x05, 76}, {0x06, 77},
                                                     {0x00, 78}, {0x09, 79}, {0x1C, 80}, {0x1E, 81}, {0x1F, 82}};
constexpr int kOtherControlText = 83;
constexpr int kLessThanText = 84;
constexpr int kGreaterThanText = 85;
constexpr int kDeleteText = 86;
constexpr int kKeyText = 87;
constexpr int kChangeText = 88;
constexpr int kTrueText = 89;
constexpr int kFalseText = 90;
constexpr int kEnqAckText = 91;
constexpr char kControlLetterBias = '@';

// A received ENQ that was answered at once shows as one name.
constexpr uint8_t kEnq = 5;
constexpr uint8_t kAck = 6;

// The events whose value is a character, sent, received, generated or printed, rather than a code.
bool IsCharacterEvent(int type) {
  constexpr int kCharacterEvents[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 14, 18};
  return std::ranges::find(kCharacterEvents, type) != std::end(kCharacterEvents);
}

bool IsTimeStamp(int type) {
  const int stamp = type - static_cast<int>(TraceType::TimeStamp);
  return stamp >= 0 && stamp < kTimeStampBytes;
}

// A time stamp event sets one byte of the time.
uint32_t StampedTime(uint32_t time, const TraceEventRecord& stamp) {
  const uint32_t shift = 8 * static_cast<uint32_t>(stamp.type - static_cast<int>(TraceType::TimeStamp));
  return (time & ~(0xFFu << shift)) | (uint32_t{stamp.value} << shift);
}

// The event after the one at `at`, past the time stamps between them; the end when there is none.
size_t NextEvent(const std::vector<TraceEventRecord>& events, size_t at) {
  size_t next = at + 1;
  while (next < events.size() && IsTimeStamp(events[next].type)) ++next;
  return next;
}

std::string CharacterText(uint8_t byte) {
  if (byte < 32) {
    const auto* named = std::ranges::find(kControlNames, byte, &std::pair<uint8_t, int>::first);
    if (named != std::end(kControlNames)) return Text(named->second);
    return Text(kOtherControlText) + static_cast<char>(byte + kControlLetterBias) + ">";
  }
  if (byte == '<') return Text(kLessThanText);
  if (byte == '>') return Text(kGreaterThanText);
  if (byte == 127) return Text(kDeleteText);
  if (byte >= 128) return base::Format("<%02X>", byte);
  return std::string(1, static_cast<char>(byte));
}

// Lines of events: a label and a time at the left, the events after them, wrapped at the width.
class EventLines {
 public:
  EventLines(std::string& out, const ReportOptions& options) : out_(out), options_(options) {}

  void Begin(int kind, uint32_t hundredths) {
    if (kind == kind_) return;
    End();
    kind_ = kind;
    std::string head = LabelOf(kind);
    head.resize(std::max(head.size() + 1, kLabelWidth), ' ');
    if (options_.timeStamps) {
      std::string time = base::Format("%u.%02u", hundredths / 100, hundredths % 100);
      time.resize(std::max(time.size() + 1, kTimeWidth), ' ');
      head = time + head;
    }
    indent_ = head.size();
    line_ = head;
  }

  void Add(const std::string& text) {
    if (line_.size() + text.size() > static_cast<size_t>(options_.lineWidth) && line_.size() > indent_) Break();
    line_ += text;
  }

  void Break() {
    out_ += base::TrimRight(line_, " ");
    out_ += "\r\n";
    line_ = std::string(indent_, ' ');
  }

  void End() {
    if (kind_ < 0) return;
    if (line_.size() > indent_) {
      out_ += base::TrimRight(line_, " ");
      out_ += "\r\n";
    }
    kind_ = -1;
    line_.clear();
  }

 private:
  std::string& out_;
  const ReportOptions& options_;
  int kind_ = -1;
  size_t indent_ = 0;
  std::string line_;
};

void HeaderPage(std::string& out, const ReportOptions& options) {
  out += Text(16) + " - " + options.product + "\r\n\r\n";
  for (int number = 17; number <= 36; ++number) out += Text(number) + "\r\n";
  out += "\r\n" + Text(43) + "\r\n";
  for (const std::string& setting : options.changedSettings) out += Text(42) + setting + "\r\n";
  out += "\f";
}

void Events(std::string& out, const TraceFile& file, const ReportOptions& options, CommandName commandName,
            SettingName settingName) {
  out += "\r\n" + Text(45) + "\r\n";
  EventLines lines{out, options};
  uint32_t time = 0;
  int high = 0;
  const std::vector<TraceEventRecord>& events = file.events;
  for (size_t at = 0; at < events.size(); ++at) {
    const TraceEventRecord& event = events[at];
    const int type = event.type;
    if (IsTimeStamp(type)) {
      time = StampedTime(time, event);
      continue;
    }
    lines.Begin(LineKind(type), time);
    switch (type) {
      case 33:  // the high byte of a key or command
      case 20:
      case 23:
      case 31:
        high = event.value;
        break;
      case 2:
        lines.Add("<" + commandName(high << 8 | event.value) + Text(kKeyText));
        high = 0;
        break;
      case 19:
        lines.Add(Text(kChangeText) + settingName(high << 8 | event.value) + " ");
        high = 0;
        break;
      case 11:
        lines.Add(Text(69) + std::to_string(event.value) + " ");
        break;
      case 12:
        lines.Add(Text(69) + std::to_string(kFirstHighError + event.value) + " ");
        break;
      case 21:
        lines.Add(Text(69) + std::to_string(high << 8 | event.value) + " ");
        high = 0;
        break;
      case 24:
        lines.Add(Text(70) + std::to_string(high << 8 | event.value) + " ");
        high = 0;
        break;
      case 25:
        lines.Add(Text(event.value ? kTrueText : kFalseText));
        break;
      // What the printer did: the ends of lines and pages, and the printer's and the document's starts and ends.
      case kEndOfLinePrinted:
      case kNewLinePrinted:
      case kEndOfPagePrinted:
        lines.Add(Text(kEndOfLineText + type - kEndOfLinePrinted));
        break;
      case kPrinterOpened:
      case kDocumentStarted:
      case kPageStarted:
      case kDocumentEnded:
      case kPrinterClosed:
        lines.Add(Text(kPrinterOpenedText + type - kPrinterOpened));
        break;
      case 22:
        if (event.value == 0) {
          lines.End();
        } else {
          lines.Add(CharacterText(event.value));
        }
        break;
      default:
        if (const size_t answer = NextEvent(events, at); event.value == kEnq && answer < events.size() &&
                                                         events[answer].value == kAck &&
                                                         IsCharacterEvent(events[answer].type)) {
          lines.Add(Text(kEnqAckText));
          while (++at < answer) time = StampedTime(time, events[at]);
          break;
        }
        lines.Add(CharacterText(event.value));
        if (event.value == '\n') lines.Break();
        break;
    }
  }
  lines.End();
}

// One record of the trace's head or tail; false for the format record of another kind of trace.
bool PrintRecord(std::string& out, const TraceRecord& record, SettingOfRecord settingOfRecord, bool& settingsHeaded) {
  switch (record.type) {
    case RecordType::Format:
      return record.data.empty() || static_cast<uint8_t>(record.data[0]) == kFormatVersion;
    case RecordType::Version:
      out += Text(44) + record.data + "\r\n";
      return true;
    case RecordType::ConnectionType:
      out += Text(98) + "\r\n" + Text(99) + "\r\n" + record.data + "\r\n";
      return true;
    case RecordType::Product:
    case RecordType::Configuration:
    case RecordType::ConnectionItem:
      out += record.data + "\r\n";
      return true;
    case RecordType::SettingLow:
    case RecordType::SettingHigh: {
      const bool wide = record.type == RecordType::SettingHigh;
      const size_t idBytes = wide ? 2 : 1;
      if (record.data.size() <= idBytes) return true;
      const int id = static_cast<uint8_t>(record.data[0]) | (wide ? static_cast<uint8_t>(record.data[1]) << 8 : 0);
      const auto setting = settingOfRecord(id, std::string_view{record.data}.substr(idBytes));
      if (!setting) return true;
      if (!std::exchange(settingsHeaded, true)) out += Text(43) + "\r\n";
      out += Text(42) + setting->name + Text(41) + setting->value + "\r\n";
      return true;
    }
    default:
      return true;
  }
}

}  // namespace

std::span<const std::string_view> ReportTextRows() { return kTextRows; }

TraceReport FormatTraceReport(const TraceFile& file, const ReportOptions& options, CommandName commandName,
                              SettingName settingName, SettingOfRecord settingOfRecord) {
  const base::ScopedValue source{textSource, options.text};
  TraceReport report;
  std::string& out = report.text;
  if (options.headerPage) HeaderPage(out, options);
  bool settingsHeaded = false;
  const auto records = [&](const std::vector<TraceRecord>& part) {
    return std::ranges::all_of(
        part, [&](const TraceRecord& record) { return PrintRecord(out, record, settingOfRecord, settingsHeaded); });
  };
  if (!records(file.header)) {
    report.otherFormat = true;
    return report;
  }
  if (options.eventDetail) Events(out, file, options, commandName, settingName);
  if (!records(file.trailer)) report.otherFormat = true;
  if (options.formFeedAtEnd) out += "\f";
  return report;
}

}  // namespace terminal::trace
