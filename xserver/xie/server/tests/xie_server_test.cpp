// The image extension in the running server, through a raw client of either byte order.
#include <algorithm>
#include <array>
#include <bit>

#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

// Drives the image extension end to end: a raw client writes photoflo requests field by field,
// sends them to a running server and checks the replies, events, errors and drawn pixels that come
// back. A photoflo is a list of elements that name their sources by 1-based position, so the order
// of the appends is part of the request. A typical run creates a photospace, executes the
// photoflo, puts client data, gets the exported bytes and then reads the done event. An immediate
// photoflo is addressed by its photospace and a number the test picks, a stored one by space 0 and
// its resource id. The tests run once for each byte order, and the PseudoColor fixture keeps a
// server of its own.
constexpr uint8_t kQueryImageExtension = 1;
constexpr uint8_t kQueryTechniques = 2;
constexpr uint8_t kCreatePhotospace = 14;
constexpr uint8_t kExecuteImmediate = 16;
constexpr uint8_t kCreatePhotoflo = 17;
// An X server gives an extension its own bases for error and event codes, so this code and the
// event numbers go through client.Error or client.Event before they are compared. The kFlo...
// detail codes, such as kFloLength, are compared directly with byte 11 of the error.
constexpr uint8_t kFloErrorCode = 6;
constexpr uint8_t kPhotofloDone = 4;
constexpr uint8_t kFloLength = 10;

constexpr uint8_t kExecutePhotoflo = 19;
constexpr uint8_t kPutClientData = 22;
constexpr uint8_t kGetClientData = 23;
constexpr uint8_t kAwait = 25;
constexpr uint16_t kImportClientPhoto = 2;
constexpr uint16_t kExportClientPhoto = 31;
constexpr uint16_t kUncompressedSingle = 2;
constexpr uint8_t kFloAccess = 1;

// ImportClientPhoto of 3 x 2 pixels of 4096 levels (both orders MSFirst, stride 12, no pad) into
// ExportClientPhoto on 16-bit strides (both orders MSFirst, lines padded to bytes).
base::ByteWriter& PhotoElements(base::ByteWriter& out) {
  // The second field is the element's length in 4-byte words: 2 for the header, 9 for the sizes, 1
  // for the technique with its parameter count and 2 for the parameters make 14. When the
  // parameters change, both this length and the parameter count must change with them.
  out.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  // Widths, heights and levels have three slots each, one for each band; a single-band image fills
  // the first slot and leaves the others 0.
  out.U32(3).U32(0).U32(0).U32(2).U32(0).U32(0).U32(4096).U32(0).U32(0);
  // The parameter count of 2 words covers the five parameter bytes and the three zeros that fill
  // the second word.
  out.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(12).U8(0).U8(0).Zeros(3);
  // The source 1 is the import above, as elements are numbered from 1. The caller must therefore
  // append these two elements first and announce an element count of 2.
  return out.U16(kExportClientPhoto).U16(4).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(16).U8(1);
}

// Six 12-bit pixels take 72 bits, exactly these 9 bytes: 0x123, 0x456, 0x789 and then 0xABC,
// 0xDEF, 0x012. With no line pad the second line starts in the middle of the fifth byte, so the
// import has to split 0x9A between the two lines.
constexpr uint8_t kPhoto[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x12};
// The same six pixels, each widened to 16 bits with its low byte first: 0x123 becomes 23 01 and
// the last pixel, 0x012, becomes 12 00. Six pixels of 2 bytes give the 12 bytes that the export
// must report.
constexpr uint8_t kRepacked[] = {0x23, 0x01, 0x56, 0x04, 0x89, 0x07, 0xBC, 0x0A, 0xEF, 0x0D, 0x12, 0x00};

// Sends the photo as nine requests of one byte each, so that a 12-bit pixel is split across
// requests and the import has to carry partial pixels over. Pass 0 as the space to reach a stored
// photoflo, or the photospace for an immediate one.
void PutPhoto(ExtensionClient& client, uint32_t space, uint32_t flo) {
  for (size_t i = 0; i < std::size(kPhoto); ++i) {
    // Only the ninth request carries the final flag; it tells the import that no more data follows
    // for this band.
    const bool final = i + 1 == std::size(kPhoto);
    client.SendMinor(kPutClientData, client.Body().U32(space).U32(flo).U16(1).U8(final).U8(0).U32(1).U8(kPhoto[i]));
  }
}

// Fetches element 2, the export, with room for 64 bytes, more than the 12 expected, so one reply
// must both hold the whole image and report the export as done. A failed ASSERT returns only from
// this helper, and the calling test goes on.
void ExpectRepacked(ExtensionClient& client, uint32_t space, uint32_t flo) {
  const XPacket reply = client.AskMinor(kGetClientData, client.Body().U32(space).U32(flo).U32(64).U16(2).U8(0).U8(0));
  ASSERT_TRUE(reply.IsReply()) << int(reply.ErrorCode());
  EXPECT_EQ(reply.U8(1), 1) << "done";
  ASSERT_EQ(reply.U32(8), std::size(kRepacked));
  for (size_t i = 0; i < std::size(kRepacked); ++i) EXPECT_EQ(reply.U8(32 + i), kRepacked[i]) << i;
}

// One bit a pixel makes a line of exactly five bytes, so the client's data has no unused bits.
// GetImage pads its lines further, which is why the tests compare just the first five bytes of
// what they read back.
constexpr uint16_t kLineWidth = 40;

// A depth-1 pixmap of one 40-pixel line with its GC, a photomap, and a stored photoflo that keeps
// a client's bitonal line of that width (MSFirst, padded to bytes) in the photomap.
struct LineStore {
  // The callers take these apart with structured bindings, which go by position: reordering the
  // fields would silently swap the ids, as they share one type.
  uint32_t map, store, pixmap, gc;
};

// Creates the objects and the stored photoflo but runs nothing, so the photomap is still empty on
// return. A caller must execute `store`, put five bytes to its element 1 with space 0 and wait for
// the done event before another photoflo reads the map.
LineStore MakeLineStore(ExtensionClient& client) {
  constexpr uint8_t kCreatePhotomap = 9;
  constexpr uint16_t kExportPhotomap = 36;
  const LineStore made{client.NewId(), client.NewId(), client.NewId(), client.NewId()};
  // The pixmap comes before the GC, because CreateGC takes its depth from the drawable named in
  // the request, and a GC can draw only on drawables of that depth.
  client.Send(XCB_CREATE_PIXMAP, 1, client.Body().U32(made.pixmap).U32(client.Root()).U16(kLineWidth).U16(1));
  client.Send(XCB_CREATE_GC, 0,
              client.Body().U32(made.gc).U32(made.pixmap).U32(XCB_GC_FOREGROUND | XCB_GC_BACKGROUND).U32(1).U32(0));
  client.SendMinor(kCreatePhotomap, client.Body().U32(made.map));
  base::ByteWriter stored = client.Body();
  // A stored photoflo's header has its resource id, the element count and padding. It has no
  // photospace and no notify byte; whether a done event is wanted is said at each execution.
  stored.U32(made.store).U16(2).U16(0);
  stored.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  stored.U32(kLineWidth).U32(0).U32(0).U32(1).U32(0).U32(0).U32(2).U32(0).U32(0);
  stored.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(1).U8(0).U8(1).Zeros(3);
  // Five words: the header, the source (element 1), the photomap, the technique with its parameter
  // count, and one word of parameters. They match the layout of the import, so the line is kept
  // uncompressed as one bit a pixel, padded to bytes.
  stored.U16(kExportPhotomap)
      .U16(5)
      .U16(1)
      .U16(0)
      .U32(made.map)
      .U16(kUncompressedSingle)
      .U16(1)
      .U8(2)
      .U8(2)
      .U8(1)
      .U8(1);
  client.SendMinor(kCreatePhotoflo, stored);
  return made;
}

using XieServer = ExtensionTest;

TEST_P(XieServer, AnswersQueryImageExtension) {
  ExtensionClient client = Connect("XIE");
  // Asks for version 5.0, the version that the reply must give back at offsets 8 and 10.
  const XPacket reply = client.AskMinor(kQueryImageExtension, client.Body().U16(5).U16(0));
  ASSERT_TRUE(reply.IsReply());
  EXPECT_EQ(reply.U32(4), 4u);
  EXPECT_EQ(reply.U16(8), 5);
  EXPECT_EQ(reply.U16(10), 0);
  EXPECT_EQ(reply.U8(12), 1);
  EXPECT_EQ(reply.U8(13), 2);
  EXPECT_EQ(reply.U16(14), 24);
  // The packet reader returns unsigned values, so the signed fields are cast before the
  // comparison; without the cast, -126 would appear as 4294967170.
  EXPECT_EQ(static_cast<int32_t>(reply.U32(16)), 128);
  EXPECT_EQ(static_cast<int32_t>(reply.U32(20)), -126);
  // The fixed 32 bytes of a reply and four extra words make 48, which agrees with the length field
  // of 4 checked above. The size is asserted before the loop reads the words from offset 32 on.
  ASSERT_EQ(reply.bytes.size(), 48u);
  const uint32_t kLevels[] = {2, 256, 65536, 16777216};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(reply.U32(32 + 4 * i), kLevels[i]);
}

