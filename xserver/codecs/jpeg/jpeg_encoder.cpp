#include "xserver/codecs/jpeg/jpeg_encoder.h"

#include "xserver/codecs/jpeg/dct.h"
#include "xserver/codecs/jpeg/default_tables.h"
#include "xserver/codecs/jpeg/entropy_encoder.h"
#include "xserver/codecs/jpeg/header_writer.h"
#include "xserver/codecs/jpeg/sampling.h"

namespace xserver::codecs {
namespace {

using namespace jpeg;

constexpr unsigned kUnscaledPercent = 100;

bool LoadQuantTables(base::ByteSpan block, Frame& frame) {
  const size_t count = block.size() / kBlockSize;
  if (!block.empty() && (count == 0 || count > kTableSlots)) return false;
  for (size_t slot = 0; slot < count; ++slot)
    frame.quantTables[slot] = ScaleQuantTable(block.subspan(slot * kBlockSize), kUnscaledPercent);
  return true;
}

bool LoadHuffmanTables(base::ByteSpan block, std::span<std::optional<HuffmanTable>> slots) {
  if (block.empty()) return true;
  base::ByteReader in{block};
  slots[kLuminanceSlot] = ReadHuffmanTable(in);
  slots[kChrominanceSlot] = ReadHuffmanTable(in);
  return slots[kLuminanceSlot] && slots[kChrominanceSlot];
}

std::optional<Frame> MakeFrame(const JpegEncodeParams& params) {
  const auto isSize = [](uint32_t size) { return size > 0 && size <= UINT16_MAX; };
  if (!isSize(params.width) || !isSize(params.height)) return std::nullopt;
  if (params.components != 1 && params.components != params.horizontalSamples.size()) return std::nullopt;

  Frame frame{params.width, params.height};
  for (size_t index = 0; index < params.components; ++index) {
    const uint8_t slot = index == 0 ? kLuminanceSlot : kChrominanceSlot;
    Component& component =
        frame.components.emplace_back(Component{static_cast<uint8_t>(index + 1), 1, 1, slot, slot, slot});
    if (params.components == 1) break;
    component.h = params.horizontalSamples[index];
    component.v = params.verticalSamples[index];
  }
  SetDefaultTables(frame);
  if (!frame.LayOut() || !frame.HasWholeRatios() || !LoadQuantTables(params.quantTables, frame)) return std::nullopt;
  if (!LoadHuffmanTables(params.acTables, frame.acTables) || !LoadHuffmanTables(params.dcTables, frame.dcTables))
    return std::nullopt;
  return frame;
}

class Encoder final : public JpegEncoder {
 public:
  explicit Encoder(const Frame& frame) : frame_(frame), entropy_(frame) {
    for (const Component& component : frame.components) {
      Rows& rows = rows_.emplace_back(Rows{{frame.Pitch(frame.hMax), frame.vMax * kBlockSide}, {}});
      if (component.h != frame.hMax || component.v != frame.vMax)
        rows.reduced = {frame.Pitch(component.h), component.v * kBlockSide};
    }
  }

  bool EncodeRow(std::span<const uint8_t* const> components, base::ByteVector& out) override {
    if (nextRow_ == frame_.height) return false;
    const unsigned rowsPerMcu = frame_.vMax * kBlockSide;
    const unsigned first = nextRow_++ % rowsPerMcu;
    const bool lastRow = nextRow_ == frame_.height;
    const unsigned end = lastRow ? rowsPerMcu : first + 1;
    for (size_t index = 0; index < rows_.size(); ++index)
      for (unsigned row = first; row < end; ++row) StoreRow(components[index], rows_[index].full, row);

    if (end == rowsPerMcu) CompressMcuRow(out);
    if (lastRow) {
      entropy_.Finish(out);
      WriteMarker(Marker::Eoi, out);
    }
    return !entropy_.LackedCode();
  }

 private:
  struct Rows {
    SampleRows full;
    SampleRows reduced;  // none at full resolution
  };

  void StoreRow(const uint8_t* samples, SampleRows& rows, unsigned row) const {
    uint8_t* padding = std::copy_n(samples, frame_.width, rows.Row(row));
    std::fill(padding, rows.Row(row + 1), padding[-1]);
  }

  void CompressMcuRow(base::ByteVector& out) {
    for (Rows& rows : rows_)
      if (rows.reduced.count) Downsample(rows.full, rows.reduced);
    for (size_t mcu = 0; mcu < frame_.mcusPerRow; ++mcu)
      for (size_t index = 0; index < rows_.size(); ++index) CompressBlocks(index, mcu, out);
  }

  void CompressBlocks(size_t index, size_t mcu, base::ByteVector& out) {
    const Component& component = frame_.components[index];
    const SampleRows& rows = rows_[index].reduced.count ? rows_[index].reduced : rows_[index].full;
    for (size_t y = 0; y < component.v; ++y) {
      for (size_t x = 0; x < component.h; ++x) {
        Block block;
        ForwardDct(rows.Row(y * kBlockSide) + (mcu * component.h + x) * kBlockSide, rows.pitch, block);
        entropy_.EncodeBlock(index, block, out);
      }
    }
  }

  Frame frame_;
  EntropyEncoder entropy_;
  std::vector<Rows> rows_;
  uint32_t nextRow_ = 0;
};

}  // namespace

std::unique_ptr<JpegEncoder> JpegEncoder::Start(const JpegEncodeParams& params, base::ByteVector& out) {
  const std::optional<Frame> frame = MakeFrame(params);
  if (!frame) return nullptr;
  WriteHeaders(*frame, out);
  return std::make_unique<Encoder>(*frame);
}

}  // namespace xserver::codecs
