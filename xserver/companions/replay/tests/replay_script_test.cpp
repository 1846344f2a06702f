// What a replay sends for a trace file.
#include "xserver/companions/replay/replay_script.h"

#include <gtest/gtest.h>

#include "base/byte_writer.h"
#include "xserver/companions/replay/resource_ids.h"

namespace xserver::replay {
namespace {

TEST(ReplayScript, EachClientOpensAndSendsItsRequestsWithMovedIds) {
  base::ByteWriter file;
  file.U8(0).U8(7).U8(1).U8(5).U32(0);
  const auto record = [&](uint8_t connection, uint8_t type) { file.U8(connection).U8(type).U32(0); };
  record(3, 8);
  file.U8(2).U8(0).U16(4).U8('l').U8(0).U16(11).U16(0).U16(0).U16(0).U16(0);
  record(3, 5);
  file.U8(1).U8(0).U16(11).U16(0).U16(2);
  record(3, 5);
  file.U32(7).U32(0x00400000);
  record(3, 2);  // MapWindow of the client's window 0x00400001
  file.U16(1).U16(2).U8(8).U8(0).U16(2).U32(0x00400001);
  record(3, 2);  // a request that only its first four bytes were kept of
  file.U16(2).U16(1).U8(200).U8(0).U16(5);
  record(3, 1);  // the reply to the GetWindowAttributes that is not there; framing only
  file.U8(1).Zeros(31);
  trace::BytesInput input{file.View()};
  const ReplayScript script = ReadReplayScript(input);
  ASSERT_EQ(script.clients.size(), 1u);
  EXPECT_EQ(script.clients[0].idBase, 0x00400000u);
  ASSERT_EQ(script.steps.size(), 2u);
  EXPECT_TRUE(script.steps[0].opens);
  std::vector<uint8_t> request = script.steps[1].request;
  ASSERT_EQ(request.size(), 8u);
  MoveResourceIds(request, script.clients[0].idBase, 0x003FFFFF, 0x00600000);
  EXPECT_EQ(request, (std::vector<uint8_t>{8, 0, 2, 0, 0x01, 0x00, 0x60, 0x00}));
}

// Only the id fields of a core request move; coordinates and pixels in the client's range stay.
TEST(ReplayScript, OnlyIdFieldsOfCoreRequestsMove) {
  constexpr uint32_t kOld = 0x00400000, kMask = 0x003FFFFF, kNew = 0x00800000;
  const auto move = [&](base::ByteWriter& request) {
    std::vector<uint8_t> bytes = request.Take();
    MoveResourceIds(bytes, kOld, kMask, kNew);
    return bytes;
  };
  base::ByteWriter polyLine;  // drawable, gc, then the point (10, 100), whose word lies in the old range
  polyLine.U8(65).U8(0).U16(4).U32(0x00400001).U32(0x00400002).U16(10).U16(100);
  base::ByteWriter movedLine;
  movedLine.U8(65).U8(0).U16(4).U32(0x00800001).U32(0x00800002).U16(10).U16(100);
  EXPECT_EQ(move(polyLine), movedLine.Take());

  base::ByteWriter createGc;  // foreground 0x00505050 and font 0x00400003
  createGc.U8(55).U8(0).U16(6).U32(0x00400002).U32(0x00000123).U32(0x4004).U32(0x00505050).U32(0x00400003);
  base::ByteWriter movedGc;
  movedGc.U8(55).U8(0).U16(6).U32(0x00800002).U32(0x00000123).U32(0x4004).U32(0x00505050).U32(0x00800003);
  EXPECT_EQ(move(createGc), movedGc.Take());

  base::ByteWriter grab;  // window, event mask and modes, confine-to, cursor, and a time in the old range
  grab.U8(26).U8(0).U16(6).U32(0x00400001).U16(4).U8(1).U8(1).U32(0x00400002).U32(0x00400003).U32(0x00400004);
  base::ByteWriter movedGrab;
  movedGrab.U8(26).U8(0).U16(6).U32(0x00800001).U16(4).U8(1).U8(1).U32(0x00800002).U32(0x00800003).U32(0x00400004);
  EXPECT_EQ(move(grab), movedGrab.Take());

  base::ByteWriter configure;  // x 0x00400000 as a 16-bit pair, then the sibling
  configure.U8(12).U8(0).U16(5).U32(0x00400001).U16(0x21).U16(0).U32(0x00400000).U32(0x00400005);
  base::ByteWriter movedConfigure;
  movedConfigure.U8(12).U8(0).U16(5).U32(0x00800001).U16(0x21).U16(0).U32(0x00400000).U32(0x00800005);
  EXPECT_EQ(move(configure), movedConfigure.Take());
}

// The ids that a property of an id type holds move; the words of other properties stay.
TEST(ReplayScript, IdsInPropertiesOfIdTypesMove) {
  constexpr uint32_t kOld = 0x00400000, kMask = 0x003FFFFF, kNew = 0x00800000;
  const auto changeProperty = [](uint32_t window, uint32_t type, std::initializer_list<uint32_t> words) {
    base::ByteWriter request;
    request.U8(18).U8(0).U16(static_cast<uint16_t>(6 + words.size())).U32(window).U32(300).U32(type);
    request.U8(32).Zeros(3).U32(static_cast<uint32_t>(words.size()));
    for (const uint32_t word : words) request.U32(word);
    return request.Take();
  };
  struct Case {
    uint32_t type;
    std::initializer_list<uint32_t> before, after;
  } const cases[] = {
      {33, {0x00400005, 0x00000100}, {0x00800005, 0x00000100}},  // WINDOW
      {6, {0x00400005}, {0x00400005}},                           // CARDINAL
      {35,
       {0x47, 1, 1, 0x00400007, 0x00400008, 0x00400009, 0x0040000A, 0x0040000B, 0x0040000C},
       {0x47, 1, 1, 0x00800007, 0x00800008, 0x00400009, 0x0040000A, 0x0080000B, 0x0080000C}},  // WM_HINTS
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> request = changeProperty(0x00400001, c.type, c.before);
    MoveResourceIds(request, kOld, kMask, kNew);
    EXPECT_EQ(request, changeProperty(0x00800001, c.type, c.after)) << "type " << c.type;
  }
}

// The font of each font shift of PolyText, which the protocol holds most significant byte first, and the windows that
// a sent event names move; the text and the event's other fields stay.
TEST(ReplayScript, FontsOfTextItemsAndWindowsOfSentEventsMove) {
  constexpr uint32_t kOld = 0x00400000, kMask = 0x003FFFFF, kNew = 0x00800000;
  const auto polyText = [](uint8_t opcode, uint32_t font) {
    base::ByteWriter request;
    request.U8(opcode).U8(0).U16(0).U32(0x00400001).U32(0x00400002).U16(5).U16(20);
    request.U8(2).U8(0);  // two characters, the second of which would read as a font shift if skipped short
    if (opcode == 75)
      request.U16(0x00FF).U16(0x0040);
    else
      request.U8(0xFF).U8(0x40);
    request.U8(0xFF).U8(font >> 24).U8(font >> 16).U8(font >> 8).U8(font);
    request.U8(1).U8(3).U8('x');
    while (request.Size() % 4 != 0) request.U8(0);
    request.PatchU16(2, static_cast<uint16_t>(request.Size() / 4));
    return request.Take();
  };
  for (const uint8_t opcode : {74, 75}) {
    std::vector<uint8_t> request = polyText(opcode, 0x00400003);
    MoveResourceIds(request, kOld, kMask, kNew);
    std::vector<uint8_t> expected = polyText(opcode, 0x00800003);
    for (const size_t at : {4, 8}) expected[at + 2] = 0x80;  // drawable and gc
    EXPECT_EQ(request, expected) << "opcode " << int{opcode};
  }

  const auto sendEvent = [](uint8_t code, std::initializer_list<uint32_t> words) {
    base::ByteWriter request;
    request.U8(25).U8(0).U16(11).U32(0x00400001).U32(0).U8(code).U8(0).U16(7);
    for (const uint32_t word : words) request.U32(word);
    while (request.Size() < 44) request.U8(0);
    return request.Take();
  };
  struct Case {
    uint8_t code;
    std::initializer_list<uint32_t> before, after;  // the event's words after its first
  } const cases[] = {
      {22, {0x00400005, 0x00400006, 0x00400007, 0x00400008}, {0x00800005, 0x00800006, 0x00800007, 0x00400008}},
      {0x80 | 33, {0x00400005, 0x00400006}, {0x00800005, 0x00400006}},  // ClientMessage, sent
      {2, {0x00400004, 0x00000100, 0x00400005, 0x00400006}, {0x00400004, 0x00000100, 0x00800005, 0x00800006}},
      {30, {0x00400004, 0x00400005, 0x00400006, 0x00400007}, {0x00400004, 0x00800005, 0x00800006, 0x00400007}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> request = sendEvent(c.code, c.before);
    MoveResourceIds(request, kOld, kMask, kNew);
    std::vector<uint8_t> expected = sendEvent(c.code, c.after);
    expected[6] = 0x80;  // the destination
    EXPECT_EQ(request, expected) << "event " << int{c.code};
  }
}

// A client of the other byte order has its GLX requests recorded in the server's order, but for the render commands
// inside, which are turned to the server's order as the file is read; those of a large command once it is whole.
TEST(ReplayScript, RenderCommandsOfAClientOfTheOtherByteOrderAreTurned) {
  base::ByteWriter file;
  file.U8(0).U8(7).U8(2).U8(5).U32(0);
  const auto record = [&](uint8_t type) { file.U8(3).U8(type).U32(0); };
  record(8);
  file.U8(2).U8(0).U16(4).U8('B').U8(0).U16(11).U16(0).U16(0).U16(0).U16(0);
  const auto glxRequest = [&](bool swapped, uint8_t minor, const base::ByteWriter& data) {
    record(15);
    const uint16_t length = static_cast<uint16_t>(2 + data.Size() / 4);
    file.U16(1).U16(length).U32(swapped ? 1 : 0).U8(143).U8(minor).U16(length).U32(7).Bytes(data.View());
  };
  const auto clearColor = [](base::ByteOrder order) {
    base::ByteWriter command(order);
    command.U16(20).U16(130).F32(1.0f).F32(0.5f).F32(0.0f).F32(1.0f);
    return command;
  };
  const base::ByteWriter big = clearColor(base::ByteOrder::Big), little = clearColor(base::ByteOrder::Little);
  glxRequest(true, 1, big);
  glxRequest(false, 1, little);
  // The same command in two pieces: its 8-byte header and red and green, then blue and alpha.
  const auto largeCommand = [](base::ByteOrder order) {
    base::ByteWriter command(order);
    command.U32(24).U32(130).F32(1.0f).F32(0.5f).F32(0.0f).F32(1.0f);
    return command.Take();
  };
  const std::vector<uint8_t> bigLarge = largeCommand(base::ByteOrder::Big);
  const std::vector<uint8_t> littleLarge = largeCommand(base::ByteOrder::Little);
  const auto piece = [](uint16_t number, std::span<const uint8_t> data) {
    base::ByteWriter fields;
    fields.U16(number).U16(2).U32(static_cast<uint32_t>(data.size())).Bytes(data);
    return fields;
  };
  glxRequest(true, 2, piece(1, std::span(bigLarge).first(16)));
  glxRequest(true, 2, piece(2, std::span(bigLarge).subspan(16)));
  trace::BytesInput input{file.View()};
  const ReplayScript script = ReadReplayScript(input);
  ASSERT_EQ(script.steps.size(), 5u);
  const auto expected = [](uint8_t minor, const base::ByteWriter& data) {
    base::ByteWriter request;
    request.U8(143).U8(minor).U16(static_cast<uint16_t>(2 + data.Size() / 4)).U32(7).Bytes(data.View());
    return request.Take();
  };
  EXPECT_EQ(script.steps[1].request, expected(1, little));
  EXPECT_EQ(script.steps[2].request, expected(1, little));
  EXPECT_EQ(script.steps[3].request, expected(2, piece(1, std::span(littleLarge).first(16))));
  EXPECT_EQ(script.steps[4].request, expected(2, piece(2, std::span(littleLarge).subspan(16))));
}

// The options of the command line as the trace dialog builds it; a name that holds an option's letters after a dash
// is not taken for the option.
TEST(ReplayScript, CommandLineOptionsAreTheQuotedTextsAfterTheirSwitches) {
  const std::string line = " -s\"C:\\my-files\\a-s.ini\"  -f\"C:\\x-f\\t.trc\"";
  EXPECT_EQ(CommandLineOption(line, 's'), "C:\\my-files\\a-s.ini");
  EXPECT_EQ(CommandLineOption(line, 'f'), "C:\\x-f\\t.trc");
  EXPECT_EQ(CommandLineOption("-fplain.trc -s\"\"", 'f'), "plain.trc");
  EXPECT_EQ(CommandLineOption("-fplain.trc -s\"\"", 's'), "");
  EXPECT_EQ(CommandLineOption(" -s\"unended", 's'), "unended");
  EXPECT_EQ(CommandLineOption(" -s\"a\"", 'f'), "");
}

}  // namespace
}  // namespace xserver::replay