TEST_P(XieServer, ListsTechniquesAndRefusesWhatItDoesNotKnow) {
  ExtensionClient client = Connect("XIE");
  // Groups 0 and 1 are not technique groups of their own: in the protocol, 0 asks for the default
  // techniques and 1 for the whole table, while 12 is the decode group. The counts and word totals
  // are fixed here, so adding, removing or renaming a technique in the server's table means
  // updating these numbers.
  const struct {
    uint8_t group;
    uint16_t count;
    uint32_t words;
  } kGroups[] = {{0, 6, 27}, {1, 41, 199}, {12, 8, 45}};
  for (const auto& [group, count, words] : kGroups) {
    const XPacket reply = client.AskMinor(kQueryTechniques, client.Body().U8(group).Zeros(3));
    ASSERT_TRUE(reply.IsReply()) << int(group);
    EXPECT_EQ(reply.U32(4), words);
    EXPECT_EQ(reply.U16(8), count);
    // The length field and the bytes really sent must agree: 27 words for group 0, for example,
    // make a packet of 32 + 108 = 140 bytes.
    EXPECT_EQ(reply.bytes.size(), 32 + 4 * size_t{words});
  }
  // The technique groups have even numbers from 2 to 24, so 3 falls between two of them and must
  // give a Value error. An unknown minor opcode gives a Request error instead, and the round trip
  // at the end shows that the connection survives both.
  EXPECT_EQ(client.AskMinor(kQueryTechniques, client.Body().U8(3).Zeros(3)).ErrorCode(), XCB_VALUE);
  EXPECT_EQ(client.CheckMinor(27, client.Body()).ErrorCode(), XCB_REQUEST);
  EXPECT_TRUE(client.RoundTrip());
}

TEST_P(XieServer, SendsPhotofloErrorsAndEvents) {
  ExtensionClient client = Connect("XIE");
  // One element is announced, and it claims a length of 0 words, too short even for its own 4-byte
  // header. The photoflo must be refused with the length error, and the phototag must name element
  // 1 as the culprit.
  const XPacket error =
      client.CheckMinor(kCreatePhotoflo, client.Body().U32(client.NewId()).U16(1).U16(0).U16(27).U16(0));
  EXPECT_EQ(error.ErrorCode(), client.Error(kFloErrorCode));
  EXPECT_EQ(error.U8(11), kFloLength);
  EXPECT_EQ(error.U16(16), 1) << "phototag";

  const uint32_t space = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  // A photoflo of no elements has nothing to wait for, so it ends at once and the done event is
  // the next packet. Byte 1 of the event holds the outcome, offset 8 the photospace and offset 12
  // the number 9 chosen here.
  client.SendMinor(kExecuteImmediate, client.Body().U32(space).U32(9).U16(0).U8(1).U8(0));
  const XPacket done = client.Read();
  EXPECT_EQ(done.U8(0), client.Event(kPhotofloDone));
  EXPECT_EQ(done.U8(1), 1) << "outcome";
  EXPECT_EQ(done.U32(8), space);
  EXPECT_EQ(done.U32(12), 9u);
}

TEST_P(XieServer, APhotoComesBackRepackedOneByteARequest) {
  constexpr uint32_t kFlo = 3;
  ExtensionClient client = Connect("XIE");
  const uint32_t space = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  base::ByteWriter flo = client.Body();
  // The 1 after the element count asks for a done event. Tests that pass 0 there must not wait for
  // one, as Read would then have nothing to return.
  flo.U32(space).U32(kFlo).U16(2).U8(1).U8(0);
  client.SendMinor(kExecuteImmediate, PhotoElements(flo));
  PutPhoto(client, space, kFlo);
  ExpectRepacked(client, space, kFlo);
  // The event is read after the data, because the photoflo cannot end before its export has handed
  // over the bytes.
  const XPacket done = client.Read();
  EXPECT_EQ(done.U8(0), client.Event(kPhotofloDone));
  EXPECT_EQ(done.U8(1), 1) << "outcome";
}

TEST_P(XieServer, AWaitingPhotofloRunsOnPastAccessErrorsAndAGoneAwaiter) {
  ExtensionClient owner = Connect("XIE");
  const uint32_t id = owner.NewId();
  base::ByteWriter flo = owner.Body();
  flo.U32(id).U16(2).U16(0);
  owner.SendMinor(kCreatePhotoflo, PhotoElements(flo));
  // The photoflo starts but cannot finish: its import has no data yet. The steps up to PutPhoto
  // rely on it being active and waiting.
  owner.SendMinor(kExecutePhotoflo, owner.Body().U32(id).U8(1).Zeros(3));

  // A stored photoflo cannot be started again while it runs, so the same request now gets the
  // access error. The refusal must leave the running instance alone, which the later put and get
  // confirm.
  const XPacket refused = owner.CheckMinor(kExecutePhotoflo, owner.Body().U32(id).U8(1).Zeros(3));
  EXPECT_EQ(refused.ErrorCode(), owner.Error(kFloErrorCode));
  EXPECT_EQ(refused.U8(11), kFloAccess);
  {
    // The awaiting client is a second connection, and the block ends its life while the server
    // still holds its wait. The server has to drop that wait without ending the photoflo or
    // writing to the closed connection.
    ExtensionClient awaiter = Connect("XIE");
    awaiter.SendMinor(kAwait, awaiter.Body().U32(0).U32(id));
  }  // its connection closes while it awaits

  // Stored photoflos live outside photospaces, so the space is 0 and the resource id names the
  // photoflo.
  PutPhoto(owner, 0, id);
  ExpectRepacked(owner, 0, id);
  const XPacket done = owner.Read();
  EXPECT_EQ(done.U8(0), owner.Event(kPhotofloDone));
  EXPECT_EQ(done.U8(1), 1) << "outcome";
  EXPECT_TRUE(owner.RoundTrip());
  // An ordinary X client must still be able to connect after the lost awaiter and must find the
  // extension in the server's list.
  const CommandResult shown = server_->Run("xdpyinfo -queryExtensions");
  EXPECT_EQ(shown.status, 0) << shown.output;
  EXPECT_NE(shown.output.find("XIE"), std::string::npos);
}

TEST_P(XieServer, PointMapsThePixelsInsideARegionOfInterest) {
  constexpr uint16_t kImportClientLUT = 1;
  constexpr uint16_t kImportClientROI = 3;
  constexpr uint16_t kPoint = 27;
  constexpr uint32_t kFlo = 4;
  ExtensionClient client = Connect("XIE");
  const uint32_t space = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  base::ByteWriter flo = client.Body();
  // Five elements in order: the photo (1), the lookup table (2), the rectangles (3), the point
  // operation (4) and the export (5). No done event is requested, so the data reply is the only
  // packet expected.
  flo.U32(space).U32(kFlo).U16(5).U8(0).U8(0);
  flo.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  flo.U32(8).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
  flo.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  flo.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(256).U32(0).U32(0).U32(256).U32(0).U32(0);
  flo.U16(kImportClientROI).U16(2).U32(2);
  // The point operation takes the photo from element 1 and the table from element 2; the 3 after
  // the two zero offsets names the region of interest. Pixels outside that region must pass
  // through unchanged.
  flo.U16(kPoint).U16(5).U16(1).U16(2).U32(0).U32(0).U16(3).U8(1).U8(0);
  flo.U16(kExportClientPhoto).U16(4).U16(4).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  client.SendMinor(kExecuteImmediate, flo);
  // Each of the three imports gets its data in a single final request for band 0. The byte count
  // is taken from the writer, and a multi-byte field, such as a rectangle's corner, is already in
  // the client's byte order.
  const auto put = [&](uint16_t tag, const base::ByteWriter& data) {
    client.SendMinor(kPutClientData, client.Body()
                                         .U32(space)
                                         .U32(kFlo)
                                         .U16(tag)
                                         .U8(1)
                                         .U8(0)
                                         .U32(static_cast<uint32_t>(data.Size()))
                                         .Bytes(data.View()));
  };
  base::ByteWriter pixels = client.Body(), table = client.Body(), rectangles = client.Body();
  for (uint8_t v = 0; v < 8; ++v) pixels.U8(v);
  // The table inverts: entry v holds 255 - v. A mapped pixel is thus easy to tell from an
  // untouched one in the image 0 to 7.
  for (int v = 0; v < 256; ++v) table.U8(static_cast<uint8_t>(255 - v));
  // Each rectangle is a signed x and y with an unsigned width and height. The first covers x from
  // -9 to -6, entirely left of the image, and must change nothing; the second covers x = 2, 3 and
  // 4.
  rectangles.I32(-9).I32(0).U32(4).U32(1).I32(2).I32(0).U32(3).U32(1);
  put(1, pixels);
  put(2, table);
  put(3, rectangles);
  const XPacket reply = client.AskMinor(kGetClientData, client.Body().U32(space).U32(kFlo).U32(64).U16(5).U8(0).U8(0));
  ASSERT_TRUE(reply.IsReply()) << int(reply.ErrorCode()) << " " << int(reply.U8(11));
  ASSERT_EQ(reply.U32(8), 8u);
  // Pixels 2, 3 and 4 go through the table: 255 - 2 = 0xFD, then 0xFC and 0xFB. The other five
  // keep their own values.
  const uint8_t kExpected[] = {0x00, 0x01, 0xFD, 0xFC, 0xFB, 0x05, 0x06, 0x07};
  for (size_t i = 0; i < std::size(kExpected); ++i) EXPECT_EQ(reply.U8(32 + i), kExpected[i]) << i;
}

