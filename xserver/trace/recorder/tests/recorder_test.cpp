// The recorder inside a simulated server: what it writes must read back record by record, whatever the replies are.
#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include <array>
#include <utility>

#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/testing/simulation/simulated_server.h"
#include "xserver/trace/recorder/trace_recorder.h"
#include "xserver/trace/report/message_view.h"
#include "xserver/trace/report/trace_converter.h"
#include "xserver/trace/report/trace_filter.h"

namespace testing {
namespace {

using namespace xserver::trace;

// Keeps what it is given; fails once `limit` bytes are in, as a full disk does.
class MemorySink final : public TraceSink {
 public:
  MemorySink(std::string& bytes, size_t limit = SIZE_MAX) : bytes_(bytes), limit_(limit) {}
  bool Write(std::span<const uint8_t> bytes) override {
    if (bytes_.size() + bytes.size() > limit_) return false;
    bytes_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  }
  bool Close() override { return true; }

 private:
  std::string& bytes_;
  size_t limit_;
};

struct Report {
  std::string text;
  ConversionState state;
};

Report Convert(const std::string& file) {
  StringOutput out;
  const TraceFilter filter;
  TracePrinter printer{out, filter};
  printer.ResetForConversion();
  BytesInput input{base::AsBytes(file)};
  const auto format = [](xserver::Message, const std::vector<std::string>& arguments) {
    return arguments.empty() ? std::string() : arguments.back();
  };
  const ConversionState state = ReadTraceRecords(printer, input, {format, nullptr});
  return {out.Text(), state};
}

bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

class Recorder : public ::testing::Test {
 protected:
  Recorder() { InstallTraceRecorder(); }
  ~Recorder() override { StopProtocolTrace(); }

  void Start(TraceStartFlags flags, size_t limit = SIZE_MAX) {
    ASSERT_TRUE(StartProtocolTrace(std::make_unique<MemorySink>(file, limit), flags, {}));
  }

