#include "xserver/codecs/jpeg/jpeg_encoder.h"

#include <new>
#include <numeric>
#include <optional>

#include "xserver/codecs/jpeg/dct.h"
#include "xserver/codecs/jpeg/default_tables.h"
#include "xserver/codecs/jpeg/entropy_encoder.h"
#include "xserver/codecs/jpeg/header_writer.h"
#include "xserver/codecs/jpeg/sampling.h"

namespace xserver::codecs {

using namespace jpeg;

namespace {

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
  std::vector<size_t> scan(frame.components.size());
  std::iota(scan.begin(), scan.end(), size_t{0});
  if (!frame.LayOut() || !frame.ScanFits(scan) || !frame.HasWholeRatios() ||
      !LoadQuantTables(params.quantTables, frame))
    return std::nullopt;
  if (!LoadHuffmanTables(params.acTables, frame.acTables) || !LoadHuffmanTables(params.dcTables, frame.dcTables))
    return std::nullopt;
  return frame;
}

}  // namespace

// The compression context: the frame, two sets of row storage of one MCU row each, used in turn, the entropy coder and
// the output buffer, with where an interrupted MCU row or ending stands. An MCU row is compressed once the next one
// has been taken, the last one when the stream is finished.
class JpegCompressor {
 public:
  enum class Suspension { None = 0, InMcuRow = 3, InTrailer = 7 };
  enum class Outcome { Done, Suspended, Failed };

  explicit JpegCompressor(const Frame& frame) : frame_(frame), entropy_(frame) {
    for (std::vector<Rows>& set : sets_) {
      for (const Component& component : frame.components) {
        Rows& rows = set.emplace_back(Rows{{frame.Pitch(frame.hMax), frame.vMax * kBlockSide}, {}});
        if (component.h != frame.hMax || component.v != frame.vMax)
          rows.reduced = {frame.Pitch(component.h), component.v * kBlockSide};
      }
    }
  }

  OutputBuffer& Output() { return output_; }
  Suspension Suspended() const { return suspension_; }
  bool RowsComplete() const { return rowsTaken_ == frame_.height; }

  void WriteHeader() {
    base::ByteVector header;
    WriteHeaders(frame_, header);
    for (const uint8_t byte : header) output_.Put(byte);
  }

  // Copies a row into the gathering set; the last row of an MCU row, or of the image, completes it. True when that
  // makes the MCU row before it due for compression.
  bool TakeRow(std::span<const uint8_t* const> components) {
    const unsigned rowsPerMcu = frame_.vMax * kBlockSide;
    const unsigned first = rowsTaken_++ % rowsPerMcu;
    const unsigned end = RowsComplete() ? rowsPerMcu : first + 1;
    std::vector<Rows>& set = sets_[gathering_];
    for (size_t index = 0; index < set.size(); ++index)
      for (unsigned row = first; row < end; ++row) StoreRow(components[index], set[index].full, row);
    if (end != rowsPerMcu) return false;
    for (Rows& rows : set)
      if (rows.reduced.count) Downsample(rows.full, rows.reduced);
    const bool due = waiting_;
    if (due) StartMcuRow(gathering_ ^ 1);
    waiting_ = true;
    gathering_ ^= 1;
    return due;
  }

  // At the end: the last MCU row, which waits for no other.
  bool StartLastMcuRow() {
    if (!waiting_) return false;
    waiting_ = false;
    StartMcuRow(gathering_ ^ 1);
    return true;
  }

  // Compresses the stored MCU row from the MCU where it stands, an MCU at a time; an MCU that does not fit into the
  // buffer is taken back whole, and compression goes on there after the buffer has been drained.
  Outcome CompressMcuRow() {
    for (; mcu_ < frame_.mcusPerRow; ++mcu_) {
      const size_t count = output_.count;
      const EntropyEncoder::Mark mark = entropy_.Note();
      for (size_t index = 0; index < frame_.components.size(); ++index) CompressBlocks(index, mcu_);
      if (entropy_.LackedCode()) return Outcome::Failed;
      if (!output_.overflowed) continue;
      output_.count = count;
      output_.overflowed = false;
      entropy_.Restore(mark);
      // An MCU that an empty buffer cannot hold never fits.
      return count == 0 ? Outcome::Failed : Outcome::Suspended;
    }
    suspension_ = Suspension::None;
    return Outcome::Done;
  }

  // The last bits filled with 1 bits, then EOI, each written whole or on a later call.
  Outcome Finish() {
    suspension_ = Suspension::InTrailer;
    if (!flushed_) {
      const size_t count = output_.count;
      const EntropyEncoder::Mark mark = entropy_.Note();
      entropy_.Finish(output_);
      if (output_.overflowed) {
        output_.count = count;
        output_.overflowed = false;
        entropy_.Restore(mark);
        return count == 0 ? Outcome::Failed : Outcome::Suspended;
      }
      flushed_ = true;
    }
    constexpr size_t kMarkerBytes = 2;
    if (output_.count + kMarkerBytes > output_.bytes.size())
      return output_.count == 0 ? Outcome::Failed : Outcome::Suspended;
    output_.Put(kMarkerPrefix);
    output_.Put(static_cast<uint8_t>(Marker::Eoi));
    suspension_ = Suspension::None;
    return Outcome::Done;
  }