TEST_P(XieServer, ArithmeticAddsTwoImagesUpToTheTopLevel) {
  constexpr uint16_t kArithmetic = 9;
  constexpr uint8_t kAdd = 1;
  constexpr uint32_t kFlo = 5;
  ExtensionClient client = Connect("XIE");
  const uint32_t space = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  base::ByteWriter flo = client.Body();
  flo.U32(space).U32(kFlo).U16(4).U8(0).U8(0);
  // Two identical 4 x 1 imports become elements 1 and 2, the two sources of the arithmetic
  // element. Both need their data before a sum can be formed, so the test puts to both tags before
  // it asks for the result.
  for (int image = 0; image < 2; ++image) {
    flo.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    flo.U32(4).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
    flo.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  }
  // The two sources are named by the 1 and the 2, and a band mask of 1 selects the only band. The
  // last three words are constants, one for each band, which stay 0 because the second operand is
  // an image.
  flo.U16(kArithmetic).U16(8).U16(1).U16(2).U32(0).U32(0).U16(0).U8(kAdd).U8(1).U32(0).U32(0).U32(0);
  flo.U16(kExportClientPhoto).U16(4).U16(3).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  client.SendMinor(kExecuteImmediate, flo);
  const uint8_t kFirst[] = {250, 1, 2, 3}, kSecond[] = {10, 10, 10, 10};
  client.SendMinor(kPutClientData, client.Body().U32(space).U32(kFlo).U16(1).U8(1).U8(0).U32(4).Bytes(kFirst));
  client.SendMinor(kPutClientData, client.Body().U32(space).U32(kFlo).U16(2).U8(1).U8(0).U32(4).Bytes(kSecond));
  const XPacket reply = client.AskMinor(kGetClientData, client.Body().U32(space).U32(kFlo).U32(64).U16(4).U8(0).U8(0));
  ASSERT_TRUE(reply.IsReply()) << int(reply.ErrorCode()) << " " << int(reply.U8(11));
  ASSERT_EQ(reply.U32(8), 4u);
  // 250 + 10 = 260 lies above the top level of a 256-level image and is held at 255; wrapping
  // round would give 4. The other sums, 11, 12 and 13, are in range.
  const uint8_t kExpected[] = {255, 11, 12, 13};
  for (size_t i = 0; i < std::size(kExpected); ++i) EXPECT_EQ(reply.U8(32 + i), kExpected[i]) << i;
}

// A 3 x 3 average with constant edges: six of nine neighbours inside along the edges, four in
// the corners.
TEST_P(XieServer, ConvolveAveragesWithConstantEdges) {
  constexpr uint16_t kConvolve = 20;
  constexpr uint16_t kConstantEdges = 2;
  constexpr uint32_t kFlo = 6;
  ExtensionClient client = Connect("XIE");
  const uint32_t space = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  base::ByteWriter flo = client.Body();
  flo.U32(space).U32(kFlo).U16(3).U8(0).U8(0);
  flo.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  flo.U32(4).U32(0).U32(0).U32(3).U32(0).U32(0).U32(256).U32(0).U32(0);
  flo.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  // The length is written as its parts: 6 fixed words, 9 for the 3 x 3 kernel and 3 for the edge
  // constants. The final 3 is the parameter count of the constant-edge technique.
  flo.U16(kConvolve).U16(6 + 9 + 3).U16(1).U16(0).U32(0).U32(0).U16(0).U8(1).U8(3).U16(kConstantEdges).U16(3);
  // Floats are sent as their 32-bit patterns through U32, so that they go out in the client's byte
  // order like any other word.
  for (int i = 0; i < 9; ++i) flo.U32(std::bit_cast<uint32_t>(1.0f / 9));
  // Three edge constants of 0.0, whose bit pattern is all zeros. Neighbours beyond the edge
  // therefore add nothing, while the divisor stays 9.
  flo.U32(0).U32(0).U32(0);
  flo.U16(kExportClientPhoto).U16(4).U16(2).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  client.SendMinor(kExecuteImmediate, flo);
  const std::array<uint8_t, 12> image{90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90};
  client.SendMinor(kPutClientData, client.Body().U32(space).U32(kFlo).U16(1).U8(1).U8(0).U32(12).Bytes(image));
  const XPacket reply = client.AskMinor(kGetClientData, client.Body().U32(space).U32(kFlo).U32(64).U16(3).U8(0).U8(0));
  ASSERT_TRUE(reply.IsReply()) << int(reply.ErrorCode()) << " " << int(reply.U8(11));
  EXPECT_EQ(reply.U8(1), 1) << "done";
  ASSERT_EQ(reply.U32(8), 12u);
  // With 90 in each pixel, a corner has 4 neighbours inside and gives 4 * 90 / 9 = 40, another
  // edge pixel has 6 and gives 60, and the two inner pixels of the 4 x 3 image have all 9 and keep
  // 90.
  const uint8_t kExpected[] = {40, 60, 60, 40, 60, 90, 90, 60, 40, 60, 60, 40};
  for (size_t i = 0; i < std::size(kExpected); ++i) EXPECT_EQ(reply.U8(32 + i), kExpected[i]) << i;
}

// A stored photoflo keeps a 40 x 1 bitonal line in a photomap; another draws it from there as a
// plane into a pixmap of depth 1, and the core reads it back.
TEST_P(XieServer, AnImageStoredInAPhotomapIsDrawnIntoAPixmap) {
  constexpr uint16_t kImportPhotomap = 7;
  constexpr uint16_t kExportDrawablePlane = 34;
  ExtensionClient client = Connect("XIE");
  const auto [map, store, pixmap, gc] = MakeLineStore(client);
  const uint32_t draw = client.NewId();
  base::ByteWriter drawn = client.Body();
  drawn.U32(draw).U16(2).U16(0);
  // This photoflo is stored while the photomap is still empty, so the image's size and levels have
  // to be looked up when it executes and not when it is created.
  drawn.U16(kImportPhotomap).U16(3).U32(map).U8(0).Zeros(3);
  drawn.U16(kExportDrawablePlane).U16(5).U16(1).I16(0).I16(0).U16(0).U32(pixmap).U32(gc);
  client.SendMinor(kCreatePhotoflo, drawn);

  const auto run = [&](uint32_t flo) { client.SendMinor(kExecutePhotoflo, client.Body().U32(flo).U8(1).Zeros(3)); };
  // Waits for the end of one run and checks that the event belongs to that photoflo. If an error
  // arrives in place of the event, its code and detail byte are printed, as Read returns whatever
  // packet comes next.
  const auto expectDone = [&](uint32_t flo) {
    const XPacket done = client.Read();
    ASSERT_EQ(done.U8(0), client.Event(kPhotofloDone)) << int(done.ErrorCode()) << " " << int(done.U8(11));
    EXPECT_EQ(done.U32(12), flo);
    EXPECT_EQ(done.U8(1), 1) << "outcome";
  };
  // Two different lines go through the same pair of stored photoflos. The second must replace the
  // first in the photomap and then in the pixmap, so leftovers from an earlier run would show as a
  // mismatch.
  for (const std::array<uint8_t, 5> line :
       {std::array<uint8_t, 5>{0x80, 0x00, 0x00, 0x01, 0xC0}, std::array<uint8_t, 5>{0x03, 0x80, 0x00, 0x00, 0x01}}) {
    run(store);
    // The store run waits for its import, so its five bytes follow the execute request. The done
    // event is then awaited before the draw, which must find the new line in the map.
    client.SendMinor(kPutClientData, client.Body().U32(0).U32(store).U16(1).U8(1).U8(0).U32(5).Bytes(line).Zeros(3));
    expectDone(store);
    run(draw);
    expectDone(draw);
    const XPacket image = client.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                     client.Body().U32(pixmap).I16(0).I16(0).U16(kLineWidth).U16(1).U32(~0u));
    ASSERT_TRUE(image.IsReply()) << int(image.ErrorCode());
    EXPECT_EQ(image.U8(1), 1) << "depth";
    for (size_t i = 0; i < line.size(); ++i) EXPECT_EQ(image.U8(32 + i), line[i]) << i;
  }
}

TEST_P(XieServer, AStoredPhotofloMirrorsAPhotomapIntoAPixmap) {
  constexpr uint16_t kImportPhotomap = 7;
  constexpr uint16_t kGeometry = 22;
  constexpr uint16_t kExportDrawablePlane = 34;
  constexpr uint16_t kNearestNeighbor = 12;
  ExtensionClient client = Connect("XIE");
  const auto [map, store, pixmap, gc] = MakeLineStore(client);
  const uint32_t mirror = client.NewId();
  // x' = 39 - x, y' = y: the line reversed.
  base::ByteWriter mirrored = client.Body();
  mirrored.U32(mirror).U16(3).U16(0);
  mirrored.U16(kImportPhotomap).U16(3).U32(map).U8(0).Zeros(3);
  // 14 words: the header, the source with its band mask, the output width and height, six
  // coefficients, three constants and the technique word. The output keeps the size of the input,
  // 40 x 1.
  mirrored.U16(kGeometry).U16(14).U16(1).U8(1).U8(0).U32(kLineWidth).U32(1);
  // The first four values are the matrix, the next two the offset and the last three the constants
  // for pixels that map outside the source. Output x = 0 reads input -1 * 0 + 39 = 39, and x = 39
  // reads 0, so the source is never left.
  for (const float value : {-1.0f, 0.0f, 0.0f, 1.0f, 39.0f, 0.0f, 0.0f, 0.0f, 0.0f})
    mirrored.U32(std::bit_cast<uint32_t>(value));
  // Nearest neighbour is named with a parameter count of 0, which leaves out its optional
  // parameter.
  mirrored.U16(kNearestNeighbor).U16(0);
  mirrored.U16(kExportDrawablePlane).U16(5).U16(2).I16(0).I16(0).U16(0).U32(pixmap).U32(gc);
  client.SendMinor(kCreatePhotoflo, mirrored);

  const auto runToDone = [&](uint32_t flo) {
    client.SendMinor(kExecutePhotoflo, client.Body().U32(flo).U8(1).Zeros(3));
    const XPacket done = client.Read();
    ASSERT_EQ(done.U8(0), client.Event(kPhotofloDone)) << int(done.ErrorCode()) << " " << int(done.U8(11));
    EXPECT_EQ(done.U32(12), flo);
    EXPECT_EQ(done.U8(1), 1) << "outcome";
  };
  constexpr uint8_t kLine[] = {0x80, 0x00, 0x00, 0x01, 0xC0};
  client.SendMinor(kExecutePhotoflo, client.Body().U32(store).U8(1).Zeros(3));
  client.SendMinor(kPutClientData, client.Body().U32(0).U32(store).U16(1).U8(1).U8(0).U32(5).Bytes(kLine).Zeros(3));
  const XPacket storedDone = client.Read();
  ASSERT_EQ(storedDone.U8(0), client.Event(kPhotofloDone)) << int(storedDone.ErrorCode());
  // The set pixels 0, 31, 32 and 33 of the line move to 39, 8, 7 and 6. Counted from the high bit,
  // pixels 6 and 7 make the first byte 0x03, pixel 8 makes the next 0x80 and pixel 39 the last
  // 0x01.
  constexpr uint8_t kMirrored[] = {0x03, 0x80, 0x00, 0x00, 0x01};
  // The photomap is filled once and mirrored twice: neither the stored photoflo nor the map may be
  // used up by a run.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    runToDone(mirror);
    const XPacket image = client.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                     client.Body().U32(pixmap).I16(0).I16(0).U16(kLineWidth).U16(1).U32(~0u));
    ASSERT_TRUE(image.IsReply()) << int(image.ErrorCode());
    for (size_t i = 0; i < std::size(kMirrored); ++i) EXPECT_EQ(image.U8(32 + i), kMirrored[i]) << i;
  }
}