  SimulatedServer server;
  std::string file;
};

// The types of the records of a file and, for atom records, the names.
std::vector<std::string> RecordsOf(const std::string& file) {
  BytesInput input{base::AsBytes(file)};
  TraceRecordStream stream{input};
  std::vector<std::string> records;
  TraceRecord record;
  while (stream.Next(record) == RecordStatus::Record) {
    std::string entry = std::to_string(record.type);
    if (record.type == static_cast<uint8_t>(TraceRecordType::Atom))
      entry += " " + std::string(reinterpret_cast<const char*>(record.body.data()) + 8, record.body.size() - 8);
    if (record.type == static_cast<uint8_t>(TraceRecordType::Request)) entry += " " + std::to_string(record.body[4]);
    records.push_back(entry);
  }
  return records;
}

TEST_F(Recorder, PartialRepliesHoldTheirFixedPartsAndAtomsFollowInternAtom) {
  Start({TraceStartFlag::AllClients});
  SimulatedClient client = server.Connect();
  const XPacket atom = client.Ask(XCB_INTERN_ATOM, 0, client.Body().U16(6).U16(0).Text("TRACED"));
  client.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client.Body().U32(client.Root()));
  client.Ask(XCB_QUERY_KEYMAP);
  client.Ask(XCB_GET_KEYBOARD_CONTROL);
  client.Ask(XCB_LIST_EXTENSIONS);
  client.Ask(XCB_GET_IMAGE, 2, client.Body().U32(client.Root()).U16(0).U16(0).U16(4).U16(4).U32(~0u));
  StopProtocolTrace();
  EXPECT_EQ(file.substr(0, 4), std::string("\x00\x07\x01\x05", 4));
  const Report report = Convert(file);
  EXPECT_EQ(report.state, ConversionState::EndOfInput) << report.text;
  char atomText[16];
  std::snprintf(atomText, sizeof atomText, "%08x", atom.U32(8));
  EXPECT_TRUE(Has(report.text, "atom: ATM 0x" + std::string(atomText)));
  EXPECT_TRUE(Has(report.text, "do-not-propagate-mask"));
  EXPECT_TRUE(Has(report.text, ".......REPLY: GetImage"));
  EXPECT_FALSE(Has(report.text, "END REQUEST: InternAtom"));
  // The request, its reply, and then the atoms that it made.
  const std::vector<std::string> records = RecordsOf(file);
  const auto request = std::ranges::find(records, "2 16");
  ASSERT_GE(std::distance(request, records.end()), 3);
  EXPECT_EQ(*(request + 1), "1");
  EXPECT_EQ(*(request + 2), "12 TRACED");
}

// A big request's record holds no bytes, so the reader frames the next reply as the reply to opcode 0: in a partial
// trace the replies whose fixed parts are longer are recorded with their 32 bytes alone, and the rest of the
// file reads record by record.
TEST_F(Recorder, RepliesToBigRequestsAreFramedAsTheReaderFramesThem) {
  Start({TraceStartFlag::AllClients});
  SimulatedClient client = server.Connect();
  uint16_t sequence = client.Ask(XCB_GET_INPUT_FOCUS).Sequence();
  client.Record().bigRequests = true;
  const struct {
    uint8_t opcode;
    base::ByteWriter body;
  } requests[] = {
      {XCB_GET_WINDOW_ATTRIBUTES, client.Body().U32(client.Root())},
      {XCB_QUERY_KEYMAP, client.Body()},
      {XCB_GET_KEYBOARD_CONTROL, client.Body()},
  };
  for (const auto& request : requests) {
    const uint32_t units = 2 + static_cast<uint32_t>(request.body.Size() / 4);
    client.SendBytes(client.Body().U8(request.opcode).U8(0).U16(0).U32(units).Bytes(request.body.View()).View());
    const XPacket reply = client.Read();
    ASSERT_TRUE(reply.IsReply()) << int{request.opcode};
    EXPECT_EQ(reply.Sequence(), ++sequence);
  }
  client.SendBytes(client.Body().U8(XCB_GET_INPUT_FOCUS).U8(0).U16(1).View());
  ASSERT_EQ(client.Read().Sequence(), ++sequence);
  StopProtocolTrace();

  const Report report = Convert(file);
  EXPECT_EQ(report.state, ConversionState::EndOfInput) << report.text;
  EXPECT_TRUE(Has(report.text, ".......REPLY: GetInputFocus"));
  BytesInput input{base::AsBytes(file)};
  TraceRecordStream stream{input};
  TraceRecord record;
  std::vector<std::string> traffic;  // after the big requests: the length of each request record, each reply's size
  bool big = false;
  while (stream.Next(record) == RecordStatus::Record) {
    const auto type = TraceRecordType{record.type};
    if (type == TraceRecordType::Request) big = big || xserver::trace::MessageView{record.body}.U16(2) == 0;
    if (!big) continue;
    if (type == TraceRecordType::Request)
      traffic.push_back("request " + std::to_string(xserver::trace::MessageView{record.body}.U16(2)));
    if (type == TraceRecordType::Reply) traffic.push_back("reply " + std::to_string(record.body.size()));
  }
  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(requests); ++i) expected.insert(expected.end(), {"request 0", "reply 32"});
  expected.insert(expected.end(), {"request 1", "reply 32"});
  EXPECT_EQ(traffic, expected);
}

// The atoms that a client who is not traced interns are written at once too, so that the file names every atom that
// the traced clients may meet.
TEST_F(Recorder, AtomsInternedByAClientThatIsNotTracedAreWritten) {
  SimulatedClient other = server.Connect();
  Start({TraceStartFlag::NextClient});
  other.Ask(XCB_INTERN_ATOM, 0, other.Body().U16(13).U16(0).Text("NOT_TRACED_ME").Align(4));
  EXPECT_TRUE(Has(file, "NOT_TRACED_ME"));
  EXPECT_FALSE(other.Record().traced);
}

// A secret setting keeps its length and its kind, and nothing of its text.
TEST(RecorderSettings, SecretSettingsAreWrittenAsZeros) {
  InstallTraceRecorder();
  SimulatedServer server{{.strings = {{StringSetting::LocalCookie, "c00k1e-of-the-server"},
                                      {StringSetting::PrintAccessText, "print-access"}}}};
  std::string file;
  ASSERT_TRUE(StartProtocolTrace(std::make_unique<MemorySink>(file), {TraceStartFlag::AllClients}, {}));
  StopProtocolTrace();
  EXPECT_FALSE(Has(file, "c00k1e"));
  EXPECT_FALSE(Has(file, "print-access"));
  BytesInput input{base::AsBytes(file)};
  TraceRecordStream stream{input};
  std::map<uint32_t, std::string> settings;
  TraceRecord record;
  while (stream.Next(record) == RecordStatus::Record) {
    if (record.type != static_cast<uint8_t>(TraceRecordType::Setting)) continue;
    const xserver::trace::MessageView body{record.body};
    settings[body.U32(0)] = std::to_string(body.U16(4)) + ":" +
                            std::string(reinterpret_cast<const char*>(record.body.data()) + 8, body.U16(6));
  }
  EXPECT_EQ(settings[2120], "4:" + std::string(20, '\0'));
  EXPECT_EQ(settings[2069], "4:" + std::string(12, '\0'));
}

