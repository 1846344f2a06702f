// The lines that the formatters print for messages made byte by byte, compared with the protocol's layouts.
#include "xserver/trace/report/glx_names.h"
#include "xserver/trace/report/tests/trace_bytes.h"
#include "xserver/trace/report/value_names.h"

namespace xserver::trace {
namespace {

// Builds traces from hand-made X and GLX messages, converts them and looks for the exact lines
// that the formatters print. TraceBytes wraps a message in a record, Convert runs the conversion
// with a filter, and Has searches the report for a piece of text. The order of the records
// matters, because a reply or a later piece of a large command is decoded by what earlier records
// of its connection said. Body cuts off the banner, so that a report can be compared from its
// first message heading on, and gives an empty string if there is none.
std::string Body(const std::string& report) {
  const size_t first = report.find("#1:");
  return first == std::string::npos ? "" : report.substr(first);
}

// Sets the same level for the four kinds of message and leaves the rest of the filter at its
// defaults. As the tests below show for requests, level 1 prints the heading and name, 2 adds the
// fields, 3 the items of lists and 4 a dump of the bytes.
TraceFilter AtLevel(int level) {
  TraceFilter filter;
  for (const TraceFilterKind kind :
       {TraceFilterKind::Requests, TraceFilterKind::Events, TraceFilterKind::Replies, TraceFilterKind::Errors})
    filter.SetLevel(kind, level);
  return filter;
}

TEST(TraceFormatters, NamesOfValuesCharactersAndMasks) {
  StringOutput out;
  const TraceFilter filter;
  TracePrinter printer{out, filter};
  printer.ResetForConversion();
  EXPECT_EQ(TraceValueName(printer, NameTable::Request, 200), "**EXTENSION** (200)");
  EXPECT_EQ(TraceValueName(printer, NameTable::BitGravity, 11), "**INVALID** (11)");
  EXPECT_EQ(TraceValueName(printer, NameTable::WindowId, 0x400001), "WIN 0x00400001");
  EXPECT_EQ(TraceValueName(printer, NameTable::MotifInputMode, 1), "PrimaryAppModal");
  EXPECT_EQ(TraceValueName(printer, NameTable::MotifInputMode, 2), "SystemModal");
  EXPECT_EQ(TraceValueName(printer, NameTable::MotifInputMode, 3), "FullAppModal");
  EXPECT_EQ(TraceValueName(printer, NameTable::GlxRequest, 21), "**GLX_EXTENSION** (21)");
  EXPECT_EQ(TraceValueName(printer, NameTable::GlRenderOp, 4117), "GLrop_BindTexture");
  EXPECT_EQ(TraceValueName(printer, NameTable::GlRenderOp, 4098), "**GLX_EXTENSION** (4098)");
  printer.atoms.Store(39, "WM_NAME");
  // The first name stored for an atom stays: the second Store for 39 changes nothing, and the name
  // printed is still WM_NAME.
  printer.atoms.Store(39, "OTHER");
  EXPECT_EQ(TraceValueName(printer, NameTable::AtomName, 39), "ATM 0x00000027 <WM_NAME>");
  EXPECT_EQ(TraceCharName(1), "^A");
  EXPECT_EQ(TraceCharName(65), "A");
  EXPECT_EQ(TraceCharName(127), "<del>");
  // Codes up to 255 without a printable form are shown in octal, so 255 gives 377; from 256 on the
  // form is hexadecimal.
  EXPECT_EQ(TraceCharName(255), "\\377");
  EXPECT_EQ(TraceCharName(256), "0x0100");
  // 0x8001 is bit 0, KeyPress, and bit 15, Exposure; the names come out from the lowest bit up.
  EXPECT_EQ(MaskText(MaskKind::Event, 0x8001), "KeyPress | Exposure");
  EXPECT_EQ(MaskText(MaskKind::Event, 0), "0");
}

TEST(TraceFormatters, LevelsDecideWhatARequestPrints) {
  TraceBytes file;
  base::ByteWriter map;
  // Opcode 8 with a length of 2 units of four bytes, so the message is 8 bytes long and ends with
  // its window.
  map.U8(8).U8(0).U16(2).U32(0x400001);
  file.Request(1, 7, map);
  EXPECT_EQ(Body(Convert(file.View(), AtLevel(1)).report),
            "#1: Client 1 -->    8 bytes <1000>\n\t        .....REQUEST: MapWindow\n");
  EXPECT_EQ(Body(Convert(file.View(), AtLevel(2)).report),
            "#1: Client 1 -->    8 bytes <1000>\n\t        .....REQUEST: MapWindow\n\t              window: WIN "
            "0x00400001\n");
  const std::string dumped = Convert(file.View(), AtLevel(4)).report;
  // The dump keeps the order of the bytes in the file, so window 0x00400001 shows as 01 00 40 00.
  EXPECT_TRUE(Has(dumped, "\t   Request Dump : 08 00 02 00 01 00 40 00 \n"));

  base::ByteWriter extension;
  extension.U8(130).U8(1).U16(1);
  TraceBytes other;
  // The sequence number of an extension request is printed in hexadecimal without a prefix: 0x1f
  // shows as 1f.
  other.Request(1, 0x1f, extension);
  EXPECT_TRUE(Has(Convert(other.View()).report, "\n------Extension REQUEST opcode: 130, SequenceNumber: 1f\n"));
}

TEST(TraceFormatters, ListsCountTheirItemsAndShowThemFromLevelThree) {
  base::ByteWriter points;
  // The request holds no count of its points. It follows from the length: 5 units are 20 bytes,
  // less 12 of fixed part leaves 8, and at 4 bytes a point that makes 2.
  points.U8(64).U8(0).U16(5).U32(0x400001).U32(0x400002).I16(-5).I16(7).I16(1).I16(2);
  TraceBytes file;
  file.Request(1, 1, points);
  const std::string two = Convert(file.View(), AtLevel(2)).report;
  EXPECT_TRUE(Has(two, "              points: (2)\n"));
  // Level 2 gives the count of the list but none of its coordinates.
  EXPECT_FALSE(Has(two, "-5"));
  const std::string three = Convert(file.View(), AtLevel(3)).report;
  EXPECT_TRUE(Has(three, "\t\t                   x: -5\n\t\t                   y: 7\n\t\t---\n"));

  base::ByteWriter text;  // PolyText8 with "hello", delta 2
  // The 6 units are 24 bytes: 16 of fixed part, then the item's length 5, its delta 2, the five
  // characters and one byte of padding. The padding must not be taken for another item.
  text.U8(74).U8(0).U16(6).U32(1).U32(2).U16(0).U16(0).U8(5).U8(2).Text("hello").U8(0);
  TraceBytes items;
  items.Request(1, 1, text);
  const std::string polytext = Convert(items.View()).report;
  EXPECT_TRUE(Has(polytext, "               delta: 2\n"));
  EXPECT_TRUE(Has(polytext, "  text item 8 string: \"hello\"\n"));
}

TEST(TraceFormatters, EventsErrorsAndSyntheticEvents) {
  TraceBytes file;
  base::ByteWriter sent;  // MapNotify sent with SendEvent
  // The top bit of an event's code marks it as sent by a client; the other bits, 19, name the
  // event.
  sent.U8(0x80 | 19).U8(0).U16(3).U32(0x25).U32(0x400001).U8(1).Zeros(19);
  file.Message(1, sent);
  base::ByteWriter error;  // a Value error with a value whose top bit is set
  // The bad value is printed signed, so 0xFFFFFFFE shows as -2, and the major opcode 12 is printed
  // as 0x0c.
  error.U8(0).U8(2).U16(4).U32(0xFFFFFFFE).U16(0).U8(12).Zeros(21);
  file.Message(1, error);
  base::ByteWriter extension;
  // For an event without a core name the whole byte is printed with its top bit: 0x80 + 64 is 192.
  extension.U8(0x80 | 64).Zeros(31);
  file.Message(1, extension);
  const std::string report = Convert(file.View()).report;
  EXPECT_TRUE(Has(report, ".......SYNTHETIC EVENT: MapNotify\n"));
  EXPECT_TRUE(Has(report, "   override-redirect: True\n"));
  EXPECT_TRUE(Has(report, "#2:\t\t\t\t  32 bytes <-- X11 Server client(1) <1001>\n"));
  EXPECT_TRUE(Has(report, "           bad value: -2\n"));
  EXPECT_TRUE(Has(report, "        major opcode: 0x0c\n"));
  EXPECT_TRUE(Has(report, "******* client(1) Extension Event opcode 192\n"));
}

// Counts and lengths that a 16-bit field can hold only unsigned print whole: a valid message of that size is not
// shown as a negative count with nothing after it.
TEST(TraceFormatters, CountsAndLengthsAbove32767PrintWhole) {
  TraceBytes file;
  base::ByteWriter points;  // PolyPoint of 40000 points
  points.U8(64).U8(0).U16(3 + 40000).U32(0x400001).U32(0x400002);
  // Halving the index keeps x inside a signed 16-bit coordinate. The last two points have x 19999,
  // so finding that value in the report shows that the list was printed to its end.
  for (int i = 0; i < 40000; ++i) points.I16(static_cast<int16_t>(i / 2)).I16(1);
  file.Request(1, 1, points);
  base::ByteWriter text;  // PolyText8 of 150 items of 250 characters, more than 8191 units
  // An item is 2 + 250 = 252 bytes, and 150 of them with the 16 fixed bytes make 37816 bytes or
  // 9454 units. The total divides by 4, so no padding is needed.
  text.U8(74).U8(0).U16((16 + 150 * 252) / 4).U32(1).U32(2).U16(0).U16(0);
  for (int i = 0; i < 150; ++i) text.U8(250).U8(1).Text(std::string(250, 'a' + i % 26));
  file.Request(1, 2, text);
  base::ByteWriter extents;  // QueryTextExtents of 20000 CHAR2B characters "A"
  // The 8 fixed bytes are 2 units and the 20000 characters of two bytes are 10000 more. A
  // character has its high byte first, and with that byte 0 it prints as plain A.
  extents.U8(48).U8(0).U16(2 + 10000).U32(0x500001);
  for (int i = 0; i < 20000; ++i) extents.U8(0).U8('A');
  file.Request(1, 3, extents);
  base::ByteWriter tree;
  tree.U8(15).U8(0).U16(2).U32(0x25);
  // The QueryTree request must come before its reply, since a reply does not say which request it
  // answers.
  file.Request(1, 4, tree);
  base::ByteWriter children;  // QueryTree reply with 32768 children
  // 32768 is the smallest count that would turn negative in a signed 16-bit field. The length
  // field holds the same number, as a child takes one unit.
  children.U8(1).U8(0).U16(4).U32(32768).U32(0x25).U32(0).U16(32768).Zeros(14);
  for (uint32_t i = 1; i <= 32768; ++i) children.U32(0x400000 + i);
  file.Record(1, TraceRecordType::Reply, 1002, children);
  const Converted result = Convert(file.View());
  EXPECT_EQ(result.state, ConversionState::EndOfInput);
  EXPECT_TRUE(Has(result.report, "              points: (40000)\n"));
  EXPECT_TRUE(Has(result.report, "x: 19999\n"));
  size_t items = 0;
  for (size_t at = result.report.find("text item 8 string"); at != std::string::npos;
       at = result.report.find("text item 8 string", at + 1))
    ++items;
  EXPECT_EQ(items, 150u);
  EXPECT_TRUE(Has(result.report, "string: \"" + std::string(20000, 'A') + "\"\n"));
  EXPECT_TRUE(Has(result.report, "            children: (32768)\n"));
  // The last child is 0x400000 + 32768 = 0x00408000, so this finds the end of the list.
  EXPECT_TRUE(Has(result.report, "WIN 0x00408000\t"));
}

TEST(TraceFormatters, RepliesAreDecodedByTheRequestOfTheirOwnConnection) {
  TraceBytes file;
  base::ByteWriter tree;
  tree.U8(15).U8(0).U16(2).U32(0x25);
  file.Request(1, 1, tree);
  base::ByteWriter other;
  other.U8(43).U8(0).U16(1);
  // Both requests have sequence number 1 and the one from connection 2 is the later, so neither
  // the number nor the latest request would lead to QueryTree; the connection does.
  file.Request(2, 1, other);
  base::ByteWriter reply;  // QueryTree of connection 1 with two children
  reply.U8(1).U8(0).U16(1).U32(2).U32(0x25).U32(0).U16(2).Zeros(14).U32(0x400001).U32(0x400002);
  file.Record(1, TraceRecordType::Reply, 1002, reply);
  const std::string report = Convert(file.View()).report;
  EXPECT_TRUE(Has(report, ".......REPLY: QueryTree\n"));
  EXPECT_TRUE(Has(report, "            children: (2)\n"));
  EXPECT_TRUE(Has(report, "WIN 0x00400002\t\t\t\t\t---\n"));
}

// A GetProperty reply is decoded by the property of its own client's GetProperty, whatever another client asked
// for between them; connection numbers above 127 are clients like the others.
TEST(TraceFormatters, PropertyRepliesFollowTheirOwnClientsRequest) {
  // These are numbers of predefined atoms, which need no atom record in the trace.
  constexpr uint32_t kWmProtocols = 85, kWmName = 39, kAtomType = 4;
  TraceBytes file;
  const auto getProperty = [&](uint8_t connection, uint32_t property) {
    base::ByteWriter request;
    request.U8(20).U8(0).U16(6).U32(0x400001).U32(property).U32(0).U32(0).U32(10);
    file.Request(connection, 1, request);
  };
  getProperty(1, kWmProtocols);
  getProperty(200, kWmName);
  base::ByteWriter reply;  // three atoms
  // Format 32 with a value length of 3 gives three words after the 32 fixed bytes. The reply names
  // the type but not the property, which has to come from the request.
  reply.U8(1).U8(32).U16(1).U32(3).U32(kAtomType).U32(0).U32(3).Zeros(12).U32(1).U32(2).U32(3);
  file.Record(1, TraceRecordType::Reply, 1002, reply);
  const Converted result = Convert(file.View());
  size_t atoms = 0;
  for (size_t at = result.report.find("atom: ATM"); at != std::string::npos;
       at = result.report.find("atom: ATM", at + 1))
    ++atoms;
  EXPECT_EQ(atoms, 3u) << result.report;
  // Clients are numbered as they appear, so connection 200, the second one seen, prints as client
  // 2.
  EXPECT_TRUE(Has(result.report, "#2: Client 2 -->   24 bytes <1000>\n"));
}

TEST(TraceFormatters, APartialGlxTraceShowsTheRenderCommands) {
  // The 1 makes this a partial trace.
  TraceBytes file{1};
  base::ByteWriter render;  // Render with ClearColor(1, 0.5, 0, 1) and Enable
  render.U8(143).U8(1).U16(8).U32(7);
  render.U16(20).U16(130).F32(1.0f).F32(0.5f).F32(0.0f).F32(1.0f);
  render.U16(8).U16(139).U32(0x0B71);
  file.GlxRequest(1, 3, render);
  base::ByteWriter swapped(base::ByteOrder::Big);  // the same from a client of the other byte order
  swapped.U16(8).U16(130).F32(2.0f);
  base::ByteWriter big;
  // The outer request is in the file's byte order and the command inside it is big-endian. Four
  // bytes of the command are recorded, its length 8 and opcode 130, without the float that the
  // length announces. The request is therefore 8 + 4 = 12 bytes, or 3 units.
  big.U8(143).U8(1).U16(3).U32(7).Bytes(swapped.View().first(4));
  file.GlxRequest(2, 9, big, true);
  const std::string report = Convert(file.View()).report;
  EXPECT_TRUE(Has(report, ".....REQUEST: GLXRender\n"));
  EXPECT_TRUE(Has(report, "      render command: GLrop_ClearColor\n"));
  EXPECT_TRUE(Has(report, "                 red: 1.000000\n"));
  EXPECT_TRUE(Has(report, "               green: 0.500000\n"));
  EXPECT_TRUE(Has(report, "      render command: GLrop_Enable\n"));
  // The command of the second client ends after its length and opcode, and the conversion must
  // still reach the end of the input without an error.
  EXPECT_EQ(Convert(file.View()).state, ConversionState::EndOfInput);
}

TEST(TraceFormatters, GlxNamesShareOneBuffer) {
  const char* first = GlxRequestName(1);
  EXPECT_STREQ(first, "GLXRender");
  // Compares addresses, not texts: both functions return the same buffer, so the second call
  // overwrites the name that the first returned. A caller must use or copy a name before it asks
  // for another.
  EXPECT_EQ(GlRenderOpName(4117), first);
  EXPECT_STREQ(first, "GLrop_BindTexture");
  EXPECT_STREQ(GlxRequestName(0), "**GLX_EXTENSION** (0)");
  // The opcode is printed signed, so 0xFFFFFFFF shows as -1.
  EXPECT_STREQ(GlRenderOpName(0xFFFFFFFF), "**GLX_EXTENSION** (-1)");
}

// Two GL clients change their render modes in turn; each one's RenderMode reply is read by the mode that its own
// request left.
TEST(TraceFormatters, RenderModeRepliesFollowTheirOwnConnectionsMode) {
  constexpr uint32_t kRender = 0x1C00, kFeedback = 0x1C01, kSelect = 0x1C02;
  TraceBytes file;
  const auto renderMode = [&](uint8_t connection, uint32_t mode) {
    base::ByteWriter request;
    request.U8(143).U8(107).U16(3).U32(7).U32(mode);
    file.GlxRequest(connection, 1, request);
  };
  const auto reply = [&](uint8_t connection, uint32_t mode) {
    base::ByteWriter message;  // two words of data
    // The reply states the new mode, but its two data words belong to the mode being left, which
    // the message does not carry. It has to be remembered from the connection's earlier request.
    message.U8(1).U8(0).U16(1).U32(2).U32(1).U32(2).U32(mode).Zeros(12).U32(0x11).U32(0x22);
    file.Record(connection, TraceRecordType::GlxReply, 1002, message);
  };
  renderMode(1, kSelect);
  reply(1, kSelect);
  renderMode(2, kFeedback);
  reply(2, kFeedback);
  // Connection 1 leaves select mode here, so its reply holds selection data. If both connections
  // shared one mode, the feedback mode set by connection 2 would be taken as the one left, and the
  // report would contain feedback data.
  renderMode(1, kRender);
  reply(1, kRender);
  const std::string report = Convert(file.View(), AtLevel(3)).report;
  EXPECT_EQ(report.find("feedback data"), std::string::npos);
  EXPECT_TRUE(Has(report, "selection data"));
}

// The commands with a fixed set of values print one line a field, as the server's command list
// names and sizes them.
TEST(TraceFormatters, FixedCommandsPrintEachField) {
  // Labels are set flush right in 20 columns. A label longer than 20 characters would make the
  // unsigned subtraction wrap round, so the labels given must be no longer.
  const auto line = [](std::string_view label, std::string_view value) {
    return std::string(20 - label.size(), ' ') + std::string(label) + ": " + std::string(value) + "\n";
  };
  TraceBytes file{1};
  base::ByteWriter render;
  // The length is written as 0 and filled in below, once the size is known.
  render.U8(143).U8(1).U16(0).U32(7);
  render.U16(8).U16(6).U8(0x80).U8(0).U8(0).U8(0);                 // Color3bv
  render.U16(8).U16(14).U8(1).U8(2).U8(3).U8(0x80);                // Color4bv
  render.U16(20).U16(191).I32(-1).I32(0).I32(70000).I32(5);        // Viewport
  render.U16(16).U16(148).U32(10).F32(0).F32(1);                   // MapGrid1f
  // The doubles come before the count here, while MapGrid1f has its count first; ClipPlane also
  // puts its doubles ahead of the plane.
  render.U16(24).U16(147).F64(0).F64(1).U32(10);                   // MapGrid1d
  render.U16(12).U16(94).I32(3).U16(0xFFFF).U16(0);                // LineStipple
  render.U16(40).U16(77).F64(1).F64(2).F64(3).F64(4).U32(0x3000);  // ClipPlane
  render.U16(8).U16(139).U32(0x0B71);                              // Enable
  // Offset 2 is the request's length in units: the 8 fixed bytes and 136 bytes of commands are 144
  // bytes, or 36 units.
  render.PatchU16(2, static_cast<uint16_t>(render.Size() / 4));
  file.GlxRequest(1, 3, render);
  const std::string report = Convert(file.View()).report;
  // The form of a value depends on its command. Byte 0x80 prints as 0x80 for Color3bv and widened
  // with its sign, 0xffffff80, for Color4bv. The count 10 of the two grid commands prints once in
  // hexadecimal and once in decimal. The stipple pattern 0xFFFF reads as 65535, not as -1.
  for (const std::string& expected :
       {line("v[0]", "0x80"), line("v[3]", "0xffffff80"), line("x", "-1"), line("width", "70000"),
        line("un", "0x0000000a"), line("un", "10"), line("pattern", "65535"), line("equation[3]", "4.000000"),
        line("plane", "0x00003000")})
    EXPECT_TRUE(Has(report, expected)) << expected;
  const size_t enable = report.find("GLrop_Enable\n");
  // The search below starts at this position, so the test has to stop here if the name was not
  // found.
  ASSERT_NE(enable, std::string::npos);
  EXPECT_EQ(report.find(": 0x00000b71", enable), std::string::npos);  // its capability is not printed
}

}  // namespace
}  // namespace xserver::trace