// The bitonal image of the plane tests, 16 x 2.
constexpr uint16_t kPlaneWidth = 16, kPlaneHeight = 2;
// Each line takes two bytes with its leftmost pixel in the high bit. Solid halves on the first
// line and alternating pixels on the second show both shifted and reversed bits; each byte has 4
// set bits, 16 in all.
constexpr uint8_t kPlaneBits[] = {0xF0, 0x0F, 0xAA, 0x55};

// Pixel (9, 1), for example, is in byte 1 * 2 + 9 / 8 = 3, which is 0x55, under the mask 0x80 >> 1
// = 0x40, so it is set. The factor 2 is the line's length in bytes and holds only for a width of
// 16.
bool PlaneBitSet(uint16_t x, uint16_t y) { return kPlaneBits[y * 2 + x / 8] & (0x80 >> (x % 8)); }

// Draws the plane image into the drawable through ExportDrawablePlane and the GC, and gives back the drawable's
// pixels as GetImage reads them, in the server's image byte order (least significant byte first); none when the
// photoflo or the read fails.
std::vector<uint32_t> DrawPlaneAndRead(ExtensionClient& client, uint32_t space, uint32_t flo, uint32_t drawable,
                                       uint32_t gc) {
  constexpr uint16_t kExportDrawablePlane = 34;
  base::ByteWriter body = client.Body();
  // The caller must pass a photoflo number that is not in use in the space, and the notify byte is
  // set because the function waits for the done event below.
  body.U32(space).U32(flo).U16(2).U8(1).U8(0);
  body.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  body.U32(kPlaneWidth).U32(0).U32(0).U32(kPlaneHeight).U32(0).U32(0).U32(2).U32(0).U32(0);
  body.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(1).U8(0).U8(1).Zeros(3);
  body.U16(kExportDrawablePlane).U16(5).U16(1).I16(0).I16(0).U16(0).U32(drawable).U32(gc);
  client.SendMinor(kExecuteImmediate, body);
  client.SendMinor(kPutClientData, client.Body().U32(space).U32(flo).U16(1).U8(1).U8(0).U32(4).Bytes(kPlaneBits));
  const XPacket done = client.Read();
  // Both an unexpected packet, such as an error, and a done event with another outcome count as
  // failure. ADD_FAILURE is used because the ASSERT macros need a function that returns void; the
  // caller notices the empty vector by its size.
  if (done.U8(0) != client.Event(kPhotofloDone) || done.U8(1) != 1) {
    ADD_FAILURE() << "the photoflo did not end well: " << int(done.U8(0)) << " " << int(done.ErrorCode()) << " "
                  << int(done.U8(11));
    return {};
  }
  const XPacket image =
      client.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                 client.Body().U32(drawable).I16(0).I16(0).U16(kPlaneWidth).U16(kPlaneHeight).U32(~0u));
  if (!image.IsReply()) {
    ADD_FAILURE() << "GetImage: " << int(image.ErrorCode());
    return {};
  }
  std::vector<uint32_t> pixels;
  for (size_t i = 0; i < size_t{kPlaneWidth} * kPlaneHeight; ++i) {
    // Reads 4 bytes for each pixel, so the drawable must have 32-bit image pixels, as depth 24 has
    // here. The fourth byte is padding and is left out of the value.
    const size_t at = 32 + 4 * i;
    pixels.push_back(image.U8(at) | uint32_t{image.U8(at + 1)} << 8 | uint32_t{image.U8(at + 2)} << 16);
  }
  return pixels;
}

// A bitonal image drawn as a plane into a window and into a pixmap of the screen's depth: set bits
// take the GC's foreground, clear ones its background.
TEST_P(XieServer, ExportDrawablePlanePaintsTheGCsColoursIntoADeepDrawable) {
  constexpr uint16_t kWidth = kPlaneWidth, kHeight = kPlaneHeight;
  constexpr uint32_t kForeground = 0xFF0000, kBackground = 0x00FF00;
  ExtensionClient client = Connect("XIE");
  const uint32_t window = client.CreateWindow(client.Root(), kWidth, kHeight, 0);
  client.Send(XCB_MAP_WINDOW, 0, client.Body().U32(window));
  const uint32_t pixmap = client.NewId();
  client.Send(XCB_CREATE_PIXMAP, 24, client.Body().U32(pixmap).U32(client.Root()).U16(kWidth).U16(kHeight));
  const uint32_t space = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  // Waits until the server has dealt with the set-up requests before the first photoflo draws.
  ASSERT_TRUE(client.RoundTrip());
  uint32_t flo = 0;
  // The window and the pixmap get the same treatment, each with a GC created on it and a fresh
  // photoflo number, first 1 and then 2.
  for (const uint32_t drawable : {window, pixmap}) {
    SCOPED_TRACE(drawable == window ? "window" : "pixmap");
    const uint32_t gc = client.NewId();
    client.Send(XCB_CREATE_GC, 0,
                client.Body()
                    .U32(gc)
                    .U32(drawable)
                    .U32(XCB_GC_FOREGROUND | XCB_GC_BACKGROUND)
                    .U32(kForeground)
                    .U32(kBackground));
    const std::vector<uint32_t> pixels = DrawPlaneAndRead(client, space, ++flo, drawable, gc);
    ASSERT_EQ(pixels.size(), size_t{kPlaneWidth} * kPlaneHeight);
    for (uint16_t y = 0; y < kPlaneHeight; ++y) {
      for (uint16_t x = 0; x < kPlaneWidth; ++x) {
        // Both the set and the clear pixels are checked, so a background left unpainted fails as
        // surely as a wrong foreground. The values are raw pixels and do not depend on which bits
        // hold which colour.
        EXPECT_EQ(pixels[y * kPlaneWidth + x], PlaneBitSet(x, y) ? kForeground : kBackground) << x << "," << y;
      }
    }
  }
}

// Into a pixmap of depth 1 the plane is copied as its one plane: the GC's colours do not paint it.
TEST_P(XieServer, ExportDrawablePlaneCopiesTheBitsIntoAOnePlanePixmap) {
  ExtensionClient client = Connect("XIE");
  const uint32_t space = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  std::vector<std::vector<uint8_t>> images;
  uint32_t flo = 0;
  // The first GC has foreground 1 and background 0, the second the reverse. If the colours were
  // applied, the second image would be the inverse of the first.
  for (const bool inverted : {false, true}) {
    const uint32_t pixmap = client.NewId(), gc = client.NewId();
    client.Send(XCB_CREATE_PIXMAP, 1, client.Body().U32(pixmap).U32(client.Root()).U16(kPlaneWidth).U16(kPlaneHeight));
    client.Send(XCB_CREATE_GC, 0,
                client.Body()
                    .U32(gc)
                    .U32(pixmap)
                    .U32(XCB_GC_FOREGROUND | XCB_GC_BACKGROUND)
                    .U32(inverted ? 0 : 1)
                    .U32(inverted ? 1 : 0));
    constexpr uint16_t kExportDrawablePlane = 34;
    // The photoflo is written out here because DrawPlaneAndRead expects 4 bytes for each pixel,
    // while a depth-1 image comes back with 8 pixels to a byte.
    base::ByteWriter body = client.Body();
    body.U32(space).U32(++flo).U16(2).U8(1).U8(0);
    body.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    body.U32(kPlaneWidth).U32(0).U32(0).U32(kPlaneHeight).U32(0).U32(0).U32(2).U32(0).U32(0);
    body.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(1).U8(0).U8(1).Zeros(3);
    body.U16(kExportDrawablePlane).U16(5).U16(1).I16(0).I16(0).U16(0).U32(pixmap).U32(gc);
    client.SendMinor(kExecuteImmediate, body);
    client.SendMinor(kPutClientData, client.Body().U32(space).U32(flo).U16(1).U8(1).U8(0).U32(4).Bytes(kPlaneBits));
    const XPacket done = client.Read();
    ASSERT_EQ(done.U8(0), client.Event(kPhotofloDone)) << int(done.ErrorCode()) << " " << int(done.U8(11));
    ASSERT_EQ(done.U8(1), 1) << "outcome";
    const XPacket image =
        client.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                   client.Body().U32(pixmap).I16(0).I16(0).U16(kPlaneWidth).U16(kPlaneHeight).U32(~0u));
    ASSERT_TRUE(image.IsReply()) << int(image.ErrorCode());
    std::vector<uint8_t> bytes;
    // The reply's length field counts 4-byte words. Two lines of 16 bits, each padded to 32, make
    // 2 words and so 8 bytes.
    for (size_t i = 0; i < 4u * image.U32(4); ++i) bytes.push_back(image.U8(32 + i));
    images.push_back(bytes);
  }
  ASSERT_EQ(images[0].size(), 8u) << "two lines padded to 32 bits";
  int set = 0;
  // Bytes 0 and 1 hold the first line and 4 and 5 the second; the others are padding. Counting set
  // bits holds for either bit order within a byte.
  for (const size_t i : {0, 1, 4, 5}) set += std::popcount(images[0][i]);
  EXPECT_EQ(set, 16) << "the image's 16 set bits";
  EXPECT_EQ(images[0], images[1]) << "whatever the GC's colours";
}