TEST_F(Recorder, FullRepliesHoldAllTheirDataAndTheNextClientAlone) {
  Start({TraceStartFlag::FullData, TraceStartFlag::NextClient});
  SimulatedClient traced = server.Connect();
  SimulatedClient other = server.Connect();
  traced.Ask(XCB_LIST_EXTENSIONS);
  other.Ask(XCB_GET_INPUT_FOCUS);
  traced.Ask(XCB_GET_IMAGE, 2, traced.Body().U32(traced.Root()).U16(0).U16(0).U16(3).U16(3).U32(~0u));
  StopProtocolTrace();
  const Report report = Convert(file);
  EXPECT_EQ(report.state, ConversionState::EndOfInput) << report.text;
  EXPECT_TRUE(Has(report.text, "BIG-REQUESTS") || Has(report.text, ".......REPLY: ListExtensions"));
  EXPECT_TRUE(Has(report.text, "                data: "));
  EXPECT_FALSE(Has(report.text, "GetInputFocus"));
  EXPECT_FALSE(traced.Record().traced);
}

// A click on the root background marks nobody; a window of the server's own marks the server, whose mark goes when
// the trace stops.
TEST_F(Recorder, PickingTheServersOwnWindowMarksTheServer) {
  SimulatedClient client = server.Connect();
  constexpr uint32_t kServerWindow = 0x3f;  // client bits 0
  EXPECT_FALSE(TraceClientOfWindowAt(5, 5, client.Root()));
  EXPECT_TRUE(TraceClientOfWindowAt(5, 5, kServerWindow));
  EXPECT_TRUE(xserver::ServerClient().traced);
  EXPECT_FALSE(client.Record().traced);
  Start({TraceStartFlag::KeepSelection});
  StopProtocolTrace();
  EXPECT_FALSE(xserver::ServerClient().traced);
}

TEST_F(Recorder, EachRecordReachesTheFileAsItIsWritten) {
  // Without write-through too: a reader of the growing file, or one after a crash, has every record so far.
  Start({TraceStartFlag::AllClients});
  SimulatedClient client = server.Connect();
  client.Ask(XCB_GET_GEOMETRY, 0, client.Body().U32(client.Root()));
  const Report whileRunning = Convert(file);
  EXPECT_EQ(whileRunning.state, ConversionState::EndOfInput) << whileRunning.text;
  EXPECT_TRUE(Has(whileRunning.text, ".......REPLY: GetGeometry"));
  StopProtocolTrace();
}

// Each record reaches the file in two writes, its header and then its body; a request recorded after a longer one
// holds only its own bytes.
TEST_F(Recorder, EachRecordIsWrittenAsItsHeaderAndThenItsBody) {
  class WriteLog final : public TraceSink {
   public:
    explicit WriteLog(std::vector<std::string>& writes) : writes_(writes) {}
    bool Write(std::span<const uint8_t> bytes) override {
      writes_.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return true;
    }
    bool Close() override { return true; }

   private:
    std::vector<std::string>& writes_;
  };
  std::vector<std::string> writes;
  ASSERT_TRUE(StartProtocolTrace(std::make_unique<WriteLog>(writes), {TraceStartFlag::AllClients}, {}));
  SimulatedClient client = server.Connect();
  writes.clear();
  client.Send(XCB_NO_OPERATION, 0, client.Body().U32(0x11111111).U32(0x22222222));
  client.Ask(XCB_GET_INPUT_FOCUS);
  StopProtocolTrace();
  std::vector<std::string> requests;  // the bodies of the request records, from their length field on
  for (size_t i = 0; i + 1 < writes.size(); ++i) {
    const std::string& header = writes[i];
    if (header.size() != 6 || header[1] != static_cast<char>(TraceRecordType::Request)) continue;
    requests.push_back(writes[i + 1].substr(2));
  }
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], std::string("\x03\x00\x7f\x00\x03\x00\x11\x11\x11\x11\x22\x22\x22\x22", 14));
  EXPECT_EQ(requests[1], std::string("\x01\x00\x2b\x00\x01\x00", 6));
}

