#include "xserver/trace/recorder/trace_recorder.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "base/byte_writer.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/records/window.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/settings/settings.h"
#include "xserver/trace/recorder/secret_masking.h"

namespace xserver::trace {
namespace {

constexpr uint8_t kFirstExtensionOpcode = 128;

// The state of the running trace. Everything is on the main thread.
struct Recorder {
  std::unique_ptr<TraceSink> sink;
  TraceDataMode mode = TraceDataMode::None;
  uint32_t lastRequestTick = 0;
  // As the reader frames replies: by the major opcode of the last request record, and GLX replies by the minor
  // opcode of the last GLX request record.
  uint8_t lastRequestOpcode = 0;
  uint8_t lastGlxOpcode = 0;
  uint32_t nextAtom = 1;
  uint64_t owed = 0;  // bytes that the last reply record must still hold
  uint8_t refusedReasonLength = 0;
  bool refusedPrefixWritten = false;
  uint8_t glxOpcode = 0;
  SecretOpcodes secrets;
  bool allClients = false;
  bool nextClient = false;
  bool keep = false;
  // The body of the request being recorded. It keeps its room from record to record, since a trace that allocated
  // for every request would cost the server a good part of its drawing speed.
  std::vector<uint8_t> requestBody;
};

Recorder recorder;

void StopAfterFailure();

// Unbuffered: what a record holds is in the file once its writer returns.
void Append(std::span<const uint8_t> bytes) {
  if (recorder.mode == TraceDataMode::None || bytes.empty()) return;
  if (!recorder.sink || !recorder.sink->Write(bytes)) StopAfterFailure();
}

void AppendZeros(uint64_t count) {
  static constexpr std::array<uint8_t, 256> kZeros{};
  while (count > 0 && recorder.mode != TraceDataMode::None) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, kZeros.size()));
    Append(std::span(kZeros).first(piece));
    count -= piece;
  }
}

// What the last reply still owes goes out before any other record.
void SettleReply() {
  const uint64_t owed = std::exchange(recorder.owed, 0);
  AppendZeros(owed);
}

void PutU16(std::span<uint8_t> at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::span<uint8_t> at, uint32_t value) {
  PutU16(at, static_cast<uint16_t>(value));
  PutU16(at.subspan(2), static_cast<uint16_t>(value >> 16));
}

// Gives the tick count written into the header.
uint32_t WriteRecord(uint8_t connection, TraceRecordType type, std::span<const uint8_t> body) {
  SettleReply();
  const uint32_t tick = SystemTickCount();
  std::array<uint8_t, kRecordHeader> header{connection, static_cast<uint8_t>(type)};
  PutU32(std::span(header).subspan(2), tick);
  Append(header);
  Append(body);
  return tick;
}

uint8_t ConnectionOf(const ClientRec& client) {
  const int number = ClientConnectionNumber(client);
  return number < 0 ? 0 : static_cast<uint8_t>(number);
}

bool Recording(const ClientRec& client) { return recorder.mode != TraceDataMode::None && client.traced; }

// True when the client is traced and both writes succeeded; a failed write has ended the trace.
bool TraceRecord(ClientRec& client, TraceRecordType type, std::span<const uint8_t> body) {
  if (!Recording(client)) return false;
  WriteRecord(ConnectionOf(client), type, body);
  return recorder.mode != TraceDataMode::None;
}

void TraceAtom(uint32_t atom, const std::string& name) {
  base::ByteWriter body;
  body.U32(atom).U32(static_cast<uint32_t>(name.size())).Text(name);
  WriteRecord(0, TraceRecordType::Atom, body.View());
}

void TraceNewAtoms() {
  while (const std::string* name = NameForAtom(recorder.nextAtom)) {
    TraceAtom(recorder.nextAtom, *name);
    ++recorder.nextAtom;
  }
}

// The request's length field, 0 for a big request, which is recorded without its bytes.
uint16_t RecordedLength(const ClientRec& client) {
  const std::span<uint8_t> request = client.Request();
  if (request.size() < 4) return 0;
  const uint16_t field = static_cast<uint16_t>(request[2] | request[3] << 8);
  return static_cast<uint16_t>(std::min<size_t>(field, request.size() / 4));
}

