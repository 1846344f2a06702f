// Trace files made byte by byte, converted, and the report compared with what the protocol says it must show.
#include <gtest/gtest.h>

#include "xserver/trace/report/tests/trace_bytes.h"

namespace xserver::trace {
namespace {

// Converts small trace files and checks the banner, the numbering of messages and clients, how the
// end of each record is found and the state in which the conversion stops. A file is an 8-byte
// header, whose fourth byte selects the version, followed by records. A record header gives the
// connection, the type and, in newer versions, a time, and the layout of what follows depends on
// the type. Well-formed input ends in EndOfInput; a cut, undefined or oversized record ends in
// BadData, and what was printed before it stays in the report.
TEST(TraceReport, AMapWindowRequestPrintsItsHeadingKindAndWindow) {
  // After the 8 header bytes come connection 1, type 2 and the time 0x03E8, which is 1000. Then
  // follow the sequence number 1, the length of 2 units and the 8 bytes of the request.
  const uint8_t file[] = {0x00, 0x07, 0x02, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0xE8, 0x03, 0x00,
                          0x00, 0x01, 0x00, 0x02, 0x00, 0x08, 0x00, 0x02, 0x00, 0x01, 0x00, 0x40, 0x00};
  const Converted whole = Convert(file);
  EXPECT_EQ(whole.state, ConversionState::EndOfInput);
  EXPECT_TRUE(Has(whole.report, "****** X Protocol Trace (Version 6.1 Format)"));
  EXPECT_TRUE(Has(whole.report, "#1: Client 1 -->    8 bytes <1000>\n")) << whole.report;
  EXPECT_TRUE(Has(whole.report, "\t        .....REQUEST: MapWindow\n")) << whole.report;
  EXPECT_TRUE(Has(whole.report, "\t              window: WIN 0x00400001\n")) << whole.report;
  EXPECT_TRUE(Has(whole.report, "\t     sequence number: 0x0001\n"));

  // One byte short, the request is not printed even in part, but the banner has already been
  // written.
  const Converted cut = Convert(base::ByteSpan(file).first(sizeof file - 1));
  EXPECT_EQ(cut.state, ConversionState::BadData);
  EXPECT_TRUE(Has(cut.report, "****** X Protocol Trace (Version 6.1 Format)"));
  EXPECT_FALSE(Has(cut.report, "MapWindow"));
}

TEST(TraceReport, OnlyTheHeaderGivesBannerTimeAndMode) {
  const Converted partial = Convert(TraceBytes{1}.View());
  EXPECT_TRUE(Has(partial.report, "****** X Protocol Data Collection Time: "));
  EXPECT_TRUE(Has(partial.report, "****** Partial X Message Data is collected.\n\n"));
  // Messages are headed by # and their number, so a file without records must not contain that
  // sign.
  EXPECT_EQ(partial.report.find("#"), std::string::npos);
}

TEST(TraceReport, VersionsBadTypesAndOldHeaders) {
  // Version byte 6 is one above the newest that is read. The banner says so and the conversion
  // stops as bad data.
  const uint8_t six[] = {0, 7, 2, 6, 0, 0, 0, 0};
  const Converted unsupported = Convert(six);
  EXPECT_EQ(unsupported.state, ConversionState::BadData);
  EXPECT_TRUE(Has(unsupported.report, "****** X Protocol Trace (Version 6.1+ Format) Not Supported"));

  base::ByteWriter bad;
  // A valid header is followed by a record of connection 1 with the undefined type 200. The report
  // names the type and the number that the message would have had.
  bad.U8(0).U8(7).U8(2).U8(5).U32(0).U8(1).U8(200).U32(0);
  const Converted undefined = Convert(bad.View());
  EXPECT_EQ(undefined.state, ConversionState::BadData);
  EXPECT_TRUE(Has(undefined.report, "*** Bad Trace Protocol: MsgNumber 1, Type 200\n"));

  // Version 3: two-byte headers and no times.
  base::ByteWriter old;
  // Without a time in the record header, the sequence number 5 and the length 2 follow the type at
  // once, and the heading shows the time as 0.
  old.U8(0).U8(7).U8(2).U8(3).U32(0).U8(1).U8(2).U16(5).U16(2).U8(8).U8(0).U16(2).U32(0x400001);
  const Converted three = Convert(old.View());
  EXPECT_TRUE(Has(three.report, "(Version 5.0 Format)"));
  EXPECT_TRUE(Has(three.report, "#1: Client 1 -->    8 bytes <0>\n")) << three.report;
}

TEST(TraceReport, ClientsAreNumberedInTheOrderTheyOpen) {
  base::ByteWriter open;
  // The heading counts the 12 bytes from the letter l on, which are the client's setup message;
  // the 4 bytes before them are not included. The l stands for least significant byte first.
  open.U8(2).U8(0).U16(4).U8('l').U8(0).U16(11).U16(0).U16(0).U16(0).U16(0);
  TraceBytes file;
  file.Record(7, TraceRecordType::ConnectionOpen, 5, open)
      .Record(7, TraceRecordType::ClientGone, 6, base::ByteWriter{});
  // Connection 7 is opened again after its client has gone, and the new client gets number 2. The
  // disconnection has no data but still takes a message number.
  file.Record(7, TraceRecordType::ConnectionOpen, 7, open);
  const Converted result = Convert(file.View());
  EXPECT_TRUE(Has(result.report, "#1: Client 1 -->   12 bytes <5>\n")) << result.report;
  EXPECT_TRUE(Has(result.report, "#2: Client 1 --> disconnected from server\n"));
  EXPECT_TRUE(Has(result.report, "#3: Client 2 -->   12 bytes <7>\n"));
  EXPECT_TRUE(Has(result.report, "          byte-order: LSB first\n"));

  // A long trace numbers its clients on, past the count of connection numbers too.
  TraceBytes many;
  for (int i = 0; i < 129; ++i)
    many.Record(7, TraceRecordType::ConnectionOpen, 5, open)
        .Record(7, TraceRecordType::ClientGone, 6, base::ByteWriter{});
  // The 129 pairs before this used 258 messages and 129 clients, so this is message 259 and client
  // 130. The two requests after it come from the same client.
  many.Record(7, TraceRecordType::ConnectionOpen, 7, open);
  base::ByteWriter mapWindow;
  mapWindow.U8(8).U8(0).U16(2).U32(0x400001);
  many.Request(7, 1, mapWindow, 8).Request(7, 2, mapWindow, 9);
  const std::string report = Convert(many.View()).report;
  EXPECT_TRUE(Has(report, "#259: Client 130 -->   12 bytes <7>\n"));
  EXPECT_TRUE(Has(report, "#260: Client 130 -->    8 bytes <8>\n"));
  EXPECT_TRUE(Has(report, "#261: Client 130 -->    8 bytes <9>\n"));
}

TEST(TraceReport, ARecordLongerThanTheFileMakesItBad) {
  TraceBytes file;
  base::ByteWriter atom;
  // The name's length is close to the top of 32 bits, where adding a position to it could wrap
  // round: 0xFFFFFFF0 + 16 is 0. The record must still be found longer than the file.
  atom.U32(300).U32(0xFFFFFFF0u);
  file.Record(0, TraceRecordType::Atom, 0, atom);
  EXPECT_EQ(Convert(file.View()).state, ConversionState::BadData);
}

TEST(TraceReport, AnAtomThatTheFileDoesNotNameIsNamedByTheServer) {
  TraceBytes file;
  base::ByteWriter atom;
  atom.U32(301).U32(8).Text("IN_TRACE");
  file.Record(0, TraceRecordType::Atom, 0, atom);
  base::ByteWriter first;
  first.U8(17).U8(0).U16(2).U32(300);
  base::ByteWriter second;
  second.U8(17).U8(0).U16(2).U32(301);
  file.Request(1, 1, first).Request(1, 2, second);
  // Gives a wrong name for any atom but 300, so the report would show it if the server were asked
  // about 301, which the trace names itself.
  const auto server = [](uint32_t id) { return id == 300 ? std::string("ON_SERVER") : std::string("WRONG"); };
  const Converted result = Convert(file.View(), TraceFilter{}, server);
  EXPECT_TRUE(Has(result.report, "atom: ATM 0x0000012c <ON_SERVER>\n")) << result.report;
  EXPECT_TRUE(Has(result.report, "atom: ATM 0x0000012d <IN_TRACE>\n")) << result.report;
  // Without the server, an unknown atom has an empty name.
  EXPECT_TRUE(Has(Convert(file.View()).report, "atom: ATM 0x0000012c <>\n"));
}

TEST(TraceReport, StringsLongerThan32767BytesPrintWhole) {
  // ChangeProperty of a STRING, as a resource database of that size is stored.
  const std::string value(40000, 'r');
  base::ByteWriter change;
  // The 24 fixed bytes and the 40000 of the value make 10006 units. The value's size divides by 4,
  // so no padding follows.
  change.U8(18).U8(0).U16(static_cast<uint16_t>((24 + value.size()) / 4)).U32(0x400001).U32(23).U32(31);
  change.U8(8).U8(0).U16(0).U32(static_cast<uint32_t>(value.size())).Text(value);
  TraceBytes file;
  file.Request(1, 1, change);
  const Converted result = Convert(file.View());
  EXPECT_EQ(result.state, ConversionState::EndOfInput);
  EXPECT_TRUE(Has(result.report, "string: \"" + value + "\"\n"));
}

TEST(TraceReport, FactsAndSettingsPrintThroughTheirTextsAndGiveTheirNumbersBack) {
  TraceBytes file;
  base::ByteWriter fact;
  // A fact is a number, a length and a text. Fact 1 prints after the text numbered 2003.
  fact.U16(1).U16(5).Text("Linux");
  file.Record(0, TraceRecordType::DisplayFact, 0, fact);
  base::ByteWriter model;
  model.U16(39).U16(1).Text("4");
  file.Record(0, TraceRecordType::DisplayFact, 0, model);
  base::ByteWriter known;
  known.U32(1058).U16(3).U16(2).Text("40");
  file.Record(0, TraceRecordType::Setting, 0, known);
  base::ByteWriter unknown;
  // A setting whose number is not known is skipped without a line, and the records after it are
  // still read.
  unknown.U32(1999).U16(1).U16(1).Text("1");
  file.Record(0, TraceRecordType::Setting, 0, unknown);
  base::ByteWriter map;
  map.U8(8).U8(0).U16(2).U32(0x400001);
  // The facts and settings before this request take no message number, so it is message 1.
  file.Request(1, 1, map);
  base::ByteWriter tooLong;
  // All 300 bytes are present, so it is the length itself that is refused and not a file cut
  // short. The record stands last because the conversion ends with it.
  tooLong.U16(2).U16(300).Zeros(300);
  file.Record(0, TraceRecordType::DisplayFact, 0, tooLong);
  const Converted result = Convert(file.View());
  EXPECT_TRUE(Has(result.report, "[2003] Linux\n"));
  EXPECT_FALSE(Has(result.report, "] 4\n"));
  EXPECT_TRUE(Has(result.report, "[1711] *DisplayNumber 40\n"));
  EXPECT_FALSE(Has(result.report, "1999"));
  EXPECT_TRUE(Has(result.report, "#1: Client 1 -->"));
  EXPECT_EQ(result.state, ConversionState::BadData);
}

// In a partial trace a reply is framed by the last request record and a GLX reply by the last GLX request record,
// whatever came between them from another client.
TEST(TraceReport, RepliesAndGlxRepliesAreFramedByTheirOwnKindOfRequest) {
  constexpr uint8_t kGlxOpcode = 143;
  TraceBytes file{1};
  base::ByteWriter attributes;
  attributes.U8(3).U8(0).U16(2).U32(0x400001);
  base::ByteWriter glxString;  // QueryServerString, minor opcode 19
  glxString.U8(kGlxOpcode).U8(19).U16(3).U32(0).U32(2);
  // The GLX request of the other connection lies between the first request and its reply. If the
  // two kinds shared one last request, the reply would be measured as that of QueryServerString.
  file.Request(1, 1, attributes).GlxRequest(2, 1, glxString);
  base::ByteWriter reply;  // GetWindowAttributes: 32 bytes and the 12 of its fixed part
  // The length of 3 units stands for the 12 bytes after the first 32. The mask 0x8001 is the first
  // word of those 12, so it prints correctly only if they are read as part of the reply.
  reply.U8(1).U8(1).U16(1).U32(3).U32(0x21).U16(1).U8(1).U8(1).Zeros(16).U32(0x8001).U32(0).U16(0x4000).Zeros(2);
  file.Record(1, TraceRecordType::Reply, 1002, reply);
  file.Request(1, 2, attributes);
  base::ByteWriter glxReply;  // 32 bytes in a partial trace
  // The reply's length field announces 1 unit more, for a string of 4 bytes, which the record does
  // not hold. Reading it would take bytes of the next record.
  glxReply.U8(1).U8(0).U16(1).U32(1).U32(0).U32(4).Zeros(16);
  file.Record(2, TraceRecordType::GlxReply, 1003, glxReply);
  base::ByteWriter map;
  map.U8(8).U8(0).U16(2).U32(0x400001);
  // Shows that the GLX reply before it ended at the right byte, as this request would otherwise be
  // read from the wrong place.
  file.Request(1, 3, map);
  const Converted result = Convert(file.View());
  EXPECT_EQ(result.state, ConversionState::EndOfInput) << result.report;
  EXPECT_TRUE(Has(result.report, "     all-event-masks: KeyPress | Exposure\n")) << result.report;
  EXPECT_TRUE(Has(result.report, ".......REPLY: GLXQueryServerString"));
  EXPECT_TRUE(Has(result.report, ".....REQUEST: MapWindow\n"));
}

TEST(TraceReport, VersionZeroTakesEveryRecordAfterListFontsAsAReply) {
  base::ByteWriter old;
  old.U8(0).U8(7).U8(1).U8(0).U32(0);
  old.U8(4).U8(2).U16(1).U16(2).U8(49).U8(0).U16(2).U16(10).U16(0);  // ListFonts
  // If these 32 bytes were read as a record, the leading 1 and 0 would be taken for a connection
  // and a type. The ListFonts request just before them is what marks them as a reply.
  old.U8(1).U8(0).U16(1).U32(0).U16(0).Zeros(22);                    // its reply, without a record header
  const Converted result = Convert(old.View());
  EXPECT_TRUE(Has(result.report, "(Version 4.0 Format)"));
  EXPECT_TRUE(Has(result.report, ".......REPLY: ListFonts\n"));
  EXPECT_EQ(result.state, ConversionState::EndOfInput);
}

}  // namespace
}  // namespace xserver::trace
