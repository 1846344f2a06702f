// Images stored in photomaps and read back from them.
#include "xserver/xie/protocol/resources.h"
#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

// Sends images through photoflos into a photomap and compares the bytes that come back. A stored
// photoflo fills the photomap: it is executed, then waits for PutClientData. An immediate photoflo
// reads it out and stays until GetClientData has fetched its bytes. The fixture creates one
// photospace and one photomap for both sides, and the tests vary layout, encoding and lifetime
// between storing and fetching. Element lengths in the requests count four-byte units and must
// match the fields written after them.
constexpr uint16_t kImportClientPhoto = 2;
constexpr uint16_t kImportPhotomap = 7;
constexpr uint16_t kExportClientPhoto = 31;
constexpr uint16_t kExportPhotomap = 36;
constexpr uint16_t kUncompressedSingle = 2;
constexpr uint16_t kServerChoice = 1;
constexpr uint8_t kFloAccess = 1, kFloPhotomap = 14, kFloTechnique = 17;

// 40 x 1 bitonal, fill and pixel order MSFirst, one bit a pixel, scanlines padded to a byte.
constexpr uint32_t kWidth = 40;
// At one bit a pixel the 40 pixels take exactly 5 bytes, the length of the bitonal lines used
// below.
constexpr uint8_t kLayout[] = {2, 2, 1, 1};

// Creates the photospace and photomap anew for each test, so a test starts with an empty photomap.
class PhotomapElements : public XieTest {
 protected:
  void SetUp() override {
    XieTest::SetUp();
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotomap).U32(map_)), XStatus::Success);
  }
  // A stored photoflo: ImportClientPhoto of the bitonal line -> ExportPhotomap with `technique`.
  XStatus CreateStore(uint16_t technique, uint16_t lenParams) {
    base::ByteWriter request = Request(a_, Minor::CreatePhotoflo);
    // Element 1 is the import and element 2 the export, which names the import as its source.
    request.U32(store_).U16(2).U16(0);
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    // Width, height and levels, each for three bands. With a single band the second and third of
    // each are 0.
    request.U32(kWidth).U32(0).U32(0).U32(1).U32(0).U32(0).U32(2).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2);
    // The import spells out the same layout with extra bytes between the fields, so it takes two
    // words here where the export needs one: 8 + 36 + 4 + 8 = 56 bytes, the length 14.
    request.U8(kLayout[0]).U8(kLayout[1]).U8(kLayout[2]).U8(0).U8(kLayout[3]).Zeros(3);
    // The fixed part is 16 bytes, or 4 units, and the technique's parameters add lenParams more.
    request.U16(kExportPhotomap).U16(static_cast<uint16_t>(4 + lenParams)).U16(1).U16(0).U32(map_);
    request.U16(technique).U16(lenParams);
    // The layout fills the first parameter word and zeros fill the rest, so lenParams 2 gives 4
    // bytes of layout and 4 of zeros. Without the test for 0 the subtraction would wrap round to a
    // huge count.
    if (lenParams) request.Bytes(kLayout).Zeros((size_t{lenParams} - 1) * 4);
    return Send(a_, std::move(request));
  }
  // Execution comes first because client data are accepted only by an active photoflo. The ASSERT
  // macros leave just this function, so the calling test goes on after a failure here.
  void Store(std::span<const uint8_t> line) {
    ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(store_).U8(0)), XStatus::Success);
    base::ByteWriter put = Request(a_, Minor::PutClientData);
    put.U32(0).U32(store_).U16(1).U8(1).U8(0).U32(static_cast<uint32_t>(line.size())).Bytes(line);
    ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty()) << "stored without an error";
  }
  // ImportPhotomap -> ExportClientPhoto in the same layout, as an immediate photoflo.
  void Fetch() {
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(kFetch).U16(2).U8(0).U8(0);
    request.U16(kImportPhotomap).U16(3).U32(map_).U8(0).Zeros(3);
    request.U16(kExportClientPhoto).U16(4).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1).Bytes(kLayout);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  }
  std::vector<uint8_t> Fetched() {
    // Returns the image, or two marker bytes if the photoflo failed. The expectations here are
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    Fetch();
    // Offset 11 is where the error packet has its photoflo code. The result is two bytes long, so
    // it cannot be mistaken for a line of five.
    if (!a_.output.empty()) return {0xEE, a_.output.at(11)};  // a photoflo error and its code
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    // Asks for up to 100 bytes from element 2, band 0. That exceeds the line, so one request takes
    // it all and the photoflo can end.
    EXPECT_EQ(Send(a_, std::move(get.U32(space_).U32(kFetch).U32(100).U16(2).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(1);
    EXPECT_EQ(in.U8(), 1) << "done";
    in.Skip(6);
    const uint32_t count = in.U32();
    // The reply has a 32-byte header, 1 + 1 + 6 + 4 + 20, and the data follow it.
    in.Skip(20);
    const base::ByteSpan bytes = in.Bytes(count);
    return {bytes.begin(), bytes.end()};
  }
  uint8_t FloCodeOfExecution() {
    EXPECT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(store_).U8(0)), XStatus::Success);
    // Notify is off, so a run without an error leaves no event that could be taken for one. Output
    // too short to hold a code gives 0.
    return a_.output.size() > 11 ? a_.output.at(11) : 0;
  }

  // The same number serves each fetch, which works because an immediate photoflo is gone once it
  // is done. Photoflos that store in the tests below use kFetch + 1 and + 2 to stay apart from it.
  static constexpr uint32_t kFetch = 9;
  const uint32_t space_ = IdOf(a_, 30), map_ = IdOf(a_, 31), store_ = IdOf(a_, 32);
};