void TraceRequest(ClientRec& client, TraceRecordType type, uint16_t length) {
  constexpr size_t kRequestPrefix = 4;
  constexpr size_t kGlxRequestPrefix = 8;
  const size_t prefix = type == TraceRecordType::GlxRequest ? kGlxRequestPrefix : kRequestPrefix;
  const std::span<const uint8_t> request = client.Request().first(size_t{length} * 4);
  std::vector<uint8_t>& body = recorder.requestBody;
  body.resize(prefix + request.size());
  const std::span<uint8_t> view{body};
  PutU16(view, static_cast<uint16_t>(client.sequence));
  PutU16(view.subspan(2), length);
  if (type == TraceRecordType::GlxRequest) PutU32(view.subspan(4), client.swapped ? 1 : 0);
  std::ranges::copy(request, view.begin() + static_cast<std::ptrdiff_t>(prefix));
  MaskRequestSecrets(view.subspan(prefix), recorder.secrets);
  // The end record compares with the tick that the request record holds.
  recorder.lastRequestTick = WriteRecord(ConnectionOf(client), type, body);
  // The reader knows only the opcode that the record holds: a big request's record holds none, and its reply is
  // framed as the reply to opcode 0.
  if (type == TraceRecordType::GlxRequest)
    recorder.lastGlxOpcode = request.size() > 1 ? request[1] : 0;
  else
    recorder.lastRequestOpcode = request.empty() ? 0 : request[0];
}

void TraceEndRequest(ClientRec& client, TraceRecordType type) {
  if (Recording(client) && SystemTickCount() != recorder.lastRequestTick) TraceRecord(client, type, {});
}

bool IsUnknownOpcode(uint8_t opcode) {
  constexpr uint8_t kLastCoreOpcode = 119;
  constexpr uint8_t kNoOperation = 127;
  if (opcode >= kFirstExtensionOpcode) return ExtensionOfOpcode(opcode) == nullptr;
  return opcode == 0 || (opcode > kLastCoreOpcode && opcode != kNoOperation);
}

// Whoever interns them, the new atoms are written, so that the file names every atom that a traced client meets.
Status TraceInternAtom(ClientRec& client) {
  if (Recording(client)) TraceRequest(client, TraceRecordType::Request, RecordedLength(client));
  const Status status = RunRequestBelow(RequestLayer::Trace, client);
  if (recorder.mode != TraceDataMode::None) TraceNewAtoms();
  return status;
}

Status TraceRequestLayer(ClientRec& client) {
  const uint8_t opcode = client.MajorOpcode();
  if (opcode == kInternAtom) return TraceInternAtom(client);
  if (!Recording(client)) return RunRequestBelow(RequestLayer::Trace, client);
  const bool glx = recorder.glxOpcode != 0 && opcode == recorder.glxOpcode;
  const TraceRecordType type = glx ? TraceRecordType::GlxRequest : TraceRecordType::Request;
  TraceRequest(client, type, IsUnknownOpcode(opcode) ? 1 : RecordedLength(client));
  const Status status = RunRequestBelow(RequestLayer::Trace, client);
  TraceEndRequest(client, glx ? TraceRecordType::EndGlxRequest : TraceRecordType::EndRequest);
  return status;
}

// True when the record was written.
bool TraceReply(ClientRec& client, std::span<const uint8_t> fixedPart) {
  if (!Recording(client) || fixedPart.size() < kXMessage) return false;
  const uint32_t length =
      static_cast<uint32_t>(fixedPart[4] | fixedPart[5] << 8 | fixedPart[6] << 16 | uint32_t{fixedPart[7]} << 24);
  const bool glx = recorder.glxOpcode != 0 && client.MajorOpcode() == recorder.glxOpcode;
  // The reader frames the record by the last request record, so it gets exactly that many bytes.
  const uint8_t lastOpcode = glx ? recorder.lastGlxOpcode : recorder.lastRequestOpcode;
  const uint64_t size = kXMessage + ExtraReplyLength(recorder.mode, lastOpcode, fixedPart[0], length);
  const size_t taken = static_cast<size_t>(std::min<uint64_t>(size, fixedPart.size()));
  WriteRecord(ConnectionOf(client), glx ? TraceRecordType::GlxReply : TraceRecordType::Reply, fixedPart.first(taken));
  if (recorder.mode == TraceDataMode::None) return false;
  recorder.owed = size - taken;
  return true;
}

void TraceMessageData(ClientRec& client, std::span<const uint8_t> data) {
  if (!Recording(client) || recorder.owed == 0) return;
  const size_t taken = static_cast<size_t>(std::min<uint64_t>(recorder.owed, data.size()));
  if (ReplyDataIsSecret(client.MajorOpcode(), client.MinorOpcode(), recorder.secrets))
    AppendZeros(taken);
  else
    Append(data.first(taken));
  recorder.owed -= taken;
}

