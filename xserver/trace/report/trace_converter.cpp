/*
 * Turns the records of a trace file into report text. ReadTraceRecords builds a RecordPrinter for
 * the conversion, whose loop pulls one record at a time from the stream and hands it to Print,
 * which chooses the work by record type. Requests leave their opcode, sequence, length and time in
 * the shared TracePrinter, where the printing of later replies and end records can use them, so
 * records must be handled in file order. The loop runs until the printer's status is no longer
 * Running.
 */
#include "xserver/trace/report/trace_converter.h"

#include <array>
#include <ctime>
#include <optional>

#include "xserver/trace/report/glx_records.h"
#include "xserver/trace/report/record_printer.h"

namespace xserver::trace {
namespace {

// Clients are numbered from 1, and a long trace may number more of them than there are connection numbers.
constexpr int kUnassigned = 0;

// The message texts of the display facts, by fact id; none prints nothing of its own.
constexpr std::array<std::optional<Message>, 39> kFactMessages = {
    std::nullopt,
    Message::TraceFactProduct,
    Message::TraceFactVersion,
    Message::TraceFactBuildDate,
    std::nullopt,
    Message::TraceFactProcessor,
    Message::TraceFactSystemVersion,
    Message::TraceFactTcpAddress,
    Message::TraceFactDecnetAddress,
    Message::TraceFactTransports,
    Message::TraceFactSockets,
    Message::TraceFactMostSockets,
    Message::TraceFactClients,
    Message::TraceFactVisualClass,
    Message::TraceFactDisplayDriver,
    Message::TraceFactDisplaySize,
    Message::TraceFactXScreenDepth,
    Message::TraceFactXScreenSize,
    Message::TraceFactWindowMode,
    Message::TraceFactBuild,
    Message::TraceFactHorzSize,
    Message::TraceFactVertSize,
    Message::TraceFactHorzRes,
    Message::TraceFactVertRes,
    Message::TraceFactLogPixelsX,
    Message::TraceFactLogPixelsY,
    Message::TraceFactBitsPixel,
    Message::TraceFactPlanes,
    Message::TraceFactColors,
    Message::TraceFactClipCaps,
    Message::TraceFactSizePalette,
    Message::TraceFactNumReserved,
    Message::TraceFactColorRes,
    Message::TraceFactRasterCaps,
    Message::TraceFactCurveCaps,
    Message::TraceFactLineCaps,
    Message::TraceFactPolygonCaps,
    Message::TraceFactTextCaps,
    Message::TraceFactColourModel,
};
constexpr uint16_t kColourModelFact = 39;

// Indexed by the version byte of the file header: 0 gives the 4.0 banner and 5 the 6.1 banner.
// Version 6 is past the end and is refused.
constexpr const char* kBanners[] = {
    "****** X Protocol Trace (Version 4.0 Format)", "****** X Protocol Trace (Version 4.1 Format)",
    "****** X Protocol Trace (Version 4.2 Format)", "****** X Protocol Trace (Version 5.0 Format)",
    "****** X Protocol Trace (Version 6.0 Format)", "****** X Protocol Trace (Version 6.1 Format)"};

class RecordPrinter {
 public:
  RecordPrinter(TracePrinter& printer, TraceInput& input, const ConversionTexts& texts)
      : printer_(printer), stream_(input), texts_(texts) {
    clients_.fill(kUnassigned);
  }

  ConversionState Run();

 private:
  // Overwrites the earlier number, because a connection number can be used again by a later
  // client. If connection 3 is opened twice with no other client between, its records belong to
  // client 1 and then to client 2.
  int AssignClient(uint8_t connection) { return clients_[connection] = ++clientCount_; }
  // Gives a number at first sight to a connection whose opening is not in the trace. The number
  // stays after the client has gone, until the next open record for the same connection.
  int ClientFor(uint8_t connection) {
    return clients_[connection] == kUnassigned ? AssignClient(connection) : clients_[connection];
  }

  // False when the record makes the file bad.
  bool Print(const TraceRecord& record);
  void PrintRequest(const TraceRecord& record, bool glx);
  bool PrintFileHeader(MessageView header);
  void PrintDisplayFact(MessageView fact);
  void PrintSetting(MessageView setting);
  void Text(const std::string& line) { printer_.Write(line); }