TEST_P(PhotomapElements, AStoredImageComesBackFromEachExecution) {
  // The photomap exists but is empty, which is an access error and not the photomap error of a
  // missing one.
  EXPECT_EQ(Fetched(), (std::vector<uint8_t>{0xEE, kFloAccess})) << "nothing stored yet";
  ASSERT_EQ(CreateStore(kUncompressedSingle, 1), XStatus::Success);
  const uint8_t first[] = {0x80, 0x00, 0x00, 0x01, 0xC0};
  Store(first);
  EXPECT_EQ(Fetched(), std::vector<uint8_t>(std::begin(first), std::end(first)));
  EXPECT_EQ(Fetched(), std::vector<uint8_t>(std::begin(first), std::end(first))) << "the photomap keeps its data";

  // The stored photoflo runs again and replaces the image.
  const uint8_t second[] = {0x03, 0x80, 0x00, 0x00, 0x01};
  // The two lines differ in each byte but the third, so remains of the first image would show.
  Store(second);
  EXPECT_EQ(Fetched(), std::vector<uint8_t>(std::begin(second), std::end(second)));

  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryPhotomap).U32(map_)), XStatus::Success);
  base::ByteReader reply = Output(a_);
  // The fields read are populated at offset 1, bands at 8, data type at 9, technique at 10, and
  // then three widths, heights and levels from 12, 24 and 36. Each skip of 8 passes over the bands
  // that are not there.
  reply.Skip(1);
  EXPECT_EQ(reply.U8(), 1) << "populated";
  reply.Skip(6);
  EXPECT_EQ(reply.U8(), 1) << "single band";
  EXPECT_EQ(reply.U8(), 1) << "constrained";
  EXPECT_EQ(reply.U16(), kUncompressedSingle);
  EXPECT_EQ(reply.U32(), kWidth);
  reply.Skip(8);
  EXPECT_EQ(reply.U32(), 1u) << "height";
  reply.Skip(8);
  EXPECT_EQ(reply.U32(), 2u) << "levels";
}

TEST_P(PhotomapElements, ServerChoiceKeepsTheImage) {
  // No layout is given, so the server picks how to keep the line. The fetch still asks for kLayout
  // and must get the bytes as they were sent.
  ASSERT_EQ(CreateStore(kServerChoice, 0), XStatus::Success);
  const uint8_t line[] = {0xF0, 0x0F, 0x55, 0xAA, 0x01};
  Store(line);
  EXPECT_EQ(Fetched(), std::vector<uint8_t>(std::begin(line), std::end(line)));
}