// A trap that is set before a trace and released while it runs stays released when the trace stops; the request
// still reaches its handler.
TEST_F(Recorder, ATrapReleasedWhileATraceRunsStaysReleased) {
  static int trapped = 0;
  trapped = 0;
  const xserver::RequestProc trap = [](xserver::ClientRec& client) {
    ++trapped;
    return xserver::RunRequestBelow(xserver::RequestLayer::Trap, client);
  };
  xserver::SetRequestLayer(xserver::RequestLayer::Trap, xserver::Opcode::MapWindow, trap);
  SimulatedClient client = server.Connect();
  Start({TraceStartFlag::AllClients});
  xserver::SetRequestLayer(xserver::RequestLayer::Trap, xserver::Opcode::MapWindow, nullptr);
  StopProtocolTrace();
  const uint32_t window = client.NewId();
  client.Send(XCB_CREATE_WINDOW, 0,
              client.Body().U32(window).U32(client.Root()).U16(0).U16(0).U16(10).U16(10).U16(0).U16(1).U32(0).U32(0));
  EXPECT_EQ(client.Check(XCB_MAP_WINDOW, 0, client.Body().U32(window)).U8(1), 0);
  constexpr uint8_t kViewable = 2;
  EXPECT_EQ(client.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client.Body().U32(window)).U8(26), kViewable);
  EXPECT_EQ(trapped, 0);
}

// The reply writer says whether the record is in the file: not for a client that is not traced, nor when the write
// fails.
TEST_F(Recorder, TheReplyWriterSaysWhetherItWrote) {
  SimulatedClient traced = server.Connect();
  SimulatedClient other = server.Connect();
  const std::array<uint8_t, 32> reply{1};
  Start({TraceStartFlag::AllClients});
  StopProtocolTrace();
  const size_t head = std::exchange(file, {}).size();
  Start({TraceStartFlag::AllClients}, head + 100);
  other.Record().traced = false;
  EXPECT_TRUE(xserver::traceHooks.TraceReply(traced.Record(), reply));
  EXPECT_FALSE(xserver::traceHooks.TraceReply(other.Record(), reply));
  bool written = true;
  for (int i = 0; i < 10 && written; ++i) written = xserver::traceHooks.TraceReply(traced.Record(), reply);
  EXPECT_FALSE(written);
  EXPECT_EQ(TraceMode(), TraceDataMode::None);
}

TEST_F(Recorder, AWriteFailureEndsTheTraceAndLeavesWhatWasWhole) {
  // A start that cannot be written changes nothing.
  EXPECT_FALSE(StartProtocolTrace(std::make_unique<MemorySink>(file, 0), {TraceStartFlag::AllClients}, {}));
  EXPECT_EQ(TraceMode(), TraceDataMode::None);
  EXPECT_EQ(server.TimesReported(xserver::Message::TraceWriteFailed), 1u);
  // Connected before the start, so that the room left goes to its requests.
  SimulatedClient client = server.Connect();
  const size_t head = [&] {
    Start({TraceStartFlag::AllClients, TraceStartFlag::WriteThrough});
    const size_t size = file.size();
    StopProtocolTrace();
    return size;
  }();
  file.clear();
  Start({TraceStartFlag::AllClients, TraceStartFlag::WriteThrough}, head + 200);
  for (int i = 0; i < 40 && TraceMode() != TraceDataMode::None; ++i)
    client.Ask(XCB_GET_GEOMETRY, 0, client.Body().U32(client.Root()));
  EXPECT_EQ(TraceMode(), TraceDataMode::None);
  EXPECT_EQ(server.TimesReported(xserver::Message::TraceWriteFailed), 2u);
  EXPECT_FALSE(client.Record().traced);
  // The last record may have lost its body; the records before it read whole.
  EXPECT_TRUE(Has(Convert(file).text, ".......REPLY: GetGeometry"));
  // The server goes on, and a later trace works.
  client.Ask(XCB_GET_GEOMETRY, 0, client.Body().U32(client.Root()));
  file.clear();
  Start({TraceStartFlag::AllClients});
  client.Ask(XCB_GET_GEOMETRY, 0, client.Body().U32(client.Root()));
  StopProtocolTrace();
  EXPECT_TRUE(Has(Convert(file).text, ".......REPLY: GetGeometry"));
}

}  // namespace
}  // namespace testing
