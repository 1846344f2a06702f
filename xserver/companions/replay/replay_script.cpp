#include "xserver/companions/replay/replay_script.h"

#include <algorithm>
#include <array>
#include <map>

#include "base/byte_writer.h"
#include "xserver/companions/replay/render_byte_order.h"
#include "xserver/trace/report/message_view.h"

namespace xserver::replay {
namespace {

constexpr uint16_t kProtocolMajor = 11;
constexpr size_t kRequestPrefix = 4;
constexpr size_t kResourceBaseAt = 12;  // in the prefix and data of a set-up reply
constexpr size_t kResourceMaskAt = 16;

// GLX requests. The record of a client of the other byte order holds each request in the server's order but for
// the render commands inside Render and RenderLarge, which are still in the client's.
constexpr uint8_t kGlxRender = 1;
constexpr uint8_t kGlxRenderLarge = 2;
constexpr size_t kGlxRecordPrefix = 8;
constexpr size_t kLargePieceAt = 8;  // piece number and count, u16 each

// The pieces read so far of a client's large command of the other byte order.
struct LargeCommandPieces {
  std::vector<size_t> steps;
};

void TurnGlxRequest(ReplayScript& script, std::map<size_t, LargeCommandPieces>& large) {
  ReplayStep& step = script.steps.back();
  const trace::MessageView request{step.request};
  if (request.U8(1) == kGlxRender) return TurnRenderCommands(step.request);
  if (request.U8(1) != kGlxRenderLarge) return;
  const uint16_t number = request.U16(kLargePieceAt);
  const uint16_t count = request.U16(kLargePieceAt + 2);
  LargeCommandPieces& pieces = large[step.client];
  if (number == 1) pieces.steps.clear();
  pieces.steps.push_back(script.steps.size() - 1);
  if (number < count) return;
  std::vector<std::vector<uint8_t>*> requests;
  for (const size_t piece : pieces.steps) requests.push_back(&script.steps[piece].request);
  TurnLargeCommand(requests);
  large.erase(step.client);
}

}  // namespace

ReplayScript ReadReplayScript(trace::TraceInput& input) {
  ReplayScript script;
  trace::TraceRecordStream stream{input};
  std::map<uint8_t, size_t> current;           // connection number -> client
  std::map<size_t, LargeCommandPieces> large;  // client -> the pieces of its large command of the other byte order
  trace::TraceRecord record;
  while (stream.Next(record) == trace::RecordStatus::Record) {
    const trace::MessageView body{record.body};
    switch (trace::TraceRecordType{record.type}) {
      case trace::TraceRecordType::ConnectionOpen:
        current[record.connection] = script.clients.size();
        script.clients.push_back({record.connection});
        script.steps.push_back({script.clients.size() - 1, true, {}});
        break;
      case trace::TraceRecordType::ConnSetup:
        if (const auto found = current.find(record.connection); found != current.end() && body.U8(0) != 0) {
          script.clients[found->second].idBase = body.U32(kResourceBaseAt);
          script.clients[found->second].idMask = body.U32(kResourceMaskAt);
        }
        break;
      case trace::TraceRecordType::Request:
      case trace::TraceRecordType::GlxRequest: {
        const auto found = current.find(record.connection);
        const bool glx = record.type == static_cast<uint8_t>(trace::TraceRecordType::GlxRequest);
        const size_t prefix = glx ? kGlxRecordPrefix : 4;
        // A request recorded without its bytes, or cut short, cannot be sent again.
        if (found == current.end() || body.U16(2) == 0 || body.Size() < prefix + kRequestPrefix) break;
        const auto bytes = record.body.subspan(prefix);
        if (body.U16(2) == 1 && bytes.size() == 4 && bytes[2] != 1) break;
        script.steps.push_back({found->second, false, {bytes.begin(), bytes.end()}});
        if (glx && body.U32(4) != 0) TurnGlxRequest(script, large);
        break;
      }
      case trace::TraceRecordType::ClientGone:
        current.erase(record.connection);
        break;
      default:
        break;
    }
  }
  return script;
}

std::string CommandLineOption(std::string_view line, char name) {
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const bool option = line[at] == '-' && at + 1 < line.size();
    const char found = option ? line[at + 1] : '\0';
    at += option ? 2 : 0;
    std::string value;
    if (at < line.size() && line[at] == '"') {
      const size_t end = std::min(line.find('"', at + 1), line.size());
      value = line.substr(at + 1, end - at - 1);
      at = end + 1;
    } else {
      const size_t end = std::min(line.find(' ', at), line.size());
      value = line.substr(at, end - at);
      at = end;
    }
    if (option && found == name) return value;
  }
  return {};
}

std::vector<uint8_t> ConnectionRequest() {
  base::ByteWriter request;
  request.U8('l').U8(0).U16(kProtocolMajor).U16(0).U16(0).U16(0).U16(0);
  return request.Take();
}

}  // namespace xserver::replay