// Lines of bytes and of pairs kept by ServerChoice, and read back in the layout they came in.
TEST_P(PhotomapElements, ServerChoiceKeepsBytesAndPairs) {
  constexpr uint32_t kPixels = 3;
  const uint8_t line[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  for (const uint8_t stride : {8, 16}) {
    SCOPED_TRACE(int(stride));
    const uint8_t layout[] = {2, 2, stride, 1};  // most significant first, lines padded to a byte
    // Both strides fill the same 6 bytes: six pixels of 8 bits, or three of 16. In the second case
    // the first pixel is 0x1234, and a mix-up of byte order would return 0x34, 0x12.
    const uint32_t width = stride == 8 ? 2 * kPixels : kPixels;
    // Written out because CreateStore is fixed to the bitonal line. Only width, levels and stride
    // differ, with 1 << stride levels: 256 or 65536.
    base::ByteWriter request = Request(a_, Minor::CreatePhotoflo);
    request.U32(store_).U16(2).U16(0);
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(width).U32(0).U32(0).U32(1).U32(0).U32(0).U32(1u << stride).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(layout[0]).U8(layout[1]).U8(layout[2]).U8(0).U8(layout[3]).Zeros(3);
    request.U16(kExportPhotomap).U16(4).U16(1).U16(0).U32(map_).U16(kServerChoice).U16(0);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    Store(line);
    base::ByteWriter fetch = Request(a_, Minor::ExecuteImmediate);
    fetch.U32(space_).U32(kFetch).U16(2).U8(0).U8(0);
    fetch.U16(kImportPhotomap).U16(3).U32(map_).U8(0).Zeros(3);
    fetch.U16(kExportClientPhoto).U16(4).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1).Bytes(layout);
    ASSERT_EQ(Send(a_, std::move(fetch)), XStatus::Success);
    // The message is evaluated only when the assertion fails, so at(11) is not reached with an
    // empty output, where it would throw.
    ASSERT_TRUE(a_.output.empty()) << int(a_.output.at(11));
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    ASSERT_EQ(Send(a_, std::move(get.U32(space_).U32(kFetch).U32(100).U16(2).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(8);
    const uint32_t count = in.U32();
    in.Skip(20);
    const base::ByteSpan bytes = in.Bytes(count);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::vector<uint8_t>(std::begin(line), std::end(line)));
    a_.output.clear();
    // Frees the identifier so that the next stride can define its photoflo under it. The photomap
    // stays and is simply filled again.
    ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotoflo).U32(store_)), XStatus::Success);
  }
}

TEST_P(PhotomapElements, ErrorsOfDefinitionAndPreparation) {
  // Two parameter words are one too many for server choice, so the definition itself is refused.
  ASSERT_EQ(CreateStore(kServerChoice, 2), XStatus::Success);
  EXPECT_EQ(a_.output.at(11), kFloTechnique) << "server choice takes at most one word";
  a_.output.clear();

  // The refused definition left no photoflo behind. Destroying one that does not exist still
  // returns Success, with the error in the output.
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotoflo).U32(store_)), XStatus::Success);
  ASSERT_EQ(CreateStore(kUncompressedSingle, 1), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotomap).U32(map_)), XStatus::Success);
  // The photoflo was defined while the photomap existed; that it has gone is found when the
  // photoflo is executed.
  EXPECT_EQ(FloCodeOfExecution(), kFloPhotomap);
  a_.output.clear();
  EXPECT_EQ(Fetched(), (std::vector<uint8_t>{0xEE, kFloPhotomap}));
}