// With a stippled GC the bits are pushed through it: 1 bits take the foreground and 0 bits leave
// what was there.
TEST_P(XieServer, ExportDrawablePlaneThroughAStippledGCLeavesTheZeroBits) {
  constexpr uint16_t kWidth = kPlaneWidth, kHeight = kPlaneHeight;
  constexpr uint32_t kForeground = 0xFF0000, kBackground = 0x00FF00, kBefore = 0x0000FF;
  constexpr uint32_t kFillStippled = 2;
  ExtensionClient client = Connect("XIE");
  const uint32_t window = client.CreateWindow(client.Root(), kWidth, kHeight, 0);
  client.Send(XCB_MAP_WINDOW, 0, client.Body().U32(window));
  const uint32_t pixmap = client.NewId(), stipple = client.NewId(), space = client.NewId();
  // The second pixmap is the 8 x 8 stipple of depth 1 that the GC needs. Nothing is drawn into it:
  // the expected pixels come from the plane image alone.
  client.Send(XCB_CREATE_PIXMAP, 24, client.Body().U32(pixmap).U32(client.Root()).U16(kWidth).U16(kHeight));
  client.Send(XCB_CREATE_PIXMAP, 1, client.Body().U32(stipple).U32(client.Root()).U16(8).U16(8));
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  ASSERT_TRUE(client.RoundTrip());
  uint32_t flo = 0;
  for (const uint32_t drawable : {window, pixmap}) {
    SCOPED_TRACE(drawable == window ? "window" : "pixmap");
    const uint32_t painter = client.NewId(), gc = client.NewId();
    // A separate GC first fills the drawable with kBefore, a value that is neither foreground nor
    // background. A 0 bit that painted anything would then be visible.
    client.Send(XCB_CREATE_GC, 0, client.Body().U32(painter).U32(drawable).U32(XCB_GC_FOREGROUND).U32(kBefore));
    client.Send(XCB_POLY_FILL_RECTANGLE, 0,
                client.Body().U32(drawable).U32(painter).I16(0).I16(0).U16(kWidth).U16(kHeight));
    // CreateGC reads its values in the order of the mask bits, from low to high: foreground,
    // background, fill style, stipple. The values below must keep that order whatever order the
    // mask is written in.
    client.Send(XCB_CREATE_GC, 0,
                client.Body()
                    .U32(gc)
                    .U32(drawable)
                    .U32(XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FILL_STYLE | XCB_GC_STIPPLE)
                    .U32(kForeground)
                    .U32(kBackground)
                    .U32(kFillStippled)
                    .U32(stipple));
    const std::vector<uint32_t> pixels = DrawPlaneAndRead(client, space, ++flo, drawable, gc);
    ASSERT_EQ(pixels.size(), size_t{kPlaneWidth} * kPlaneHeight);
    for (uint16_t y = 0; y < kPlaneHeight; ++y) {
      for (uint16_t x = 0; x < kPlaneWidth; ++x) {
        // A clear bit must still show kBefore. If kBackground appears instead, the plane was
        // copied opaquely and not pushed through the GC.
        EXPECT_EQ(pixels[y * kPlaneWidth + x], PlaneBitSet(x, y) ? kForeground : kBefore) << x << "," << y;
      }
    }
  }
}

// Pixels of 24 bits drawn into a pixmap read back from the core as its 32-bit image pixels.
TEST_P(XieServer, ExportDrawableWritesTheServersImageLayout) {
  constexpr uint16_t kExportDrawable = 33;
  constexpr uint32_t kFlo = 8;
  ExtensionClient client = Connect("XIE");
  const uint32_t pixmap = client.NewId(), gc = client.NewId(), space = client.NewId();
  client.Send(XCB_CREATE_PIXMAP, 24, client.Body().U32(pixmap).U32(client.Root()).U16(2).U16(1));
  // A value mask of 0 leaves the GC at its defaults, in which the drawing function is a plain copy
  // with all planes enabled, so the pixels arrive unaltered.
  client.Send(XCB_CREATE_GC, 0, client.Body().U32(gc).U32(pixmap).U32(0));
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  base::ByteWriter flo = client.Body();
  flo.U32(space).U32(kFlo).U16(2).U8(1).U8(0);
  flo.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  // 1 << 24 levels make each pixel value 24 bits wide, to match the depth of the pixmap, although
  // the client sends each one in a 32-bit stride.
  flo.U32(2).U32(0).U32(0).U32(1).U32(0).U32(0).U32(1u << 24).U32(0).U32(0);
  flo.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(32).U8(0).U8(1).Zeros(3);
  flo.U16(kExportDrawable).U16(5).U16(1).I16(0).I16(0).U16(0).U32(pixmap).U32(gc);
  client.SendMinor(kExecuteImmediate, flo);
  // Whole 32-bit values with fill order MSFirst: least significant byte first.
  const uint8_t pixels[] = {0x56, 0x34, 0x12, 0x00, 0xEF, 0xCD, 0xAB, 0x00};
  client.SendMinor(kPutClientData, client.Body().U32(space).U32(kFlo).U16(1).U8(1).U8(0).U32(8).Bytes(pixels));
  const XPacket done = client.Read();
  ASSERT_EQ(done.U8(0), client.Event(kPhotofloDone)) << int(done.ErrorCode()) << " " << int(done.U8(11));
  EXPECT_EQ(done.U8(1), 1) << "outcome";
  const XPacket image = client.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                   client.Body().U32(pixmap).I16(0).I16(0).U16(2).U16(1).U32(~0u));
  ASSERT_TRUE(image.IsReply()) << int(image.ErrorCode());
  ASSERT_EQ(image.U32(4), 2u) << "two 32-bit pixels";
  // Indexes 3 and 7 are skipped: they are the unused top bytes of the two 32-bit pixels, 0x123456
  // and 0xABCDEF, and a depth of 24 says nothing about them.
  for (size_t i : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(image.U8(32 + i), pixels[i]) << i;
}

// The right half of a window is covered by a sibling: ImportDrawable gives the fill there, and
// reports the covered rectangle once.
TEST_P(XieServer, ACoveredPartOfAWindowTakesTheFill) {
  constexpr uint16_t kImportDrawable = 4;
  constexpr uint16_t kSize = 40, kHalf = 20;
  constexpr uint32_t kFill = 0x123456, kShown = 0x654321;
  constexpr uint8_t kImportObscured = 3;
  constexpr uint32_t kFlo = 6;
  ExtensionClient client = Connect("XIE");
  const uint32_t window = client.CreateWindow(client.Root(), kSize, kSize, 0);
  const uint32_t cover = client.NewId();
  // The cover is a sibling with its left edge at x = 20 and, being created later, it lies above
  // the window. Both must be mapped for the overlap to exist.
  client.Send(
      XCB_CREATE_WINDOW, 0,
      client.Body().U32(cover).U32(client.Root()).I16(kHalf).I16(0).U16(kHalf).U16(kSize).U16(0).U16(0).U32(0).U32(0));
  client.Send(XCB_MAP_WINDOW, 0, client.Body().U32(window));
  client.Send(XCB_MAP_WINDOW, 0, client.Body().U32(cover));
  const uint32_t painter = client.NewId();
  client.Send(XCB_CREATE_GC, 0, client.Body().U32(painter).U32(window).U32(XCB_GC_FOREGROUND).U32(kShown));
  // The fill asks for the whole window, but core drawing is clipped to its visible part, so only
  // the left half takes kShown.
  client.Send(XCB_POLY_FILL_RECTANGLE, 0, client.Body().U32(window).U32(painter).I16(0).I16(0).U16(kSize).U16(kSize));
  ASSERT_TRUE(client.RoundTrip());
  const uint32_t space = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  base::ByteWriter flo = client.Body();
  flo.U32(space).U32(kFlo).U16(2).U8(1).U8(0);
  // The word after the size is the fill value for covered pixels, and the 1 behind it asks for the
  // event about them. Six words in all.
  flo.U16(kImportDrawable).U16(6).U32(window).I16(0).I16(0).U16(kSize).U16(kSize).U32(kFill).U8(1).Zeros(3);
  // Quads most significant byte first, as fill order LSFirst stores whole values.
  flo.U16(kExportClientPhoto).U16(4).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(1).U8(1).U8(32).U8(1);
  client.SendMinor(kExecuteImmediate, flo);
  const XPacket reply =
      client.AskMinor(kGetClientData, client.Body().U32(space).U32(kFlo).U32(8000).U16(2).U8(0).U8(0));
  ASSERT_TRUE(reply.IsReply()) << int(reply.ErrorCode()) << " " << int(reply.U8(11));
  // 40 x 40 pixels of 4 bytes are 6400 bytes, which fit in the 8000 asked for, so a single reply
  // must carry the image.
  ASSERT_EQ(reply.U32(8), 4u * kSize * kSize);
  // The shown half comes from the screen, the covered half is the fill.
  for (uint16_t y = 0; y < kSize; ++y) {
    for (uint16_t x = 0; x < kSize; ++x) {
      const size_t at = 32 + 4 * (size_t{y} * kSize + x);
      const uint32_t pixel = uint32_t{reply.U8(at)} << 24 | uint32_t{reply.U8(at + 1)} << 16 |
                             uint32_t{reply.U8(at + 2)} << 8 | reply.U8(at + 3);
      ASSERT_EQ(pixel, x < kHalf ? kShown : kFill) << x << "," << y;
    }
  }
  // The import's event comes before the done event, as the covered part is found while the
  // photoflo still runs. The rectangle is in the window's coordinates: x = 20, y = 0, 20 wide and
  // 40 high.
  const XPacket obscured = client.Read();
  ASSERT_EQ(obscured.U8(0), client.Event(kImportObscured));
  EXPECT_EQ(obscured.U32(20), window);
  EXPECT_EQ(obscured.U16(24), kHalf) << "x";
  EXPECT_EQ(obscured.U16(26), 0) << "y";
  EXPECT_EQ(obscured.U16(28), kHalf) << "width";
  EXPECT_EQ(obscured.U16(30), kSize) << "height";
  const XPacket done = client.Read();
  EXPECT_EQ(done.U8(0), client.Event(kPhotofloDone));
  EXPECT_EQ(done.U8(1), 1) << "outcome";
}

