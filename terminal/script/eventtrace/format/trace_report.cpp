#include "terminal/script/eventtrace/format/trace_report.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"

namespace terminal::trace {
namespace {

// The report's texts by their numbers in the command language's text table.
struct ReportText {
  int number;
  const char* text;
};

constexpr ReportText kTexts[] = {
    {16, "Event Trace Report"},
    {17, "Please send this report, with the trace file, to your support contact."},
    {18, "Describe what you did and what happened on the lines below."},
    {19, ""},
    {20, "Name:"},
    {21, "Company:"},
    {22, "Address:"},
    {23, ""},
    {24, ""},
    {25, "Telephone:"},
    {26, "Fax:"},
    {27, "Electronic mail:"},
    {28, "Host computer:"},
    {29, "Model:"},
    {30, "Operating system:"},
    {31, "Connection type:"},
    {32, "Problem:"},
    {33, ""},
    {34, ""},
    {35, ""},
    {36, ""},
    {41, " = "},
    {42, "Setting "},
    {43, "Settings that differ from the defaults:"},
    {44, "Version: "},
    {45, "Events:"},
    {66, "<End of line>"},
    {67, "<New line>"},
    {68, "<End of page>"},
    {69, "Error code "},
    {70, "Result code "},
    {93, "<Open printer>"},
    {94, "<Start of document>"},
    {95, "<Start of page>"},
    {96, "<End of document>"},
    {97, "<Close printer>"},
    {98, "Connection"},
    {99, "----------"},
};

std::string Text(int number) {
  const auto found = std::ranges::find(kTexts, number, &ReportText::number);
  return found == std::end(kTexts) ? std::string{} : found->text;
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
  const char* label;
};

// The label of each kind of event.
const EventLabel kLabels[] = {
    {{1, 2, 33}, "Keyboard"},
    {{3}, "Chars sent"},
    {{4}, "Chars recd"},
    {{5}, "Chars gen"},
    {{6}, "Kbd + sent"},
    {{7}, "Kbd+sent+echo"},
    {{8}, "Sent + echo"},
    {{9}, "Gen + sent"},
    {{10}, "Gen+sent+echo"},
    {{11, 12}, "Debug check"},
    {{14, 15, 16, 17, 26, 27, 28, 29, 30}, "Printed"},
    {{18}, "Recd + printed"},
    {{22}, "YCL exec"},
    {{25}, "YCL If result"},
    {{40, 41, 42, 43}, "Transfer"},
    {{44}, "Note"},
    {{32}, "User menu item"},
};
// Setting changes, error and result codes have no label of their own: they are shown as unknown events.
constexpr char kUnknownLabel[] = "Unknown event";
// Messages from this number on are traced as their distance from it.
constexpr int kFirstHighError = 500;
constexpr size_t kLabelWidth = 16;
constexpr size_t kTimeWidth = 9;

const char* LabelOf(int type) {
  for (const EventLabel& label : kLabels) {
    if (std::ranges::find(label.types, type) != label.types.end()) return label.label;
  }
  return kUnknownLabel;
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

constexpr const char* kControlNames[32] = {"NUL", "^A", "^B", "^C", "^D", "ENQ", "ACK", "^G", "^H", "HT", "LF",
                                           "^K",  "^L", "CR", "^N", "^O", "^P",  "^Q",  "^R", "^S", "^T", "^U",
                                           "^V",  "^W", "^X", "^Y", "^Z", "ESC", "FS",  "GS", "RS", "US"};

// A received ENQ that was answered at once shows as one name.
constexpr char kEnqAckText[] = "<ENQ-ACK>";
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
  if (byte < 32) return std::string{"<"} + kControlNames[byte] + ">";
  if (byte == '<') return "<LT>";
  if (byte == '>') return "<GT>";
  if (byte == 127) return "<DEL>";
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
        lines.Add("<" + commandName(high << 8 | event.value) + " key>");
        high = 0;
        break;
      case 19:
        lines.Add("Change-->" + settingName(high << 8 | event.value) + " ");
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
        lines.Add(event.value ? "TRUE " : "FALSE ");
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
          lines.Add(kEnqAckText);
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

TraceReport FormatTraceReport(const TraceFile& file, const ReportOptions& options, CommandName commandName,
                              SettingName settingName, SettingOfRecord settingOfRecord) {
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