// A photomap destroyed while the photoflo that imports it waits stays alive until the photoflo
// ends, and one that an export was to fill is freed then without being stored.
TEST_P(PhotomapElements, ADestroyedPhotomapLivesUntilThePhotofloEnds) {
  ASSERT_EQ(CreateStore(kUncompressedSingle, 1), XStatus::Success);
  const uint8_t line[] = {0x80, 0x00, 0x00, 0x01, 0xC0};
  Store(line);
  // From here the fetch holds the photomap as its source while it waits.
  Fetch();
  ASSERT_TRUE(a_.output.empty()) << "the fetch waits for GetClientData";
  // The storing photoflo is now active as well and waits for its line, so the photomap is in use
  // from both sides when it is destroyed.
  ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(store_).U8(0)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotomap).U32(map_)), XStatus::Success);
  base::ByteWriter put = Request(a_, Minor::PutClientData);
  put.U32(0).U32(store_).U16(1).U8(1).U8(0).U32(sizeof line).Bytes(line);
  // Lets the export finish after its photomap has lost its identifier.
  ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
  base::ByteWriter get = Request(a_, Minor::GetClientData);
  ASSERT_EQ(Send(a_, std::move(get.U32(space_).U32(kFetch).U32(100).U16(2).U8(0).U8(0))), XStatus::Success);
  base::ByteReader in = Output(a_);
  in.Skip(8);
  // The import still delivers the complete line, although the photomap was destroyed before the
  // data were fetched.
  ASSERT_EQ(in.U32(), sizeof line);
  in.Skip(20);
  for (uint8_t expected : line) EXPECT_EQ(in.U8(), expected);
}

// Three bands by plane where only the bits already lie as the layout has them: that band is kept as its canonical
// lines, the bands of bytes are packed, and all three come back as they went in.
TEST_P(PhotomapElements, ABandWhoseLinesHaveTheLayoutIsKeptAsTheyAre) {
  constexpr uint16_t kUncompressedTriple = 3;
  // Strides 1, 8 and 8, pixel order MSFirst, lines padded to a byte, fill order MSFirst, band order LSFirst, by plane.
  const uint8_t kEncode[] = {1, 8, 8, 2, 1, 1, 1, 2, 1, 2};
  // Each band comes to 4 bytes: 16 pixels of one bit on two lines, and 2 pixels of a byte on two
  // lines.
  const std::vector<uint8_t> kStreams[] = {{0xA5, 0x0F, 0x80, 0x01}, {1, 2, 3, 4}, {5, 6, 7, 8}};
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space_).U32(kFetch + 1).U16(2).U8(0).U8(0);
  request.U16(kImportClientPhoto).U16(16).U8(0).U8(2).U16(0);
  // Three widths, 16, 2 and 2, then three heights of 2, then levels of 2, 256 and 256.
  request.U32(16).U32(2).U32(2).U32(2).U32(2).U32(2).U32(2).U32(256).U32(256);
  request.U16(kUncompressedTriple).U16(4);
  // The same, but band 1 padded to two bytes: an encoding other than the one stored, which the data take all the same.
  request.U8(0).U8(0).U8(0).U8(2).U8(1).U8(8).U8(8).U8(2).U8(1).U8(2).U8(1).U8(1).U8(2).Zeros(3);
  request.U16(kExportPhotomap).U16(7).U16(1).U16(0).U32(map_).U16(kUncompressedTriple).U16(3).Bytes(kEncode).Zeros(2);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  for (uint8_t k = 0; k < 3; ++k) {
    base::ByteWriter put = Request(a_, Minor::PutClientData);
    // The bands are sent one at a time, with k as the band number, and the photoflo goes on
    // waiting until the third has arrived.
    put.U32(space_).U32(kFetch + 1).U16(1).U8(1).U8(k).U32(4).Bytes(kStreams[k]);
    ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty()) << "stored without an error: " << int(a_.output.at(11));
  }
  // Looks into the server's record, because both ways of keeping a band give the client the same
  // bytes and a reply could not tell them apart.
  const auto* map = static_cast<const PhotomapRec*>(core_.LookupResource(map_, ResourceKind::Photomap));
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->bandCount, 3);
  EXPECT_EQ(map->format[0].dataClass, DataClass::Bit) << "kept as canonical lines";
  EXPECT_EQ(map->format[1].dataClass, DataClass::Stream);
  EXPECT_EQ(map->format[2].dataClass, DataClass::Stream);

  base::ByteWriter fetch = Request(a_, Minor::ExecuteImmediate);
  fetch.U32(space_).U32(kFetch).U16(2).U8(0).U8(0);
  fetch.U16(kImportPhotomap).U16(3).U32(map_).U8(0).Zeros(3);
  fetch.U16(kExportClientPhoto).U16(6).U16(1).U8(1).U8(0).U16(kUncompressedTriple).U16(3).Bytes(kEncode).Zeros(2);
  ASSERT_EQ(Send(a_, std::move(fetch)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty()) << int(a_.output.at(11));
  for (uint8_t b = 0; b < 3; ++b) {
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    // Each band is fetched separately, so the photoflo has to outlast the first two fetches.
    ASSERT_EQ(Send(a_, std::move(get.U32(space_).U32(kFetch).U32(64).U16(2).U8(0).U8(b))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(8);
    const uint32_t count = in.U32();
    in.Skip(20);
    const base::ByteSpan bytes = in.Bytes(count);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), kStreams[b]) << int(b);
    a_.output.clear();
  }
}