// An input-only window is neither read nor drawn: the import takes it for no drawable it can read,
// the export for one that does not match its GC.
TEST_P(XieServer, AnInputOnlyWindowIsRefusedByImportAndExport) {
  constexpr uint16_t kImportDrawable = 4, kExportDrawable = 33;
  constexpr uint16_t kInputOnly = 2;
  constexpr uint8_t kFloDrawable = 6, kFloMatch = 12;
  ExtensionClient client = Connect("XIE");
  const uint32_t window = client.NewId(), gc = client.NewId(), space = client.NewId();
  client.Send(
      XCB_CREATE_WINDOW, 0,
      client.Body().U32(window).U32(client.Root()).I16(0).I16(0).U16(8).U16(8).U16(0).U16(kInputOnly).U32(0).U32(0));
  client.Send(XCB_MAP_WINDOW, 0, client.Body().U32(window));
  // The GC is created on the root because CreateGC itself refuses an input-only window. The
  // requests then fail for the photoflo element and not for a missing GC.
  client.Send(XCB_CREATE_GC, 0, client.Body().U32(gc).U32(client.Root()).U32(0));
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  ASSERT_TRUE(client.RoundTrip());
  base::ByteWriter import = client.Body();
  import.U32(space).U32(1).U16(2).U8(0).U8(0);
  import.U16(kImportDrawable).U16(6).U32(window).I16(0).I16(0).U16(8).U16(8).U32(0).U8(0).Zeros(3);
  import.U16(kExportClientPhoto).U16(4).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(1).U8(1).U8(32).U8(1);
  base::ByteWriter exported = client.Body();
  exported.U32(space).U32(2).U16(2).U8(0).U8(0);
  exported.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  exported.U32(8).U32(0).U32(0).U32(8).U32(0).U32(0).U32(1u << 24).U32(0).U32(0);
  exported.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(32).U8(0).U8(1).Zeros(3);
  exported.U16(kExportDrawable).U16(5).U16(1).I16(0).I16(0).U16(0).U32(window).U32(gc);
  // Both photoflos are refused by the execute request itself, so no client data is sent. The
  // phototag must name the offending element: the import is element 1 of its photoflo, the
  // drawable export element 2 of the other.
  for (auto [flo, tag] : {std::pair{&import, 1}, std::pair{&exported, 2}}) {
    SCOPED_TRACE(tag == 1 ? "import" : "export");
    const XPacket error = client.CheckMinor(kExecuteImmediate, *flo);
    ASSERT_EQ(error.ErrorCode(), client.Error(kFloErrorCode));
    EXPECT_EQ(error.U8(11), tag == 1 ? kFloDrawable : kFloMatch);
    EXPECT_EQ(error.U16(16), tag) << "phototag";
  }
}

// ImportDrawable reads the window as each activation finds it: once the client export holds as much
// as it may, the import waits, and the lines it reads after the client has drawn show the drawing.
TEST_P(XieServer, ImportDrawableReadsLaterLinesAfterLaterDrawing) {
  constexpr uint16_t kImportDrawable = 4;
  constexpr uint16_t kWidth = 1000, kHeight = 300;  // 4000-byte lines: more than the export may hold at once
  constexpr uint32_t kBefore = 0x112233, kAfter = 0x445566;
  constexpr uint32_t kFlo = 7;
  ExtensionClient client = Connect("XIE");
  const uint32_t window = client.CreateWindow(client.Root(), kWidth, kHeight, 0);
  client.Send(XCB_MAP_WINDOW, 0, client.Body().U32(window));
  const uint32_t before = client.NewId(), after = client.NewId(), space = client.NewId();
  for (auto [gc, colour] : {std::pair{before, kBefore}, std::pair{after, kAfter}})
    client.Send(XCB_CREATE_GC, 0, client.Body().U32(gc).U32(window).U32(XCB_GC_FOREGROUND).U32(colour));
  client.Send(XCB_POLY_FILL_RECTANGLE, 0, client.Body().U32(window).U32(before).I16(0).I16(0).U16(kWidth).U16(kHeight));
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  ASSERT_TRUE(client.RoundTrip());
  base::ByteWriter flo = client.Body();
  // No done event is requested, so the replies of the loop below are not mixed with events.
  flo.U32(space).U32(kFlo).U16(2).U8(0).U8(0);
  flo.U16(kImportDrawable).U16(6).U32(window).I16(0).I16(0).U16(kWidth).U16(kHeight).U32(0).U8(0).Zeros(3);
  flo.U16(kExportClientPhoto).U16(4).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(1).U8(1).U8(32).U8(1);
  client.SendMinor(kExecuteImmediate, flo);
  // This second fill is sent while the photoflo is held up by its full export, as nobody has
  // fetched anything yet. The order of the three steps matters: execute, draw again, then fetch.
  client.Send(XCB_POLY_FILL_RECTANGLE, 0, client.Body().U32(window).U32(after).I16(0).I16(0).U16(kWidth).U16(kHeight));
  std::vector<uint8_t> image;
  // State 2 means that more data will come, so the loop goes on until another state is reported.
  // The image is 1000 * 300 * 4 = 1,200,000 bytes and a reply brings at most 262,144, so at least
  // five replies are needed.
  for (uint8_t state = 2; state == 2;) {
    const XPacket reply =
        client.AskMinor(kGetClientData, client.Body().U32(space).U32(kFlo).U32(1u << 18).U16(2).U8(0).U8(0));
    ASSERT_TRUE(reply.IsReply()) << int(reply.ErrorCode()) << " " << int(reply.U8(11));
    state = reply.U8(1);
    for (uint32_t i = 0; i < reply.U32(8); ++i) image.push_back(reply.U8(32 + i));
  }
  ASSERT_EQ(image.size(), 4u * kWidth * kHeight);
  // Quads most significant byte first, as fill order LSFirst stores whole values.
  const auto pixel = [&](size_t line) {
    // Takes the first pixel of a line and skips its unused top byte. One pixel will do, since the
    // fills are uniform across a line.
    const size_t at = 4 * line * kWidth;
    return uint32_t{image[at + 1]} << 16 | uint32_t{image[at + 2]} << 8 | image[at + 3];
  };
  // Only the first and the last line are checked: where the change falls between them depends on
  // how much the export holds, which the test leaves open.
  EXPECT_EQ(pixel(0), kBefore) << "read before the drawing";
  EXPECT_EQ(pixel(kHeight - 1), kAfter) << "read after it";
}

// Four 40-pixel lines kept G4-encoded in a photomap come back as the same lines.
TEST_P(XieServer, AnEncodedPhotomapComesBackAsItsLines) {
  constexpr uint8_t kCreatePhotomap = 9, kQueryPhotomap = 11;
  constexpr uint16_t kImportPhotomap = 7, kExportPhotomap = 36, kG42D = 8;
  constexpr uint32_t kLines = 4, kFetch = 7;
  // Four lines of five bytes: scattered pixels, an all-clear line, an all-set line and a mix of
  // alternating pixels and longer runs. They give the two-dimensional coding both very long and
  // very short runs.
  constexpr uint8_t kPhoto[] = {0x80, 0x00, 0x00, 0x01, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xF0, 0x55, 0xAA, 0x01};
  ExtensionClient client = Connect("XIE");
  const uint32_t map = client.NewId(), space = client.NewId();
  client.SendMinor(kCreatePhotomap, client.Body().U32(map));
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  base::ByteWriter store = client.Body();
  store.U32(space).U32(kFetch - 1).U16(2).U8(1).U8(0);
  store.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  store.U32(kLineWidth).U32(0).U32(0).U32(kLines).U32(0).U32(0).U32(2).U32(0).U32(0);
  store.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(1).U8(0).U8(1).Zeros(3);
  // The parameter word belongs to the encoder and differs from the uncompressed one: two option
  // bytes and two bytes of padding.
  store.U16(kExportPhotomap).U16(5).U16(1).U16(0).U32(map).U16(kG42D).U16(1).U8(2).U8(0).Zeros(2);
  client.SendMinor(kExecuteImmediate, store);
  client.SendMinor(kPutClientData,
                   client.Body().U32(space).U32(kFetch - 1).U16(1).U8(1).U8(0).U32(sizeof kPhoto).Bytes(kPhoto));
  // The fetch reads what this photoflo writes, so its end is awaited before the second one starts.
  const XPacket stored = client.Read();
  ASSERT_EQ(stored.U8(0), client.Event(kPhotofloDone)) << int(stored.ErrorCode()) << " " << int(stored.U8(11));
  EXPECT_EQ(stored.U8(1), 1) << "outcome";
  const XPacket query = client.AskMinor(kQueryPhotomap, client.Body().U32(map));
  ASSERT_TRUE(query.IsReply());
  // The photomap reports the technique its data is kept in. Without this check, a server that
  // stored the lines uncompressed would pass the comparison below as well.
  EXPECT_EQ(query.U16(10), kG42D) << "kept encoded";

  base::ByteWriter fetch = client.Body();
  fetch.U32(space).U32(kFetch).U16(2).U8(0).U8(0);
  fetch.U16(kImportPhotomap).U16(3).U32(map).U8(0).Zeros(3);
  fetch.U16(kExportClientPhoto).U16(4).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(1).U8(1);
  client.SendMinor(kExecuteImmediate, fetch);
  const XPacket reply =
      client.AskMinor(kGetClientData, client.Body().U32(space).U32(kFetch).U32(64).U16(2).U8(0).U8(0));
  ASSERT_TRUE(reply.IsReply()) << int(reply.ErrorCode()) << " " << int(reply.U8(11));
  EXPECT_EQ(reply.U8(1), 1) << "done";
  ASSERT_EQ(reply.U32(8), sizeof kPhoto);
  for (size_t i = 0; i < sizeof kPhoto; ++i) EXPECT_EQ(reply.U8(32 + i), kPhoto[i]) << i;
}