void TraceClientEvent(ClientRec& client, const EventRec& event) {
  TraceRecord(client, TraceRecordType::EventOrError, BytesOf(event));
}

void TraceConnectionOpen(ClientRec& client, std::span<const uint8_t> request) {
  if (!Recording(client) || request.size() < 16) return;
  std::vector<uint8_t> body(request.begin(), request.end());
  const size_t units = std::max<size_t>(1, body[2] | body[3] << 8);
  body.resize(units * 4);
  TraceRecord(client, TraceRecordType::ConnectionOpen, body);
}

void TraceConnSetupRefused(ClientRec& client, std::span<const uint8_t> part) {
  if (!Recording(client)) return;
  if (!recorder.refusedPrefixWritten) {
    std::vector<uint8_t> prefix(part.begin(), part.end());
    prefix.resize(8);
    recorder.refusedReasonLength = prefix[1];
    recorder.refusedPrefixWritten = true;
    TraceRecord(client, TraceRecordType::ConnSetupRefused, prefix);
    return;
  }
  recorder.refusedPrefixWritten = false;
  std::vector<uint8_t> reason(part.begin(), part.end());
  reason.resize(recorder.refusedReasonLength);
  TraceRecord(client, TraceRecordType::ConnSetupRefused, reason);
}

void TraceConnSetup(ClientRec& client, std::span<const uint8_t> prefix, std::span<const uint8_t> block) {
  if (!Recording(client) || prefix.size() < 8) return;
  TraceRecord(client, TraceRecordType::ConnSetup, prefix.first(8));
  std::vector<uint8_t> data(block.begin(), block.end());
  data.resize(size_t{static_cast<uint16_t>(prefix[6] | prefix[7] << 8)} * 4);
  TraceRecord(client, TraceRecordType::ConnSetup, data);
}

void TraceClientGone(ClientRec& client) { TraceRecord(client, TraceRecordType::ClientGone, {}); }

void WriteFileHeader() {
  base::ByteWriter header;
  header.U8(0).U8(static_cast<uint8_t>(TraceRecordType::FileHeader));
  header.U8(static_cast<uint8_t>(recorder.mode)).U8(kTraceFormatVersion);
  header.U32(static_cast<uint32_t>(std::time(nullptr)));
  Append(header.View());
}

void WriteDisplayFacts(const std::vector<DisplayFact>& facts) {
  for (const DisplayFact& fact : facts) {
    const std::string text = fact.text.substr(0, kLongestFactText);
    base::ByteWriter body;
    body.U16(fact.id).U16(static_cast<uint16_t>(text.size())).Text(text);
    WriteRecord(0, TraceRecordType::DisplayFact, body.View());
  }
}

void WriteSetting(int id, SettingRecordKind kind, std::string value) {
  value = value.substr(0, kLongestSettingText);
  base::ByteWriter body;
  body.U32(static_cast<uint32_t>(id)).U16(static_cast<uint16_t>(kind)).U16(static_cast<uint16_t>(value.size()));
  body.Text(value);
  WriteRecord(0, TraceRecordType::Setting, body.View());
}

void WriteSettings(const TraceStartInfo& info) {
  for (const NumericSettingInfo& setting : kNumericSettings) {
    const int id = static_cast<int>(setting.id);
    const int32_t value = StoredSetting(setting.id);
    const int32_t initial = info.numericDefault ? info.numericDefault(id) : setting.initial;
    WriteSetting(id, value == initial ? SettingRecordKind::NumericDefault : SettingRecordKind::NumericChanged,
                 std::to_string(value));
  }
  for (const StringSettingInfo& setting : kStringSettings) {
    const int id = static_cast<int>(setting.id);
    std::string value = StoredSetting(setting.id);
    const std::string initial = info.stringDefault ? info.stringDefault(id) : std::string(setting.initial);
    const SettingRecordKind kind =
        value == initial ? SettingRecordKind::StringDefault : SettingRecordKind::StringChanged;
    // A secret keeps only its length.
    if (IsSecret(setting.id)) std::ranges::fill(value, '\0');
    WriteSetting(id, kind, value);
  }
}

void RestoreVector() { SetRequestLayer(RequestLayer::Trace, nullptr); }

