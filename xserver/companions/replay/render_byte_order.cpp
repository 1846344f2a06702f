/*
 * Rewrites GL render commands from the other byte order into little-endian, within the recorded
 * requests themselves. A Render request is walked command by command and cut at the first one that
 * fails. A RenderLarge command is joined from its pieces first, because a field may straddle two
 * of them, and is spread back afterwards. Both paths look up the opcode and leave the fields to
 * glx::PrepareCommand, while the command headers are turned here.
 */
#include "xserver/companions/replay/render_byte_order.h"

#include <algorithm>

#include "xserver/ext/glx/render_commands.h"
#include "xserver/trace/report/message_view.h"

namespace xserver::replay {
namespace {

constexpr size_t kRenderCommandsAt = 8;
constexpr size_t kLargeDataAt = 16;
constexpr size_t kLargeBytesAt = 12;     // the piece's byte count
constexpr size_t kLargeHeaderBytes = 8;  // u32 length, u32 opcode

void Reverse(std::span<uint8_t> field) { std::reverse(field.begin(), field.end()); }

void PutU16(std::span<uint8_t> at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

void TurnRenderCommands(std::vector<uint8_t>& request) {
  if (request.size() < kRenderCommandsAt) return;
  const std::span<uint8_t> commands = std::span(request).subspan(kRenderCommandsAt);
  size_t done = 0;
  while (commands.size() - done >= glx::kRenderHeaderBytes) {
    const std::span<uint8_t> rest = commands.subspan(done);
    const glx::RenderCommandHeader header = glx::ReadRenderHeader(rest, true);
    // A length of 0 would keep the loop from advancing, and one beyond the rest would reach
    // outside the request.
    if (header.length < glx::kRenderHeaderBytes || header.length % 4 != 0 || header.length > rest.size()) break;
    const glx::GlCommandLayout* command = glx::FindGlCommand(header.opcode);
    const std::span<uint8_t> fields = rest.subspan(glx::kRenderHeaderBytes, header.length - glx::kRenderHeaderBytes);
    if (!command || !glx::PrepareCommand(*command, fields, true)) break;
    PutU16(rest.first(2), header.length);
    PutU16(rest.subspan(2, 2), header.opcode);
    done += header.length;
  }
  if (done == commands.size()) return;
  // Only the turned commands stay, and the length field, in words, has to follow: after one
  // 20-byte command the request is 28 bytes long and the field 7.
  request.resize(kRenderCommandsAt + done);
  PutU16(std::span(request).subspan(2, 2), static_cast<uint16_t>(request.size() / 4));
}

namespace {

// The data of a RenderLarge piece, as its byte count gives it.
std::span<uint8_t> LargePieceData(std::vector<uint8_t>& request) {
  const uint64_t bytes = trace::MessageView{request}.U32(kLargeBytesAt);
  // The size is tested first, so that the subtraction cannot wrap.
  if (request.size() < kLargeDataAt || bytes > request.size() - kLargeDataAt) return {};
  return std::span(request).subspan(kLargeDataAt, static_cast<size_t>(bytes));
}

}  // namespace

void TurnLargeCommand(std::span<std::vector<uint8_t>* const> pieces) {
  std::vector<uint8_t> whole;
  for (std::vector<uint8_t>* const piece : pieces) {
    const std::span<const uint8_t> data = LargePieceData(*piece);
    whole.insert(whole.end(), data.begin(), data.end());
  }
  if (whole.size() < kLargeHeaderBytes) return;
  Reverse(std::span(whole).first(4));
  Reverse(std::span(whole).subspan(4, 4));
  const trace::MessageView header{whole};
  const uint32_t length = header.U32(0);
  const glx::GlCommandLayout* command = glx::FindGlCommand(header.U32(4));
  if (!command || length < kLargeHeaderBytes || length > whole.size()) return;
  const std::span<uint8_t> fields = std::span(whole).subspan(kLargeHeaderBytes, length - kLargeHeaderBytes);
  // Up to here only the joined copy has changed, so a failure leaves the pieces as they were.
  if (!glx::PrepareCommand(*command, fields, true)) return;
  size_t at = 0;
  // The pieces' byte counts are unchanged, so pieces of 16 and 8 bytes take back the whole from
  // offsets 0 and 16.
  for (std::vector<uint8_t>* const piece : pieces) {
    const std::span<uint8_t> data = LargePieceData(*piece);
    std::copy_n(whole.begin() + static_cast<std::ptrdiff_t>(at), data.size(), data.begin());
    at += data.size();
  }
}

}  // namespace xserver::replay