  TracePrinter& printer_;
  TraceRecordStream stream_;
  // Held by reference, as are the printer and the input, so the caller's objects must live until
  // Run returns.
  const ConversionTexts& texts_;
  std::array<int, 256> clients_{};
  int clientCount_ = 0;
};

// Stores the facts of the request in the printer before printing it. The body starts with a
// prefix, sequence at 0 and length at 2, and a GLX record adds the swap flag at 4; the X request
// itself follows at 4 or 8.
void RecordPrinter::PrintRequest(const TraceRecord& record, bool glx) {
  const MessageView body{record.body};
  const size_t prefix = glx ? 8 : 4;
  const MessageView request = body.From(prefix);
  const int client = ClientFor(record.connection);
  printer_.lastRequestTime = record.time;
  printer_.currentConnection = record.connection;
  if (glx) {
    printer_.glxSequence = body.U16(0);
    printer_.glxLength = body.U16(2);
    printer_.glxSwapped = body.U32(4);
    printer_.glxMajorOpcode = request.U8(0);
    // GLX requests share one major opcode, so the second byte, which tells them apart, is kept as
    // the last opcode. Core requests below keep the first byte.
    printer_.lastOpcode = request.U8(1);
    printer_.connectionOpcode[record.connection] = request.U8(1);
    return PrintGlxRequestRecord(printer_, client, record.time, request);
  }
  printer_.requestSequence = body.U16(0);
  printer_.requestLength = body.U16(2);
  printer_.lastOpcode = request.U8(0);
  printer_.connectionOpcode[record.connection] = request.U8(0);
  PrintRequestRecord(printer_, client, record.time, request);
}

// The body holds the data mode at 0, the version at 1 and the start time in seconds at 2. False
// for an unknown version ends the conversion as bad data, after the line that says why.
bool RecordPrinter::PrintFileHeader(MessageView header) {
  const uint8_t version = header.U8(1);
  if (version >= std::size(kBanners)) {
    Text("****** X Protocol Trace (Version 6.1+ Format) Not Supported");
    return false;
  }
  Text(kBanners[version]);
  const std::time_t start = header.U32(2);
  // The text from ctime ends in a newline of its own, so the format has none at its end. A null
  // result is replaced by a bare newline to keep the lines the same.
  const char* when = std::ctime(&start);
  printer_.Emit("\n****** X Protocol Data Collection Time: %s", when ? when : "\n");
  printer_.dataMode = header.U8(0) == 1 ? TraceDataMode::Partial : TraceDataMode{header.U8(0)};
  Text(printer_.dataMode == TraceDataMode::Partial ? "****** Partial X Message Data is collected.\n\n"
                                                   : "****** Full X Message Data is collected.\n");
  return true;
}

void RecordPrinter::PrintDisplayFact(MessageView fact) {
  const uint16_t id = fact.U16(0);
  const MessageView text = fact.From(4);
  // The text in the record has no terminating zero to rely on; its end comes from the size of the
  // body.
  const std::string value(reinterpret_cast<const char*>(text.Bytes().data()), text.Size());
  if (id == kColourModelFact) return;
  // An id past the table, or one with an empty entry such as 4, falls through to the general text,
  // which shows the id in front of the value.
  if (id < kFactMessages.size() && kFactMessages[id])
    Text(texts_.format(*kFactMessages[id], {value}) + "\n");
  else
    Text(texts_.format(Message::TraceFactOther, {std::to_string(id), value}) + "\n");
}

// The record holds the setting's id at 0, its kind at 4, the text length at 6 and the text from 8.
// A setting without a name is left out of the report.
void RecordPrinter::PrintSetting(MessageView setting) {
  const uint32_t id = setting.U32(0);
  const auto kind = SettingRecordKind{setting.U16(4)};
  const MessageView text = setting.From(8);
  const std::string value(reinterpret_cast<const char*>(text.Bytes().data()), text.Size());
  // The name function may be left unset, and calling an empty std::function would throw. The
  // format function has no such check and must be set.
  std::optional<std::string> name = texts_.settingName ? texts_.settingName(id) : std::nullopt;
  if (!name) return;
  const bool changed = kind == SettingRecordKind::NumericChanged || kind == SettingRecordKind::StringChanged;
  // The star marks a setting changed from its default. It is added while the result stays within
  // 261 characters: a name of 260 gets it, a name of 261 is printed bare.
  if (changed && name->size() + 1 <= kLongestSettingText) *name = "*" + *name;
  Text(texts_.format(Message::TraceSettingLine, {*name, value}) + "\n");
}

bool RecordPrinter::Print(const TraceRecord& record) {
  const MessageView body{record.body};
  switch (TraceRecordType{record.type}) {
    case TraceRecordType::Reply:
    case TraceRecordType::EventOrError:
      printer_.currentConnection = record.connection;
      PrintMessageRecord(printer_, ClientFor(record.connection), record.time, body);
      return true;
    case TraceRecordType::GlxReply:
      // A reply starts with the byte 1 in the X protocol. Another value here means that the
      // framing is lost, so the file counts as bad.
      if (body.U8(0) != 1) return false;
      printer_.currentConnection = record.connection;
      PrintGlxReplyRecord(printer_, printer_.ReplyOpcode(), ClientFor(record.connection), record.time, body);
      return true;
    case TraceRecordType::Request:
      PrintRequest(record, false);
      return true;
    case TraceRecordType::GlxRequest:
      PrintRequest(record, true);
      return true;
    case TraceRecordType::ConnSetupRefused:
    case TraceRecordType::ConnSetup:
      PrintConnSetupRecord(printer_, ClientFor(record.connection), record.time, body);
      return true;
    case TraceRecordType::IllegalRequest:
      printer_.Emit("******* Client(%d) Extension or illegal request: major op %d minor op %d request length %d\n",
                    ClientFor(record.connection), body.U8(0), body.U8(1), body.U16(2));
      return true;
    case TraceRecordType::FileHeader:
      return PrintFileHeader(body);
    case TraceRecordType::ConnectionOpen:
      // A new client on the connection has no GL context yet.
      printer_.connectionRenderMode[record.connection] = kGlRender;
      printer_.connectionLeftRenderMode[record.connection] = kGlRender;
      // Calls AssignClient and not ClientFor, since the connection may still carry the number of
      // an earlier client.
      PrintConnectionOpenRecord(printer_, AssignClient(record.connection), record.time, body);
      return true;
    case TraceRecordType::ClientGone:
      PrintClientGoneRecord(printer_, ClientFor(record.connection));
      return true;
    case TraceRecordType::DisplayFact:
      // Takes back the step that Run made for this record, so that facts, atoms, settings and end
      // records use up no message number. A request numbered 5, its end record and another request
      // give 5 and 6. The range filter works on these numbers.
      --printer_.messageNumber;
      PrintDisplayFact(body);
      return true;
    case TraceRecordType::Atom: {
      --printer_.messageNumber;
      // The atom's id is at 0, the length of its name at 4 and the name from 8. It is stored
      // without printing a line, for the records that come after it.
      const MessageView name = body.From(8);
      printer_.atoms.Store(body.U32(0),
                           std::string_view(reinterpret_cast<const char*>(name.Bytes().data()), name.Size()));
      return true;
    }
    case TraceRecordType::EndRequest:
      --printer_.messageNumber;
      PrintEndRequestRecord(printer_, ClientFor(record.connection), record.time);
      return true;
    case TraceRecordType::Setting:
      --printer_.messageNumber;
      PrintSetting(body);
      return true;
    case TraceRecordType::EndGlxRequest:
      --printer_.messageNumber;
      // An end record has no body, so the opcode and the start time are those that PrintRequest
      // stored last.
      PrintGlxEndRequestRecord(printer_, ClientFor(record.connection), printer_.lastOpcode, printer_.lastRequestTime,
                               record.time);
      return true;
  }
  return false;
}

ConversionState RecordPrinter::Run() {
  // The loop counts up before it reads, so the first record, normally the file header, is number 0
  // and the message after it number 1.
  printer_.messageNumber = -1;
  printer_.status = ConversionState::Running;
  printer_.lastOpcode = 0;
  while (printer_.status == ConversionState::Running) {
    ++printer_.messageNumber;
    TraceRecord record;
    switch (stream_.Next(record)) {
      case RecordStatus::EndOfInput:
        return printer_.status = ConversionState::EndOfInput;
      case RecordStatus::UndefinedType:
        printer_.Emit("*** Bad Trace Protocol: MsgNumber %ld, Type %u\n", printer_.messageNumber,
                      unsigned{record.type});
        return printer_.status = ConversionState::BadData;
      case RecordStatus::Cut:
        return printer_.status = ConversionState::BadData;
      // A file header of a newer version still goes to Print, which writes the line about the
      // unsupported format and returns false. That makes the state BadData just below.
      case RecordStatus::Unsupported:
      case RecordStatus::Record:
        break;
    }
    // The status is replaced only while it is still Running, so that a stop already noted during
    // printing, such as a write failure, is not reported as bad data.
    if (!Print(record) && printer_.status == ConversionState::Running) printer_.status = ConversionState::BadData;
  }
  return printer_.status;
}

}  // namespace

void PrintTraceReportHeading(TracePrinter& printer, const std::string& traceFile, const std::string& filterName) {
  printer.Emit("****** Trace file name: %s \n", traceFile.c_str());
  printer.Emit("****** Output filter name: %s \n", filterName.c_str());
}

ConversionState ReadTraceRecords(TracePrinter& printer, TraceInput& input, const ConversionTexts& texts) {
  // Must be set before the first record is printed, since an atom that the file does not name is
  // looked up there.
  printer.atoms.serverNames = texts.serverAtomName;
  RecordPrinter reader{printer, input, texts};
  return reader.Run();
}

}  // namespace xserver::trace