  // Once the stream has ended the row storage goes; the output buffer stays for the last bytes.
  void ReleaseRows() { sets_ = {}; }

 private:
  struct Rows {
    SampleRows full;
    SampleRows reduced;  // none at full resolution
  };

  void StoreRow(const uint8_t* samples, SampleRows& rows, unsigned row) const {
    uint8_t* padding = std::copy_n(samples, frame_.width, rows.Row(row));
    std::fill(padding, rows.Row(row + 1), padding[-1]);
  }

  void StartMcuRow(unsigned set) {
    compressing_ = set;
    mcu_ = 0;
    suspension_ = Suspension::InMcuRow;
  }

  void CompressBlocks(size_t index, size_t mcu) {
    const Component& component = frame_.components[index];
    const Rows& stored = sets_[compressing_][index];
    const SampleRows& rows = stored.reduced.count ? stored.reduced : stored.full;
    for (size_t y = 0; y < component.v; ++y) {
      for (size_t x = 0; x < component.h; ++x) {
        Block block;
        ForwardDct(rows.Row(y * kBlockSide) + (mcu * component.h + x) * kBlockSide, rows.pitch, block);
        entropy_.EncodeBlock(index, block, output_);
      }
    }
  }

  Frame frame_;
  EntropyEncoder entropy_;
  std::array<std::vector<Rows>, 2> sets_;
  unsigned gathering_ = 0;    // the set that takes rows
  unsigned compressing_ = 0;  // the set of the MCU row being compressed
  bool waiting_ = false;      // the other set holds an MCU row that waits for the next
  OutputBuffer output_;
  uint32_t rowsTaken_ = 0;
  uint32_t mcu_ = 0;  // where compression of the stored MCU row stands
  Suspension suspension_ = Suspension::None;
  bool flushed_ = false;
};

JpegEncodeRec::JpegEncodeRec() = default;
JpegEncodeRec::~JpegEncodeRec() = default;
JpegEncodeRec::JpegEncodeRec(JpegEncodeRec&&) noexcept = default;
JpegEncodeRec& JpegEncodeRec::operator=(JpegEncodeRec&&) noexcept = default;

namespace {

int Fail(JpegEncodeRec& rec, JpegEncodeError error) {
  rec.error = error;
  rec.state = JpegEncodeState::Done;
  rec.bytesReady = rec.compressor ? static_cast<uint32_t>(rec.compressor->Output().count) : 0;
  return -1;
}

int Return(JpegEncodeRec& rec) {
  rec.bytesReady = static_cast<uint32_t>(rec.compressor->Output().count);
  return static_cast<int>(rec.linesTaken);
}

// The row loop: an interrupted MCU row first, then the offered rows one by one. It returns when no offered row is
// left, when bytes are ready after an MCU row was compressed, or when the buffer is full.
int TakeRows(JpegEncodeRec& rec) {
  JpegCompressor& compressor = *rec.compressor;
  const auto compress = [&] {
    const auto outcome = compressor.CompressMcuRow();
    if (outcome == JpegCompressor::Outcome::Failed) return Fail(rec, JpegEncodeError::BadRows);
    return Return(rec);
  };
  if (compressor.Suspended() == JpegCompressor::Suspension::InMcuRow) {
    const int result = compress();
    if (result < 0 || compressor.Suspended() != JpegCompressor::Suspension::None || rec.bytesReady > 0) return result;
  }
  while (rec.linesAvailable > 0 && !compressor.RowsComplete()) {
    std::array<const uint8_t*, 3> row{};
    for (size_t index = 0; index < rec.params.components; ++index) row[index] = rec.rows[index][rec.linesTaken];
    ++rec.linesTaken;
    ++rec.nextLine;
    --rec.linesAvailable;
    if (!compressor.TakeRow(std::span(row).first(rec.params.components))) continue;
    const int result = compress();
    if (result < 0 || compressor.Suspended() != JpegCompressor::Suspension::None || rec.bytesReady > 0) return result;
  }
  return Return(rec);
}

int FinishStream(JpegEncodeRec& rec) {
  JpegCompressor& compressor = *rec.compressor;
  if (compressor.Suspended() == JpegCompressor::Suspension::InMcuRow) {
    const auto outcome = compressor.CompressMcuRow();
    if (outcome == JpegCompressor::Outcome::Failed) return Fail(rec, JpegEncodeError::BadFinish);
    if (outcome == JpegCompressor::Outcome::Suspended) return Return(rec);
  }
  if (!compressor.RowsComplete()) return Fail(rec, JpegEncodeError::BadFinish);
  if (compressor.StartLastMcuRow()) {
    const auto last = compressor.CompressMcuRow();
    if (last == JpegCompressor::Outcome::Failed) return Fail(rec, JpegEncodeError::BadFinish);
    if (last == JpegCompressor::Outcome::Suspended) return Return(rec);
  }
  const auto outcome = compressor.Finish();
  if (outcome == JpegCompressor::Outcome::Failed) return Fail(rec, JpegEncodeError::FinishStuck);
  if (outcome == JpegCompressor::Outcome::Done) {
    compressor.ReleaseRows();
    rec.state = JpegEncodeState::Done;
  }
  return Return(rec);
}

}  // namespace

