#include "xserver/trace/report/trace_converter.h"

#include <array>
#include <ctime>

#include "xserver/trace/report/glx_records.h"
#include "xserver/trace/report/record_printer.h"

namespace xserver::trace {
namespace {

constexpr int kUnassigned = 129;

// The message texts of the display facts, by fact id; 0 prints nothing of its own.
constexpr std::array<int, 39> kFactMessages = {0,    2003, 2004, 2006, 0,    2009, 2010, 2016, 2017, 2015,
                                               2014, 2018, 1705, 1706, 2011, 2012, 2013, 1707, 1708, 2005,
                                               2036, 2037, 2038, 2039, 2040, 2045, 2046, 2047, 2048, 2049,
                                               2050, 2051, 2052, 2053, 2054, 2055, 2056, 2057, 2058};
constexpr uint16_t kColourModelFact = 39;

constexpr const char* kBanners[] = {
    "****** X Protocol Trace (Version 4.0 Format)", "****** X Protocol Trace (Version 4.1 Format)",
    "****** X Protocol Trace (Version 4.2 Format)", "****** X Protocol Trace (Version 5.0 Format)",
    "****** X Protocol Trace (Version 6.0 Format)", "****** X Protocol Trace (Version 6.1 Format)"};

class RecordReader {
 public:
  RecordReader(TracePrinter& printer, TraceInput& input, const ConversionTexts& texts)
      : printer_(printer), input_(input), texts_(texts) {
    clients_.fill(kUnassigned);
  }

  ConversionState Run();

 private:
  // The record's body; null when the file ends first.
  const uint8_t* Fetch(uint64_t count) {
    position_ = 0;
    return Append(count);
  }
  const uint8_t* Append(uint64_t count) {
    if (count > input_.Remaining()) return nullptr;
    if (position_ + count > body_.size()) body_.resize(static_cast<size_t>(position_ + count));
    if (count > 0 && !input_.Read(body_.data() + position_, static_cast<size_t>(count))) return nullptr;
    position_ += static_cast<size_t>(count);
    input_.PartRead();
    return body_.data();
  }
  MessageView Body() const { return MessageView{std::span(body_).first(position_)}; }

  int AssignClient(uint8_t connection) { return clients_[connection] = ++clientCount_; }
  int ClientFor(uint8_t connection) {
    return clients_[connection] == kUnassigned ? AssignClient(connection) : clients_[connection];
  }

  bool ReadHeader();
  bool ReadRecord(uint8_t type);
  bool ReadMessage(bool glx);
  bool ReadRequest(bool glx);
  bool ReadConnSetup();
  bool ReadFileHeader();
  bool ReadDisplayFact();
  bool ReadAtom();
  bool ReadSetting();
  void Print(const std::string& line) { printer_.Write(line); }