namespace xserver::trace {
namespace {

// A RenderLarge command in two pieces; the first piece of an earlier command that never ended does not shadow it.
TEST(TraceFormatters, PiecesOfALargeCommandFindTheirFirstPiece) {
  TraceBytes file;
  const auto piece = [&](uint16_t number, uint16_t total, uint32_t opcode, int words) {
    base::ByteWriter request;
    // The fixed part is 16 bytes or 4 units. A first piece has 2 more words, the length and the
    // opcode of the whole command; later pieces do not carry them, so their command has to be
    // found from the first piece.
    request.U8(143).U8(2).U16(static_cast<uint16_t>(4 + (number == 1 ? 2 : 0) + words)).U32(7).U16(number).U16(total);
    request.U32(static_cast<uint32_t>(words * 4));
    if (number == 1) request.U32(4000).U32(opcode);
    for (int i = 0; i < words; ++i) request.U32(0x01020304);
    file.GlxRequest(1, number, request);
  };
  piece(1, 3, 5, 1);    // a Bitmap that never ends
  piece(1, 2, 173, 9);  // DrawPixels
  // The opcode given here is not written, because the number is not 1. The name printed for this
  // piece has to be that of DrawPixels, not of the Bitmap begun earlier on the same connection.
  piece(2, 2, 0, 2);
  const std::string report = Convert(file.View(),
                                     [] {
                                       TraceFilter filter;
                                       filter.SetLevel(TraceFilterKind::Requests, 3);
                                       return filter;
                                     }())
                                 .report;
  // The last heading in the report belongs to the second piece. The 38 characters compared are
  // exactly the label, the colon, the space and the name.
  const size_t last = report.rfind("render large command");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(report.substr(last, 38), "render large command: GLrop_DrawPixels");
}

// Each conversion begins with no command in pieces: an unfinished one of an earlier file does not name the pieces of
// the next, whose client numbers are other clients.
TEST(TraceFormatters, AnUnfinishedCommandOfAnEarlierFileIsForgotten) {
  const auto piece = [](TraceBytes& file, uint16_t number, uint16_t total, uint32_t opcode) {
    base::ByteWriter request;
    request.U8(143).U8(2).U16(static_cast<uint16_t>(4 + (number == 1 ? 2 : 0) + 1)).U32(7).U16(number).U16(total);
    request.U32(4);
    if (number == 1) request.U32(4000).U32(opcode);
    request.U32(0x01020304);
    file.GlxRequest(1, number, request);
  };
  TraceFilter filter;
  filter.SetLevel(TraceFilterKind::Requests, 3);
  TraceBytes earlier;
  piece(earlier, 1, 3, 173);  // a DrawPixels that the file does not finish
  // Shows that the name is printed at this level at all; without that, its absence from the next
  // report would prove nothing.
  ASSERT_TRUE(Has(Convert(earlier.View(), filter).report, "GLrop_DrawPixels"));
  TraceBytes next;
  // Same connection, same total and the next number: this piece would continue the DrawPixels if
  // anything of it were kept between conversions.
  piece(next, 2, 3, 0);
  EXPECT_FALSE(Has(Convert(next.View(), filter).report, "GLrop_DrawPixels"));
}

}  // namespace
}  // namespace xserver::trace