// A progressive JPEG frame cannot be decoded: the import says so, then the photoflo fails.
TEST_P(XieServer, AnUndecodableJpegFrameGivesDecodeNotify) {
  constexpr uint16_t kJpegBaseline = 10;
  constexpr uint8_t kDecodeNotify = 1, kFloValue = 18;
  constexpr uint32_t kFlo = 10, kWidth = 67, kHeight = 45;
  constexpr uint8_t kProgressive[] = {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00,
                                      0x2D, 0x00, 0x43, 0x01, 0x01, 0x11, 0x00, 0x00};
  ExtensionClient client = Connect("XIE");
  const uint32_t space = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  base::ByteWriter flo = client.Body();
  flo.U32(space).U32(kFlo).U16(2).U8(0).U8(0);
  // The first byte after the length is 1 here and 0 in the other imports: it asks for decode
  // notifications. The length is 13 and not 14, because this decoder has one word of parameters.
  flo.U16(kImportClientPhoto).U16(13).U8(1).U8(1).U16(0);
  flo.U32(kWidth).U32(0).U32(0).U32(kHeight).U32(0).U32(0).U32(256).U32(0).U32(0);
  flo.U16(kJpegBaseline).U16(1).U8(2).U8(1).U8(0).U8(0);
  flo.U16(kExportClientPhoto).U16(4).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  client.SendMinor(kExecuteImmediate, flo);
  client.SendMinor(kPutClientData,
                   client.Body().U32(space).U32(kFlo).U16(1).U8(1).U8(0).U32(sizeof kProgressive).Bytes(kProgressive));
  // The notification must arrive before the error, and it must name the import's phototag and the
  // technique that gave up. The image width it repeats is the one the element announced.
  const XPacket notify = client.Read();
  ASSERT_EQ(notify.U8(0), client.Event(kDecodeNotify)) << int(notify.ErrorCode()) << " " << int(notify.U8(11));
  EXPECT_EQ(notify.U16(16), 1) << "phototag";
  EXPECT_EQ(notify.U16(20), kJpegBaseline);
  EXPECT_EQ(notify.U8(22), 1) << "aborted";
  EXPECT_EQ(notify.U32(24), kWidth);
  // The photoflo itself did not ask for a done event, so the next packet is the error that ends
  // it. It carries the image height as the offending value.
  const XPacket error = client.Read();
  ASSERT_EQ(error.ErrorCode(), client.Error(kFloErrorCode));
  EXPECT_EQ(error.U8(11), kFloValue);
  EXPECT_EQ(error.U32(20), kHeight);
}

// Greys take cells of the server's default colormap for the client, which a colour list keeps; the
// colormap gives their colours back.
TEST_P(XieServer, GreysTakeColormapCellsThatAColorListKeeps) {
  constexpr uint8_t kCreateColorList = 3;
  constexpr uint8_t kQueryColorList = 6;
  constexpr uint16_t kBandSelect = 12;
  constexpr uint16_t kConvertFromIndex = 16;
  constexpr uint16_t kConvertToIndex = 18;
  constexpr uint8_t kTripleBand = 2;
  constexpr uint32_t kFlo = 6;
  ExtensionClient client = Connect("XIE");
  const XPacket attributes = client.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client.Body().U32(client.Root()));
  ASSERT_TRUE(attributes.IsReply());
  // Offset 28 of the GetWindowAttributes reply holds the window's colormap, which for the root is
  // the screen's default one.
  const uint32_t colormap = attributes.U32(28);
  const uint32_t space = client.NewId(), list = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  client.SendMinor(kCreateColorList, client.Body().U32(list));
  base::ByteWriter flo = client.Body();
  // The image forks after element 2: one branch converts the indexes back to colours, picks band 1
  // and leaves through element 5, and the other exports the raw indexes through element 6. One put
  // of three greys feeds both.
  flo.U32(space).U32(kFlo).U16(6).U8(0).U8(0);
  flo.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  flo.U32(3).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
  flo.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  // Technique 0 asks for the allocation group's default. The colormap supplies the cells, and the
  // list records which ones were taken.
  flo.U16(kConvertToIndex).U16(5).U16(1).U8(0).U8(0).U32(colormap).U32(list).U16(0).U16(0);
  flo.U16(kConvertFromIndex).U16(3).U16(2).U8(kTripleBand).U8(8).U32(colormap);
  flo.U16(kBandSelect).U16(2).U16(3).U8(1).U8(0);
  flo.U16(kExportClientPhoto).U16(4).U16(4).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  flo.U16(kExportClientPhoto).U16(4).U16(2).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(32).U8(0);
  client.SendMinor(kExecuteImmediate, flo);
  const uint8_t kGreys[] = {0, 128, 255};
  client.SendMinor(kPutClientData, client.Body().U32(space).U32(kFlo).U16(1).U8(1).U8(0).U32(3).Bytes(kGreys));

  const XPacket back = client.AskMinor(kGetClientData, client.Body().U32(space).U32(kFlo).U32(64).U16(5).U8(0).U8(0));
  ASSERT_TRUE(back.IsReply()) << int(back.ErrorCode()) << " " << int(back.U8(11));
  ASSERT_EQ(back.U32(8), 3u);
  // A grey has equal red, green and blue, so the green band alone must give back 0, 128 and 255.
  for (size_t i = 0; i < std::size(kGreys); ++i) EXPECT_EQ(back.U8(32 + i), kGreys[i]) << "the green of grey " << i;
  // On the screen's colour visual a grey is the same value in each 8-bit channel.
  const uint32_t kPixels[] = {0, 0x808080, 0xFFFFFF};
  const XPacket indexes =
      client.AskMinor(kGetClientData, client.Body().U32(space).U32(kFlo).U32(64).U16(6).U8(0).U8(0));
  ASSERT_TRUE(indexes.IsReply()) << int(indexes.ErrorCode());
  ASSERT_EQ(indexes.U32(8), 12u);
  for (size_t i = 0; i < std::size(kPixels); ++i) {
    uint32_t pixel = 0;
    // Builds the value from the highest byte down, so the bytes 80 80 80 00 become 0x00808080. The
    // stride of 32 bits is needed because these pixels do not fit in a byte.
    for (int k = 3; k >= 0; --k) pixel = pixel << 8 | indexes.U8(32 + 4 * i + k);  // least significant byte first
    EXPECT_EQ(pixel, kPixels[i]) << i;
  }
  const XPacket listed = client.AskMinor(kQueryColorList, client.Body().U32(list));
  ASSERT_TRUE(listed.IsReply());
  // The reply's length in words is also the number of cells: one for each of the three greys,
  // listed from offset 32 on.
  ASSERT_EQ(listed.U32(4), 3u);
  EXPECT_EQ(listed.U32(8), colormap);
  for (size_t i = 0; i < std::size(kPixels); ++i) EXPECT_EQ(listed.U32(32 + 4 * i), kPixels[i]) << i;
  EXPECT_TRUE(client.RoundTrip());
}

