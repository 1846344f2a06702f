#include "xserver/ext/glx/render_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/byte_writer.h"

namespace xserver::glx {
namespace {

using base::ByteOrder;

struct Seen {
  uint16_t opcode;
  std::vector<uint8_t> fields;
  bool operator==(const Seen&) const = default;
};

std::pair<RenderResult, std::vector<Seen>> Walk(const base::ByteWriter& commands) {
  std::vector<uint8_t> bytes(commands.View().begin(), commands.View().end());
  std::vector<Seen> seen;
  const RenderResult result =
      WalkRenderCommands(bytes, commands.Order() == ByteOrder::Big, [&](const GlCommandLayout& command, auto fields) {
        seen.push_back({command.opcode, {fields.begin(), fields.end()}});
      });
  return {result, seen};
}

// What the executor is handed: the fields in the server's byte order.
std::vector<uint8_t> Native(const base::ByteWriter& fields) { return {fields.View().begin(), fields.View().end()}; }

TEST(RenderCommands, HandsOnCommandsInTheServersOrder) {
  for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
    base::ByteWriter commands{order};
    commands.U16(52).U16(182).F64(-1).F64(1).F64(-2).F64(2).F64(0).F64(9);   // Ortho: its doubles are unaligned
    commands.U16(20).U16(130).F32(1).F32(0.5f).F32(0).F32(1);                // ClearColor
    commands.U16(20).U16(2).U32(3).U32(0x1403).U16(7).U16(8).U16(9).U16(0);  // CallLists of three shorts
    const auto [result, seen] = Walk(commands);
    ASSERT_EQ(result, RenderResult::Done);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].fields, Native(base::ByteWriter{}.F64(-1).F64(1).F64(-2).F64(2).F64(0).F64(9)));
    EXPECT_EQ(seen[1].fields, Native(base::ByteWriter{}.F32(1).F32(0.5f).F32(0).F32(1)));
    EXPECT_EQ(seen[2].fields, Native(base::ByteWriter{}.U32(3).U32(0x1403).U16(7).U16(8).U16(9).U16(0)));
  }
}

TEST(RenderCommands, RefusesCommandsThatDoNotHoldWhatTheyClaim) {
  const auto walk = [](auto build) {
    base::ByteWriter commands;
    build(commands);
    return Walk(commands).first;
  };
  const struct {
    const char* what;
    std::function<void(base::ByteWriter&)> build;
  } kCases[] = {
      {"a million names in 16 bytes", [](auto& c) { c.U16(16).U16(2).U32(1'000'000).U32(0x1405).U32(1); }},
      {"a negative count", [](auto& c) { c.U16(12).U16(2).I32(-1).U32(0x1401); }},
      {"fields cut short", [](auto& c) { c.U16(8).U16(130).F32(1); }},
      {"a length beyond the buffer", [](auto& c) { c.U16(64).U16(127).U32(0x4000); }},
      {"a length of no whole words", [](auto& c) { c.U16(6).U16(127).U32(0x4000); }},
      {"a length of nothing", [](auto& c) { c.U16(0).U16(127); }},
      {"an opcode unknown", [](auto& c) { c.U16(4).U16(4000); }},
      {"a header cut short", [](auto& c) { c.U16(4); }},
  };
  for (const auto& [what, build] : kCases) EXPECT_EQ(walk(build), RenderResult::BadCommand) << what;
}

}  // namespace
}  // namespace xserver::glx
