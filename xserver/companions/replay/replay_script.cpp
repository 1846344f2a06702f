#include "xserver/companions/replay/replay_script.h"

#include <array>
#include <map>

#include "base/byte_writer.h"
#include "xserver/trace/report/message_view.h"

namespace xserver::replay {
namespace {

constexpr uint16_t kProtocolMajor = 11;
constexpr size_t kRequestPrefix = 4;
constexpr size_t kResourceBaseAt = 12;  // in the prefix and data of a set-up reply
constexpr size_t kResourceMaskAt = 16;

}  // namespace

ReplayScript ReadReplayScript(trace::TraceInput& input) {
  ReplayScript script;
  trace::TraceRecordStream stream{input};
  std::map<uint8_t, size_t> current;  // connection number -> client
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
        const size_t prefix = record.type == static_cast<uint8_t>(trace::TraceRecordType::GlxRequest) ? 8 : 4;
        // A request recorded without its bytes, or cut short, cannot be sent again.
        if (found == current.end() || body.U16(2) == 0 || body.Size() < prefix + kRequestPrefix) break;
        const auto bytes = record.body.subspan(prefix);
        if (body.U16(2) == 1 && bytes.size() == 4 && bytes[2] != 1) break;
        script.steps.push_back({found->second, false, {bytes.begin(), bytes.end()}});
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

std::vector<uint8_t> ConnectionRequest() {
  base::ByteWriter request;
  request.U8('l').U8(0).U16(kProtocolMajor).U16(0).U16(0).U16(0).U16(0);
  return request.Take();
}

void MoveResourceIds(std::vector<uint8_t>& request, uint32_t oldBase, uint32_t mask, uint32_t newBase) {
  if (mask == 0 || oldBase == newBase) return;
  for (size_t at = kRequestPrefix; at + 4 <= request.size(); at += 4) {
    const uint32_t word = trace::MessageView{request}.U32(at);
    if ((word & ~mask) != oldBase) continue;
    const uint32_t moved = newBase | (word & mask);
    for (int i = 0; i < 4; ++i) request[at + i] = static_cast<uint8_t>(moved >> (8 * i));
  }
}

}  // namespace xserver::replay
