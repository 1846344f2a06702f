#include "terminal/script/eventtrace/format/trace_format.h"

#include "base/byte_reader.h"
#include "terminal/common/text.h"

namespace terminal::trace {
namespace {

constexpr size_t kLongestRecord = 255;
constexpr size_t kLongestScriptLine = 95;
constexpr char kCsi = static_cast<char>(155);

}  // namespace

void TraceWriter::Record(RecordType type, base::ByteSpan data) {
  data = data.first(std::min(data.size(), kLongestRecord));
  bytes_.push_back(static_cast<uint8_t>(type));
  bytes_.push_back(static_cast<uint8_t>(data.size()));
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

// A setting's text goes in with at most this many characters, whatever the size of its id.
constexpr size_t kLongestSettingText = 253;

void TraceWriter::Setting(int id, std::optional<std::string_view> text, int number) {
  base::ByteVector data;
  const bool high = id > 0xFF;
  data.push_back(static_cast<uint8_t>(id));
  if (high) data.push_back(static_cast<uint8_t>(id >> 8));
  if (text) {
    const std::string_view value = text->substr(0, kLongestSettingText);
    data.insert(data.end(), value.begin(), value.end());
  } else {
    const auto value = static_cast<uint32_t>(number);
    const int size = value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : 4;
    for (int i = 0; i < size; ++i) data.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  Record(high ? RecordType::SettingHigh : RecordType::SettingLow, data);
}

void TraceWriter::Event(TraceType type, uint8_t value, uint32_t hundredths) {
  for (int i = 0; i < kTimeStampBytes; ++i) {
    const auto byte = static_cast<uint8_t>(hundredths >> (8 * i));
    if (lastTime_ && static_cast<uint8_t>(*lastTime_ >> (8 * i)) == byte) continue;
    bytes_.push_back(static_cast<uint8_t>(static_cast<int>(TraceType::TimeStamp) + i));
    bytes_.push_back(byte);
  }
  lastTime_ = hundredths;
  EventWithoutTime(type, value);
}

void TraceWriter::EventWithoutTime(TraceType type, uint8_t value) {
  bytes_.push_back(static_cast<uint8_t>(type));
  bytes_.push_back(value);
}

void TraceWriter::EndEvents() {
  bytes_.push_back(kEventsEnd);
  bytes_.push_back(0);
}

TraceFile ReadTraceFile(base::ByteSpan bytes) {
  TraceFile file;
  base::ByteReader in{bytes};
  bool inEvents = false;
  bool afterEvents = false;
  while (in && !in.AtEnd()) {
    const uint8_t type = in.U8();
    const uint8_t second = in.U8();
    if (!in) break;
    if (inEvents) {
      if (type == kEventsEnd) {
        inEvents = false;
        afterEvents = file.complete = true;
        continue;
      }
      file.events.push_back({type, second});
      continue;
    }
    if (type == static_cast<uint8_t>(RecordType::EventsStart) && !afterEvents) {
      in.Bytes(second);
      inEvents = true;
      continue;
    }
    // An empty record has its length byte, but nothing follows it, whatever that byte says.
    if (type == static_cast<uint8_t>(RecordType::Empty)) {
      (afterEvents ? file.trailer : file.header).push_back({RecordType::Empty, {}});
      continue;
    }
    const std::string_view data = in.Text(second);
    if (!in) break;
    (afterEvents ? file.trailer : file.header).push_back({static_cast<RecordType>(type), std::string{data}});
  }
  return file;
}

namespace {

// Lines of the script that collect host bytes and typed bytes, each flushed when the other begins.
class ScriptLines {
 public:
  ScriptLines(std::string& out, bool doubleByte) : out_(out), doubleByte_(doubleByte) {}

  void Add(bool host, char c) {
    Line& line = host ? host_ : user_;
    Flush(!host);
    const bool control = (static_cast<uint8_t>(c) < ' ' || c == kCsi) && c != '\r';
    if (control && c != '\n') Flush(host);
    line.text += EscapeCharC(c, doubleByte_);
    line.open = true;
    if (c == '\n' || line.text.size() > kLongestScriptLine) Flush(host);
  }

  void Flush(bool host) {
    Line& line = host ? host_ : user_;
    if (!line.open) return;
    out_ += std::string{"\t"} + (host ? "HostData" : "UserString") + "(\"" + line.text + "\")\r\n";
    line = {};
  }
  void FlushBoth() {
    Flush(true);
    Flush(false);
  }

 private:
  struct Line {
    std::string text;
    bool open = false;
  };
  std::string& out_;
  bool doubleByte_;
  Line host_;
  Line user_;
};

std::string Prologue(bool doubleByte) {
  const std::string flags = doubleByte ? "vcNoTranslation + vcHexData" : "vcNoTranslation";
  std::string text;
  if (!doubleByte) text += "'$CSTRINGS\r\n";
  text +=
      "\r\nSub HostData(text As String)\r\n"
      "\tSelect Case Command$\r\n"
      "\t\tCase \"\"\r\n"
      "\t\t\tApplication.Display text, " +
      flags +
      "\r\n"
      "\t\tCase \"both\"\r\n"
      "\t\t\tApplication.Transmit text, " +
      flags +
      "\r\n"
      "\t\t\tApplication.Display text, " +
      flags +
      "\r\n"
      "\t\tCase Else\r\n"
      "\t\t\tApplication.Transmit text, " +
      flags +
      "\r\n"
      "\tEnd Select\r\n"
      "End Sub\r\n"
      "\r\nSub UserString(text As String)\r\n"
      "\t'Application.Transmit text, " +
      flags +
      "\r\n"
      "End Sub\r\n"
      "\r\nSub UserKey(text As String)\r\n"
      "\t'Application.ExecuteBuiltInFunction text\r\n"
      "End Sub\r\n"
      "\r\nSub Main\r\n";
  return text;
}

}  // namespace

std::string ConvertTraceToScript(const TraceFile& file, const ScriptOptions& options, CommandName name) {
  std::string script = "' Generated from an Event Trace on " + options.date + " " + options.time +
                       "\r\n' Generated by " + options.product + " 6.00\r\n" + Prologue(options.doubleByte);
  ScriptLines lines{script, options.doubleByte};
  int high = 0;
  for (const TraceEventRecord& event : file.events) {
    switch (static_cast<TraceType>(event.type)) {
      case TraceType::Received:
        lines.Add(true, static_cast<char>(event.value));
        break;
      case TraceType::Typed:
        lines.Add(false, static_cast<char>(event.value));
        break;
      case TraceType::KeyHigh:
        high = event.value;
        break;
      case TraceType::KeyLow: {
        lines.FlushBoth();
        const int id = high << 8 | event.value;
        high = 0;
        script += "\tUserKey(\"" + (name ? name(id) : std::to_string(id)) + "\")\r\n";
        break;
      }
      default:
        break;
    }
  }
  lines.FlushBoth();
  script += "End Sub\r\n";
  return script;
}

}  // namespace terminal::trace