// Floats are kept as they come, and make the photomap's data type unconstrained; imported again, they are the
// same floats.
TEST_P(PhotomapElements, UnconstrainedDataAreStoredAndImportedAgain) {
  constexpr uint16_t kUnconstrain = 28, kConstrain = 15, kHardClip = 4;
  // Both ends of the byte range are included, so an error in scaling or clipping would show at 0
  // or 255.
  const uint8_t pixels[] = {0, 7, 128, 255};
  base::ByteWriter store = Request(a_, Minor::ExecuteImmediate);
  store.U32(space_).U32(kFetch + 2).U16(3).U8(0).U8(0);
  store.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  store.U32(4).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
  store.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(1).Zeros(3);
  // Element 2 turns the bytes into floats, so the export is element 3 and names 2 as its source,
  // with a stride of 32 bits.
  store.U16(kUnconstrain).U16(2).U16(1).U16(0);
  store.U16(kExportPhotomap).U16(5).U16(2).U16(0).U32(map_).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(32).U8(1);
  ASSERT_EQ(Send(a_, std::move(store)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty()) << "defined: " << int(a_.output.at(11));
  base::ByteWriter put = Request(a_, Minor::PutClientData);
  put.U32(space_).U32(kFetch + 2).U16(1).U8(1).U8(0).U32(sizeof pixels).Bytes(pixels);
  ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty()) << "stored without an error: " << int(a_.output.at(11));
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryPhotomap).U32(map_)), XStatus::Success);
  base::ByteReader reply = Output(a_);
  // Passes over everything before the data type, which is at offset 9.
  reply.Skip(9);
  EXPECT_EQ(reply.U8(), 2) << "unconstrained";
  a_.output.clear();

  base::ByteWriter fetch = Request(a_, Minor::ExecuteImmediate);
  fetch.U32(space_).U32(kFetch).U16(3).U8(0).U8(0);
  fetch.U16(kImportPhotomap).U16(3).U32(map_).U8(0).Zeros(3);
  // Back to 256 levels before the export, which sends bytes again. The values 0 to 255 are within
  // range, so hard clipping leaves them as they are.
  fetch.U16(kConstrain).U16(6).U16(1).U16(0).U32(256).U32(256).U32(256).U16(kHardClip).U16(0);
  fetch.U16(kExportClientPhoto).U16(4).U16(2).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(1);
  ASSERT_EQ(Send(a_, std::move(fetch)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty()) << "imported without an error: " << int(a_.output.at(11));
  base::ByteWriter get = Request(a_, Minor::GetClientData);
  // The export is element 3 in this photoflo, not 2 as in the other fetches.
  ASSERT_EQ(Send(a_, std::move(get.U32(space_).U32(kFetch).U32(100).U16(3).U8(0).U8(0))), XStatus::Success);
  base::ByteReader in = Output(a_);
  in.Skip(8);
  const uint32_t count = in.U32();
  in.Skip(20);
  const base::ByteSpan bytes = in.Bytes(count);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
            std::vector<uint8_t>(std::begin(pixels), std::end(pixels)));
}

// Runs each test once for either byte order of the client.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, PhotomapElements, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