void Close() {
  SettleReply();
  if (recorder.mode == TraceDataMode::None) return;  // a failed write has closed the file
  const bool closed = recorder.sink && recorder.sink->Close();
  recorder.sink.reset();
  if (!closed) LogInformationMessage(Message::TraceFileFailed, "close failed");
}

void StopAfterFailure() {
  if (recorder.mode == TraceDataMode::None) return;
  recorder.mode = TraceDataMode::None;
  traceHooks.traceRunning = false;
  recorder.owed = 0;
  if (recorder.sink) recorder.sink->Close();
  recorder.sink.reset();
  SelectTracedClients({});
  RestoreVector();
  LogInformationMessage(Message::TraceWriteFailed);
  if (traceWriteFailed) traceWriteFailed();
}

}  // namespace

TraceDataMode TraceMode() { return recorder.mode; }

void SelectTracedClients(TraceStartFlags flags) {
  recorder.allClients = flags.Has(TraceStartFlag::AllClients);
  recorder.nextClient = flags.Has(TraceStartFlag::NextClient);
  recorder.keep = flags.Has(TraceStartFlag::KeepSelection);
  if (recorder.keep) return;
  ForEachClient([](ClientRec& client) { client.traced = recorder.allClients; });
  // Only a pick marks the server, and its mark goes with the choice it was made for.
  if (ClientRec* server = clientTable.slots[0]) server->traced = false;
}

void InitClientTrace(ClientRec& client) {
  client.traced = recorder.allClients || recorder.nextClient;
  recorder.nextClient = false;
}

bool StartProtocolTrace(std::unique_ptr<TraceSink> sink, TraceStartFlags flags, const TraceStartInfo& info) {
  if (recorder.mode != TraceDataMode::None || !sink) return false;
  recorder.sink = std::move(sink);
  recorder.mode = flags.Has(TraceStartFlag::FullData) ? TraceDataMode::Full : TraceDataMode::Partial;
  recorder.nextAtom = 1;
  recorder.owed = 0;
  recorder.lastRequestOpcode = 0;
  recorder.lastGlxOpcode = 0;
  recorder.refusedPrefixWritten = false;
  const ExtensionEntry* glx = SettingOn(Setting::EnableGlx) ? FindExtension("GLX") : nullptr;
  recorder.glxOpcode = glx ? glx->majorOpcode : 0;
  const auto opcodeOf = [](std::string_view name) {
    const ExtensionEntry* extension = FindExtension(name);
    return extension ? extension->majorOpcode : uint8_t{0};
  };
  recorder.secrets = {.security = opcodeOf("SECURITY"), .print = opcodeOf("ZYV_XPrint")};
  WriteFileHeader();
  WriteDisplayFacts(info.facts);
  WriteSettings(info);
  TraceNewAtoms();
  // A failed write has ended the trace already.
  if (recorder.mode == TraceDataMode::None) return false;
  SelectTracedClients(flags);
  SetRequestLayer(RequestLayer::Trace, &TraceRequestLayer);
  traceHooks.traceRunning = true;
  return true;
}

bool StopProtocolTrace() {
  if (recorder.mode == TraceDataMode::None) return true;
  traceHooks.traceRunning = false;
  Close();
  recorder.mode = TraceDataMode::None;
  SelectTracedClients({});
  RestoreVector();
  return true;
}

void EndProtocolTrace() { StopProtocolTrace(); }

bool TraceClientOfWindowAt(int x, int y, uint32_t pickedWindow) {
  WindowRec& found = XYToWindow(Offset{x, y});
  uint32_t window = found.id;
  if (!found.parent) {
    if (pickedWindow == 0 || pickedWindow == window) return false;
    window = pickedWindow;
  }
  // A window of the server's own marks the server, which sends nothing to record.
  ClientRec* owner = ClientOf(window);
  if (!owner) return false;
  owner->traced = true;
  return true;
}

void InstallTraceRecorder() {
  traceHooks.InitClientTrace = &InitClientTrace;
  traceHooks.TraceClientGone = &TraceClientGone;
  traceHooks.EndProtocolTrace = &EndProtocolTrace;
  traceHooks.TraceConnectionOpen = &TraceConnectionOpen;
  traceHooks.TraceConnSetupRefused = &TraceConnSetupRefused;
  traceHooks.TraceConnSetup = &TraceConnSetup;
  traceHooks.TraceReply = &TraceReply;
  traceHooks.TraceMessageData = &TraceMessageData;
  traceHooks.TraceClientEvent = &TraceClientEvent;
}

}  // namespace xserver::trace
