/*
 * Builds the setup block that clients receive, then patches or byte-swaps it in place. The block
 * is a fixed header, the padded vendor text, the pixmap formats, and then each root followed by
 * its depths, each depth followed by its visuals. Nothing in it stores offsets: WalkScreens finds
 * its way by the counts in the records, so it has to match the order in which BuildConnectionBlock
 * writes. Those counts must be in the server's byte order, which makes SwapConnSetupInfo the last
 * step, after PersonalizeConnectionBlock.
 */
#include "xserver/core/connection/connection_block.h"

#include "base/byte_writer.h"
#include "xserver/core/records/screen.h"

namespace xserver {
namespace {

constexpr uint32_t kReleaseNumber = 7;
// The largest value that the 16-bit field can hold.
constexpr uint16_t kMaxRequestLength = 65535;

// `currentInputMask` is not set here, because it depends on what clients have selected;
// PersonalizeConnectionBlock fills it in.
SetupRoot DescribeRoot(const ScreenRec& screen) {
  return {.window = RootWindowOf(screen)->id,
          .defaultColormap = screen.defColormap,
          .whitePixel = screen.whitePixel,
          .blackPixel = screen.blackPixel,
          .width = static_cast<uint16_t>(screen.width),
          .height = static_cast<uint16_t>(screen.height),
          .mmWidth = static_cast<uint16_t>(screen.mmWidth),
          .mmHeight = static_cast<uint16_t>(screen.mmHeight),
          .minInstalledMaps = static_cast<uint16_t>(screen.minInstalledCmaps),
          .maxInstalledMaps = static_cast<uint16_t>(screen.maxInstalledCmaps),
          .rootVisual = screen.rootVisual,
          .backingStore = screen.backingStoreSupport,
          .saveUnders = screen.saveUnderSupport != SaveUnderSupport::None,
          .rootDepth = screen.rootDepth,
          .depthCount = static_cast<uint8_t>(screen.allowedDepths.size())};
}

SetupVisual DescribeVisual(const VisualRec& visual) {
  // The values are matched by position, so their order has to follow the fields of SetupVisual.
  return {visual.id,      visual.visualClass, visual.bitsPerRgb, visual.colormapEntries,
          visual.redMask, visual.greenMask,   visual.blueMask};
}

// Gives the record at the start of `rest` and steps over it.
template <class Record>
Record& Next(std::span<uint8_t>& rest) {
  // `rest` moves on to the tail while the old span is viewed as a Record. The reference points
  // into the block itself, so changes through it are kept.
  return ListOf<Record>(std::exchange(rest, rest.subspan(sizeof(Record)))).front();
}

// Calls `visit` with every root, depth and visual; it may swap them.
template <class Visitor>
void WalkScreens(std::span<uint8_t> block, Visitor visit) {
  // The count is copied before any visitor runs.
  const int rootCount = ListOf<ConnSetup>(block).front().rootCount;
  std::span<uint8_t> rest = block.subspan(ConnBlockScreenStart(block));
  for (int r = 0; r < rootCount; ++r) {
    SetupRoot& root = Next<SetupRoot>(rest);
    for (int d = 0; d < root.depthCount; ++d) {
      SetupDepth& depth = Next<SetupDepth>(rest);
      for (int v = 0; v < depth.visualCount; ++v) visit(Next<SetupVisual>(rest));
      // A depth is visited after its visuals, and a root after its depths, because the visitor may
      // swap the counts that drive these loops: a `visualCount` of 2 would read as 512.
      visit(depth);
    }
    visit(root);
  }
}

}  // namespace

std::vector<uint8_t> connectionInfo;

std::vector<uint8_t> BuildConnectionBlock(std::string_view vendor, const InputFacts& input) {
  const ScreenRec& screen = TheScreen();
  base::ByteWriter block;
  block.Bytes(BytesOf(ConnSetup{.release = kReleaseNumber,
                                .motionBufferSize = input.motionBufferSize,
                                .vendorLength = static_cast<uint16_t>(vendor.size()),
                                .maxRequestLength = kMaxRequestLength,
                                .rootCount = static_cast<uint8_t>(screenInfo.numScreens),
                                .formatCount = static_cast<uint8_t>(screenInfo.formats.size()),
                                .imageByteOrder = screenInfo.imageByteOrder,
                                .bitmapBitOrder = screenInfo.bitmapBitOrder,
                                .bitmapScanlineUnit = screenInfo.bitmapScanlineUnit,
                                .bitmapScanlinePad = screenInfo.bitmapScanlinePad,
                                .minKeyCode = input.minKeyCode,
                                .maxKeyCode = input.maxKeyCode}));
  // `vendorLength` holds the length without padding, so ConnBlockScreenStart has to round it up
  // again.
  block.Text(vendor).Align(kUnitSize);
  block.Bytes(BytesOfList(screenInfo.formats));
  block.Bytes(BytesOf(DescribeRoot(screen)));
  for (const DepthRec& depth : screen.allowedDepths) {
    block.Bytes(BytesOf(SetupDepth{.depth = depth.depth, .visualCount = static_cast<uint16_t>(depth.visuals.size())}));
    // Every id listed under a depth must belong to a visual of the screen, as the result of the
    // lookup is dereferenced.
    for (const VisualID id : depth.visuals) block.Bytes(BytesOf(DescribeVisual(*screen.FindVisual(id))));
  }
  return block.Take();
}

size_t ConnBlockScreenStart(std::span<const uint8_t> block) {
  const ConnSetup& setup = ListOf<ConnSetup>(block).front();
  // A vendor name of 10 bytes takes up 12 here.
  return sizeof setup + PadToUnit(size_t{setup.vendorLength}) + setup.formatCount * sizeof(PixmapFormat);
}

void PersonalizeConnectionBlock(std::span<uint8_t> block, XID idBase) {
  ConnSetup& setup = ListOf<ConnSetup>(block).front();
  setup.idBase = idBase;
  setup.idMask = kResourceIdMask;
  WalkScreens(block, []<class Record>(Record& record) {
    // WalkScreens passes visuals and depths too; the type test lets only roots be changed.
    if constexpr (std::is_same_v<Record, SetupRoot>) record.currentInputMask = RootWindow()->AllEventMasks();
  });
}

void SwapConnSetupInfo(std::span<uint8_t> block) {
  WalkScreens(block, [](auto& record) { SwapFields(record); });
  // The header comes last, since WalkScreens reads its counts to find the screens. A second call
  // would walk by swapped counts.
  SwapFields(ListOf<ConnSetup>(block).front());
}

}  // namespace xserver