// A colour image on the default TrueColor colormap: the values in use in each band are marked
// first, then each band's values take their channel of a few allocated pixels, and every pixel is
// composed of its three channels. The colormap gives the colours back.
TEST_P(XieServer, ColoursTakeAChannelEachOfTrueColorPixels) {
  constexpr uint8_t kCreateColorList = 3;
  constexpr uint8_t kQueryColorList = 6;
  constexpr uint16_t kBandSelect = 12;
  constexpr uint16_t kConvertFromIndex = 16;
  constexpr uint16_t kConvertToIndex = 18;
  constexpr uint16_t kUncompressedTriple = 3;
  constexpr uint8_t kTripleBand = 2, kBlue = 2;
  constexpr uint32_t kFlo = 8, kWidth = 4;
  ExtensionClient client = Connect("XIE");
  const XPacket attributes = client.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client.Body().U32(client.Root()));
  ASSERT_TRUE(attributes.IsReply());
  const uint32_t colormap = attributes.U32(28);
  const uint32_t space = client.NewId(), list = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  client.SendMinor(kCreateColorList, client.Body().U32(list));
  base::ByteWriter flo = client.Body();
  flo.U32(space).U32(kFlo).U16(6).U8(0).U8(0);
  // 16 words: 2 of header, 9 of sizes, 1 for the technique and 4 of parameters. A triple-band
  // import has 16 parameter bytes, twice as many as the single-band form.
  flo.U16(kImportClientPhoto).U16(16).U8(0).U8(kTripleBand).U16(0);
  // Writes each size three times, once for each band: widths 4, 4, 4, heights 1, 1, 1 and levels
  // 256, 256, 256.
  for (const uint32_t value : {kWidth, 1u, 256u}) flo.U32(value).U32(value).U32(value);
  flo.U16(kUncompressedTriple).U16(4);
  flo.U8(0).U8(0).U8(0).U8(2).U8(8).U8(8).U8(8).U8(2);  // left pads, fill order, strides, pixel order
  flo.U8(1).U8(1).U8(1).U8(1).U8(2).Zeros(3);           // byte pads, band 0 first, by plane
  flo.U16(kConvertToIndex).U16(5).U16(1).U8(0).U8(0).U32(colormap).U32(list).U16(0).U16(0);
  flo.U16(kConvertFromIndex).U16(3).U16(2).U8(kTripleBand).U8(8).U32(colormap);
  flo.U16(kBandSelect).U16(2).U16(3).U8(kBlue).U8(0);
  flo.U16(kExportClientPhoto).U16(4).U16(4).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  flo.U16(kExportClientPhoto).U16(4).U16(2).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(32).U8(0);
  client.SendMinor(kExecuteImmediate, flo);
  // Red, green, blue and (10, 20, 30), band by band.
  const uint8_t kBands[3][kWidth] = {{255, 0, 0, 10}, {0, 255, 0, 20}, {0, 0, 255, 30}};
  // The bands travel by plane, so each one is put by itself: b goes in the byte that is 0 for a
  // single-band image, and each band gets its own final flag.
  for (uint8_t b = 0; b < 3; ++b)
    client.SendMinor(kPutClientData,
                     client.Body().U32(space).U32(kFlo).U16(1).U8(1).U8(b).U32(kWidth).Bytes(kBands[b]));

  const XPacket blue = client.AskMinor(kGetClientData, client.Body().U32(space).U32(kFlo).U32(64).U16(5).U8(0).U8(0));
  ASSERT_TRUE(blue.IsReply()) << int(blue.ErrorCode()) << " " << int(blue.U8(11));
  ASSERT_EQ(blue.U32(8), kWidth);
  for (uint32_t x = 0; x < kWidth; ++x) EXPECT_EQ(blue.U8(32 + x), kBands[kBlue][x]) << "the blue of pixel " << x;
  // Red has the low bits of the screen's pixels.
  const uint32_t kPixels[kWidth] = {0x0000FF, 0x00FF00, 0xFF0000, 0x1E140A};
  const XPacket indexes =
      client.AskMinor(kGetClientData, client.Body().U32(space).U32(kFlo).U32(64).U16(6).U8(0).U8(0));
  ASSERT_TRUE(indexes.IsReply()) << int(indexes.ErrorCode());
  ASSERT_EQ(indexes.U32(8), 4 * kWidth);
  for (uint32_t x = 0; x < kWidth; ++x) {
    uint32_t pixel = 0;
    for (int k = 3; k >= 0; --k) pixel = pixel << 8 | indexes.U8(32 + 4 * x + k);  // least significant byte first
    EXPECT_EQ(pixel, kPixels[x]) << x;
  }
  // The marked values 0, 10 or 20 or 30, and 255 of the three bands took three pixels together.
  const uint32_t kAllocated[] = {0x000000, 0x1E140A, 0xFFFFFF};
  const XPacket listed = client.AskMinor(kQueryColorList, client.Body().U32(list));
  ASSERT_TRUE(listed.IsReply());
  ASSERT_EQ(listed.U32(4), std::size(kAllocated));
  for (size_t i = 0; i < std::size(kAllocated); ++i) EXPECT_EQ(listed.U32(32 + 4 * i), kAllocated[i]) << i;
  EXPECT_TRUE(client.RoundTrip());
}

// Runs the XieServer tests once for each byte order, so the server has to swap the requests and
// replies of one of the two clients.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, XieServer, kBothByteOrders);

// A server whose screen offers PseudoColor by default.
class XieOnPseudoColor : public TestWithParam<base::ByteOrder> {
 protected:
  // Starts one server for the whole suite. Both byte orders share it, so a test must not leave
  // cells or settings behind that would change the next run.
  static void SetUpTestSuite() {
    server_.emplace(XServerOptions{
        .numbers = {{Setting::ScreenWindowMode, 1}, {Setting::DefaultVisualClass, XCB_VISUAL_CLASS_PSEUDO_COLOR}}});
  }
  // Destroys the server after the suite's last test rather than at the end of the process, when
  // statics go in an order that is harder to control.
  static void TearDownTestSuite() { server_.reset(); }
  static ExtensionClient Connect() { return {*server_, GetParam(), "XIE"}; }
  // Optional, so that the server starts in SetUpTestSuite and not during static initialisation.
  static inline std::optional<XServer> server_;
};

// Greys take cells of a new colormap, equal greys the same cell, and a colour list keeps them until
// it is destroyed; the cells hold the greys, which ConvertFromIndex reads back.
TEST_P(XieOnPseudoColor, GreysTakeCellsOfAPseudoColorColormapUntilTheListGoes) {
  constexpr uint8_t kCreateColorList = 3;
  constexpr uint8_t kDestroyColorList = 4;
  constexpr uint8_t kQueryColorList = 6;
  constexpr uint16_t kConvertFromIndex = 16;
  constexpr uint16_t kConvertToIndex = 18;
  constexpr uint8_t kSingleBand = 1;
  constexpr uint32_t kFlo = 7;
  ExtensionClient client = Connect();
  const XPacket attributes = client.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client.Body().U32(client.Root()));
  ASSERT_TRUE(attributes.IsReply());
  const uint32_t colormap = client.NewId(), space = client.NewId(), list = client.NewId();
  // A private colormap starts with no cells allocated, so the result does not depend on what
  // others hold in the default one. It must be made for the root's visual, which is at offset 8 of
  // the attributes reply.
  client.Send(XCB_CREATE_COLORMAP, XCB_COLORMAP_ALLOC_NONE,
              client.Body().U32(colormap).U32(client.Root()).U32(attributes.U32(8)));
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  client.SendMinor(kCreateColorList, client.Body().U32(list));
  // An image of four greys through one element into a client export.
  const auto execute = [&](uint32_t id, const base::ByteWriter& element, std::span<const uint8_t> data) {
    base::ByteWriter flo = client.Body();
    flo.U32(space).U32(id).U16(3).U8(0).U8(0);
    flo.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    flo.U32(4).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
    flo.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
    flo.Bytes(element.View());
    flo.U16(kExportClientPhoto).U16(4).U16(2).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
    client.SendMinor(kExecuteImmediate, flo);
    const auto size = static_cast<uint32_t>(data.size());
    client.SendMinor(kPutClientData, client.Body().U32(space).U32(id).U16(1).U8(1).U8(0).U32(size).Bytes(data));
    return client.AskMinor(kGetClientData, client.Body().U32(space).U32(id).U32(64).U16(3).U8(0).U8(0));
  };
  const uint8_t kGreys[] = {0, 255, 77, 0};
  base::ByteWriter toIndex = client.Body();
  toIndex.U16(kConvertToIndex).U16(5).U16(1).U8(0).U8(0).U32(colormap).U32(list).U16(0).U16(0);
  const XPacket indexes = execute(kFlo, toIndex, kGreys);
  ASSERT_TRUE(indexes.IsReply()) << int(indexes.ErrorCode()) << " " << int(indexes.U8(11));
  ASSERT_EQ(indexes.U32(8), 4u);
  // The cells are whatever the server chose, so the test checks only which ones are equal and
  // passes them on as the input of the second photoflo.
  const std::array<uint8_t, 4> pixels{indexes.U8(32), indexes.U8(33), indexes.U8(34), indexes.U8(35)};
  EXPECT_EQ(pixels[0], pixels[3]) << "one cell for one grey";
  EXPECT_NE(pixels[0], pixels[1]);
  EXPECT_NE(pixels[1], pixels[2]);
  EXPECT_NE(pixels[0], pixels[2]);
  // A photoflo reads the colormap as it starts: the cells of the one before are there.
  base::ByteWriter fromIndex = client.Body();
  fromIndex.U16(kConvertFromIndex).U16(3).U16(1).U8(kSingleBand).U8(8).U32(colormap);
  const XPacket greys = execute(kFlo + 1, fromIndex, pixels);
  ASSERT_TRUE(greys.IsReply()) << int(greys.ErrorCode());
  ASSERT_EQ(greys.U32(8), 4u);
  for (size_t i = 0; i < std::size(kGreys); ++i) EXPECT_EQ(greys.U8(32 + i), kGreys[i]) << i;

  base::ByteWriter query = client.Body();
  query.U32(colormap);
  // The first three pixels stand for the three different greys; the fourth repeats the first and
  // is left out.
  for (size_t i = 0; i < 3; ++i) query.U32(pixels[i]);
  const XPacket colors = client.Ask(XCB_QUERY_COLORS, 0, query);
  ASSERT_TRUE(colors.IsReply());
  // The core reports colours in 16 bits, and an 8-bit value v widens to v * 257: grey 77 (0x4D)
  // becomes 19789 (0x4D4D). An entry of the reply is 8 bytes long and starts with red.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(colors.U16(32 + 8 * i), kGreys[i] * 257) << "the red of grey " << i;

  std::vector<uint32_t> sorted{pixels[0], pixels[1], pixels[2]};
  // The list is expected in ascending order of pixel value, while the cells were collected in the
  // order of the image.
  std::sort(sorted.begin(), sorted.end());
  const XPacket listed = client.AskMinor(kQueryColorList, client.Body().U32(list));
  ASSERT_TRUE(listed.IsReply());
  ASSERT_EQ(listed.U32(4), 3u);
  EXPECT_EQ(listed.U32(8), colormap);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(listed.U32(32 + 4 * i), sorted[i]) << i;

  // Once the list has freed them, the client holds none of the cells.
  client.SendMinor(kDestroyColorList, client.Body().U32(list));
  base::ByteWriter free = client.Body();
  // Colormap, a plane mask of 0 and one pixel. The core gives an Access error when a client frees
  // a cell it has not allocated, so the error shows that destroying the list released the client's
  // claim.
  free.U32(colormap).U32(0).U32(pixels[0]);
  EXPECT_EQ(client.Check(XCB_FREE_COLORS, 0, free).ErrorCode(), XCB_ACCESS);
  EXPECT_TRUE(client.RoundTrip());
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, XieOnPseudoColor, kBothByteOrders);

}  // namespace
}  // namespace testing