  TracePrinter& printer_;
  TraceInput& input_;
  const ConversionTexts& texts_;
  std::vector<uint8_t> body_;
  size_t position_ = 0;
  uint8_t version_ = 0;
  uint8_t connection_ = 0;
  uint8_t type_ = 0;
  uint32_t time_ = 0;
  std::array<int, 256> clients_{};
  int clientCount_ = 0;
};

bool RecordReader::ReadHeader() {
  const size_t size = version_ < kFirstTimedVersion ? kShortRecordHeader : kRecordHeader;
  uint8_t header[kRecordHeader] = {};
  if (size > input_.Remaining() || !input_.Read(header, size)) return false;
  input_.PartRead();
  connection_ = header[0];
  type_ = header[1];
  time_ = size == kRecordHeader ? MessageView{header}.U32(2) : 0;
  return true;
}

bool RecordReader::ReadMessage(bool glx) {
  if (!Fetch(kXMessage)) return false;
  const uint64_t extra = ExtraReplyLength(printer_.dataMode, printer_.lastOpcode, body_[0], Body().U32(4));
  if (!Append(extra)) return false;
  const int client = ClientFor(connection_);
  printer_.currentConnection = connection_;
  if (glx) {
    if (body_[0] != 1) return false;
    PrintGlxReplyRecord(printer_, printer_.ReplyOpcode(), client, time_, Body());
    return true;
  }
  PrintMessageRecord(printer_, client, time_, Body());
  return true;
}

bool RecordReader::ReadRequest(bool glx) {
  const size_t prefix = glx ? 8 : 4;
  if (!Fetch(prefix)) return false;
  const MessageView head = Body();
  const uint16_t length = head.U16(2);
  const uint16_t sequence = head.U16(0);
  const uint32_t swapped = head.U32(4);
  if (!Fetch(uint64_t{length} * 4)) return false;
  const int client = ClientFor(connection_);
  const MessageView request = Body();
  printer_.lastRequestTime = time_;
  if (glx) {
    printer_.glxSequence = sequence;
    printer_.glxLength = length;
    printer_.glxSwapped = swapped;
    printer_.glxMajorOpcode = request.U8(0);
    printer_.lastOpcode = request.U8(1);
    printer_.connectionOpcode[connection_] = request.U8(1);
    PrintGlxRequestRecord(printer_, client, time_, request);
  } else {
    printer_.requestSequence = sequence;
    printer_.requestLength = length;
    printer_.lastOpcode = request.U8(0);
    printer_.connectionOpcode[connection_] = request.U8(0);
    printer_.currentConnection = connection_;
    PrintRequestRecord(printer_, client, time_, request);
  }
  return true;
}

bool RecordReader::ReadConnSetup() {
  if (!Fetch(8)) return false;
  const bool accepted = body_[0] != 0;
  const uint64_t data = accepted ? uint64_t{Body().U16(6)} * 4 : body_[1];
  const uint32_t time = time_;
  const uint8_t connection = connection_;
  uint8_t second[kRecordHeader];
  const size_t header = version_ < kFirstTimedVersion ? kShortRecordHeader : kRecordHeader;
  if (header > input_.Remaining() || !input_.Read(second, header)) return false;
  if (!Append(data)) return false;
  PrintConnSetupRecord(printer_, ClientFor(connection), time, Body());
  return true;
}

bool RecordReader::ReadFileHeader() {
  if (!Fetch(kFileHeaderBody)) return false;
  const MessageView header = Body();
  version_ = header.U8(1);
  if (version_ >= std::size(kBanners)) {
    Print("****** X Protocol Trace (Version 6.1+ Format) Not Supported");
    return false;
  }
  Print(kBanners[version_]);
  const std::time_t start = header.U32(2);
  const char* when = std::ctime(&start);
  printer_.Emit("\n****** X Protocol Data Collection Time: %s", when ? when : "\n");
  printer_.dataMode = header.U8(0) == 1 ? TraceDataMode::Partial : TraceDataMode{header.U8(0)};
  Print(printer_.dataMode == TraceDataMode::Partial ? "****** Partial X Message Data is collected.\n\n"
                                                    : "****** Full X Message Data is collected.\n");
  return true;
}

bool RecordReader::ReadDisplayFact() {
  --printer_.messageNumber;
  if (!Fetch(4)) return false;
  const uint16_t id = Body().U16(0);
  const uint16_t length = Body().U16(2);
  if (length > kLongestFactText || !Fetch(length)) return false;
  const std::string text(reinterpret_cast<const char*>(body_.data()), length);
  if (id == kColourModelFact) return true;
  if (id < kFactMessages.size() && kFactMessages[id] != 0)
    Print(texts_.format(kFactMessages[id], {text}) + "\n");
  else
    Print(texts_.format(static_cast<int>(ReportMessage::UnknownFact), {std::to_string(id), text}) + "\n");
  return true;
}

bool RecordReader::ReadAtom() {
  --printer_.messageNumber;
  if (!Fetch(8)) return false;
  const uint32_t atom = Body().U32(0);
  const uint32_t length = Body().U32(4);
  if (!Fetch(length)) return false;
  printer_.atoms.Store(atom, std::string_view(reinterpret_cast<const char*>(body_.data()), length));
  return true;
}

bool RecordReader::ReadSetting() {
  --printer_.messageNumber;
  if (!Fetch(8)) return false;
  const uint32_t id = Body().U32(0);
  const auto kind = SettingRecordKind{Body().U16(4)};
  const uint16_t length = Body().U16(6);
  if (length > kLongestSettingText || !Fetch(length)) return false;
  const std::string value(reinterpret_cast<const char*>(body_.data()), length);
  std::optional<std::string> name = texts_.settingName ? texts_.settingName(id) : std::nullopt;
  if (!name) return true;
  const bool changed = kind == SettingRecordKind::NumericChanged || kind == SettingRecordKind::StringChanged;
  if (changed && name->size() + 1 <= kLongestSettingText) *name = "*" + *name;
  Print(texts_.format(static_cast<int>(ReportMessage::SettingLine), {*name, value}) + "\n");
  return true;
}

bool RecordReader::ReadRecord(uint8_t type) {
  switch (TraceRecordType{type}) {
    case TraceRecordType::Reply:
    case TraceRecordType::EventOrError:
      return ReadMessage(false);
    case TraceRecordType::Request:
      return ReadRequest(false);
    case TraceRecordType::ConnSetupRefused:
    case TraceRecordType::ConnSetup:
      return ReadConnSetup();
    case TraceRecordType::IllegalRequest: {
      if (!Fetch(4)) return false;
      printer_.Emit("******* Client(%d) Extension or illegal request: major op %d minor op %d request length %d\n",
                    ClientFor(connection_), body_[0], body_[1], Body().U16(2));
      return true;
    }
    case TraceRecordType::FileHeader:
      return ReadFileHeader();
    case TraceRecordType::ConnectionOpen: {
      const int client = AssignClient(connection_);
      if (!Fetch(4)) return false;
      const uint16_t units = Body().U16(2);
      if (units == 0 || !Append(uint64_t{units} * 4 - 4)) return false;
      PrintConnectionOpenRecord(printer_, client, time_, Body());
      return true;
    }
    case TraceRecordType::ClientGone:
      PrintClientGoneRecord(printer_, ClientFor(connection_));
      return true;
    case TraceRecordType::DisplayFact:
      return ReadDisplayFact();
    case TraceRecordType::Atom:
      return ReadAtom();
    case TraceRecordType::EndRequest:
      --printer_.messageNumber;
      PrintEndRequestRecord(printer_, ClientFor(connection_), time_);
      return true;
    case TraceRecordType::Setting:
      return ReadSetting();
    case TraceRecordType::GlxRequest:
      return ReadRequest(true);
    case TraceRecordType::EndGlxRequest:
      --printer_.messageNumber;
      PrintGlxEndRequestRecord(printer_, ClientFor(connection_), printer_.lastOpcode, printer_.lastRequestTime, time_);
      return true;
    case TraceRecordType::GlxReply:
      return ReadMessage(true);
  }
  return false;
}

ConversionState RecordReader::Run() {
  printer_.messageNumber = -1;
  printer_.status = ConversionState::Running;
  printer_.lastOpcode = 0;
  while (printer_.status == ConversionState::Running) {
    ++printer_.messageNumber;
    uint8_t type = 0;
    if (version_ == 0 && printer_.lastOpcode == kListFonts) {
      if (input_.Remaining() == 0) return printer_.status = ConversionState::EndOfInput;
      type = static_cast<uint8_t>(TraceRecordType::Reply);
    } else {
      if (!ReadHeader()) return printer_.status = ConversionState::EndOfInput;
      type = type_;
    }
    if (!IsDefinedRecordType(type)) {
      printer_.Emit("*** Bad Trace Protocol: MsgNumber %ld, Type %u\n", printer_.messageNumber, unsigned{type});
      return printer_.status = ConversionState::BadData;
    }
    if (!ReadRecord(type) && printer_.status == ConversionState::Running) printer_.status = ConversionState::BadData;
  }
  return printer_.status;
}

}  // namespace

void PrintTraceReportHeading(TracePrinter& printer, const std::string& traceFile, const std::string& filterName) {
  printer.Emit("****** Trace file name: %s \n", traceFile.c_str());
  printer.Emit("****** Output filter name: %s \n", filterName.c_str());
}

ConversionState ReadTraceRecords(TracePrinter& printer, TraceInput& input, const ConversionTexts& texts) {
  RecordReader reader{printer, input, texts};
  return reader.Run();
}

}  // namespace xserver::trace