void JpegStartEncoder(JpegEncodeRec& rec) {
  rec.compressor.reset();
  rec.state = JpegEncodeState::New;
  rec.error = JpegEncodeError::None;
  rec.bytesReady = rec.linesTaken = rec.nextLine = 0;
  rec.headerWritten = 0;
}

int JpegEncode(JpegEncodeRec& rec) {
  rec.linesTaken = 0;
  switch (rec.state) {
    case JpegEncodeState::New:
    case JpegEncodeState::Setup: {
      rec.state = JpegEncodeState::Setup;
      const std::optional<Frame> frame = MakeFrame(rec.params);
      if (!frame) return Fail(rec, JpegEncodeError::BadSetup);
      try {
        rec.compressor = std::make_unique<JpegCompressor>(*frame);
      } catch (const std::bad_alloc&) {
        return Fail(rec, JpegEncodeError::BadSetup);
      }
      rec.compressor->WriteHeader();
      rec.headerWritten = 1;
      rec.state = JpegEncodeState::HeaderProduced;
      return Return(rec);
    }
    case JpegEncodeState::HeaderProduced:
    case JpegEncodeState::ChooseRowLoop:
      rec.state = rec.params.components == 3 ? JpegEncodeState::ThreeComponentRows : JpegEncodeState::OneComponentRows;
      return TakeRows(rec);
    case JpegEncodeState::ThreeComponentRows:
    case JpegEncodeState::OneComponentRows:
      return TakeRows(rec);
    case JpegEncodeState::Finishing:
      return FinishStream(rec);
    case JpegEncodeState::Done:
    default:
      rec.error = JpegEncodeError::CalledWhenDone;
      rec.bytesReady = rec.compressor ? static_cast<uint32_t>(rec.compressor->Output().count) : 0;
      return -1;
  }
}

base::ByteSpan JpegReadyBytes(const JpegEncodeRec& rec) {
  return rec.compressor ? rec.compressor->Output().Ready() : base::ByteSpan{};
}

void JpegDrainOutput(JpegEncodeRec& rec) {
  if (rec.compressor) rec.compressor->Output().count = 0;
  rec.bytesReady = 0;
}

namespace {

class WholeStreamEncoder final : public JpegEncoder {
 public:
  explicit WholeStreamEncoder(JpegEncodeRec rec) : rec_(std::move(rec)) {}

  bool EncodeRow(std::span<const uint8_t* const> components, base::ByteVector& out) override {
    if (rec_.state == JpegEncodeState::Done) return false;
    std::array<const uint8_t* const*, 3> rows{};
    for (size_t index = 0; index < components.size() && index < rows.size(); ++index) rows[index] = &components[index];
    rec_.rows = rows;
    rec_.linesAvailable = 1;
    while (rec_.linesAvailable > 0 || rec_.compressor->Suspended() != JpegCompressor::Suspension::None) {
      if (!Call(out)) return false;
    }
    if (rec_.nextLine < rec_.params.height) return true;
    rec_.state = JpegEncodeState::Finishing;
    while (rec_.state != JpegEncodeState::Done)
      if (!Call(out)) return false;
    return true;
  }

  bool Call(base::ByteVector& out) {
    const int result = JpegEncode(rec_);
    const base::ByteSpan ready = JpegReadyBytes(rec_);
    out.insert(out.end(), ready.begin(), ready.end());
    JpegDrainOutput(rec_);
    return result >= 0;
  }

 private:
  JpegEncodeRec rec_;
};

}  // namespace

std::unique_ptr<JpegEncoder> JpegEncoder::Start(const JpegEncodeParams& params, base::ByteVector& out) {
  JpegEncodeRec rec;
  rec.params = params;
  JpegStartEncoder(rec);
  if (JpegEncode(rec) < 0) return nullptr;
  const base::ByteSpan header = JpegReadyBytes(rec);
  out.insert(out.end(), header.begin(), header.end());
  JpegDrainOutput(rec);
  return std::make_unique<WholeStreamEncoder>(std::move(rec));
}

}  // namespace xserver::codecs
