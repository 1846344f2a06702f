#include "xserver/codecs/jpeg/jpeg_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "xserver/codecs/jpeg/entropy_decoder.h"
#include "xserver/codecs/jpeg/sampling.h"

namespace xserver::codecs {

using namespace jpeg;

namespace {

constexpr size_t kWindowSize = 4096;

// What a piece of the stream asks for when it could not be read from the window.
enum class Piece { Read, MoreData, Failed };

}  // namespace

// The decompression context: the window, the headers, the entropy decoder and the row storage, with the MCU where an
// interrupted MCU row stands.
class JpegDecompressor {
 public:
  explicit JpegDecompressor(bool upsample) : upsample_(upsample) {}

  // JpegFillInput: the window's unread bytes move to its start, and the strip fills it as far as it can.
  int FillInput(JpegDecodeRec& rec) {
    if (rec.endOfInput) return -1;
    const size_t unread = end_ - start_;
    std::memmove(window_.data(), window_.data() + start_, unread);
    start_ = 0;
    end_ = unread;
    const size_t take = std::min<size_t>(kWindowSize - end_, rec.stripLength - rec.readPosition);
    if (take) std::memcpy(window_.data() + end_, rec.stripData + rec.readPosition, take);
    end_ += take;
    rec.readPosition += static_cast<uint32_t>(take);
    if (rec.readPosition < rec.stripLength) return 0;
    if (!rec.finalStrip) return 1;
    rec.endOfInput = 1;
    return 2;
  }

  // The work of JpegReadHeaders.
  int ReadHeaders() {
    try {
      return ReadHeaderSegments();
    } catch (const std::bad_alloc&) {
      return kJpegFatal;  // no memory for the tables is a fatal header
    }
  }

  bool HeadersRead() const { return headers_.complete; }

  int ReadHeaderSegments() {
    while (!headers_.complete) {
      base::ByteReader in{Unread(), base::ByteOrder::Big};
      if (!ReadHeaderSegment(in, headers_)) {
        // A segment that the whole window cannot hold can never be read. One cut short by the end of the stream is
        // asked to be filled again, which fails as an end in the headers.
        if (in || WindowIsWhole()) return kJpegFatal;
        return 1;
      }
      start_ += in.Position();
    }
    // Components are brought to the frame's size only from whole fractions of it; the others keep their own sizes.
    for (const Component& component : frame_.components) {
      const bool enlarged = Enlarged(component);
      const unsigned h = enlarged ? frame_.hMax : component.h;
      const unsigned v = enlarged ? frame_.vMax : component.v;
      planes_.push_back({DivideUp(frame_.width * h, frame_.hMax), DivideUp(frame_.height * v, frame_.vMax)});
    }
    return 0;
  }

  bool AllocateRows() {
    try {
      entropy_.emplace(headers_);
      if (!frame_.Interleaved(headers_.scanOrder)) {
        const Component& scanned = frame_.components[headers_.scanOrder.front()];
        scanBlocksPerRow_ = DivideUp(frame_.ComponentWidth(scanned), kBlockSide);
        scanBlockRows_ = DivideUp(frame_.ComponentHeight(scanned), kBlockSide);
      }
      for (size_t index = 0; index < frame_.components.size(); ++index) {
        const Component& component = frame_.components[index];
        for (auto& set : rowSets_) set.emplace_back(frame_.Pitch(component.h), component.v * kBlockSide);
        // A component that the scan does not name keeps the samples of blocks without coefficients.
        if (std::ranges::count(headers_.scanOrder, index) == 0)
          for (auto& set : rowSets_) std::ranges::fill(set.back().samples, uint8_t{kLevelShift});
        if (!Enlarged(component) || !IsReduced(component)) continue;
        upsampled_.resize(frame_.components.size());
        upsampled_[index].full = {frame_.Pitch(frame_.hMax), frame_.vMax * kBlockSide};
      }
    } catch (const std::bad_alloc&) {
      entropy_.reset();
      return false;
    }
    return true;
  }

  // One MCU-row step: 0 when the rows decoded give none yet, 1 when the input ran out, 2 when rows are ready, 3 when
  // the last rows are, -1 when the stream ended within an MCU.
  int McuRowStep(bool endOfInput) {
    // Upsampling needs the first row of the following MCU row.
    const uint32_t needed = std::min(deliveredRows_ + (upsampled_.empty() ? 1 : 2), frame_.mcuRows);
    while (decodedRows_ < needed) {
      const Piece piece = DecodeMcuRow(endOfInput);
      if (piece == Piece::MoreData) return 1;
      if (piece == Piece::Failed) return -1;
    }
    Deliver();
    return deliveredRows_ == frame_.mcuRows ? 3 : 2;
  }

  // The frame rows of the last delivery: 8 x vmax, and the rest of the height for the last.
  uint32_t DeliveredRows() const {
    const uint32_t rows = frame_.vMax * kBlockSide;
    return std::min(rows, frame_.height - (deliveredRows_ - 1) * rows);
  }

  std::span<const JpegPlane> Planes() const { return planes_; }
  uint32_t Width() const { return frame_.width; }
  uint32_t Height() const { return frame_.height; }

 private:
  base::ByteSpan Unread() const { return base::ByteSpan{window_}.subspan(start_, end_ - start_); }
  bool WindowIsWhole() const { return end_ - start_ == kWindowSize; }
  bool IsReduced(const Component& component) const { return component.h != frame_.hMax || component.v != frame_.vMax; }
  // With the upsample flag, a component that has an upsampler: one whose factors divide the maxima.
  bool Enlarged(const Component& component) const {
    return upsample_ && frame_.hMax % component.h == 0 && frame_.vMax % component.v == 0;
  }
  std::vector<SampleRows>& RowSet(uint32_t mcuRow) { return rowSets_[mcuRow % rowSets_.size()]; }

  // The MCUs of one MCU-row step: an MCU row of an interleaved scan, or v block rows of the one component of a scan
  // that is not; those past the component's last block row repeat its last sample row.
  uint32_t McusInStep() const {
    if (!scanBlockRows_) return frame_.mcusPerRow;
    return scanBlocksPerRow_ * StepBlockRows();
  }
  uint32_t StepBlockRows() const {
    const unsigned v = frame_.components[headers_.scanOrder.front()].v;
    return std::min<uint32_t>(v, scanBlockRows_ - decodedRows_ * v);
  }
  void RepeatLastBlockRow() {
    const size_t index = headers_.scanOrder.front();
    SampleRows& rows = RowSet(decodedRows_)[index];
    const uint32_t filled = StepBlockRows() * kBlockSide;
    for (uint32_t row = filled; row < rows.count; ++row) std::copy_n(rows.Row(filled - 1), rows.pitch, rows.Row(row));
  }

  Piece DecodeMcuRow(bool endOfInput) {
    while (column_ < McusInStep()) {
      const base::ByteSpan window = Unread();
      base::ByteSpan rest = window;
      const auto result = entropy_->DecodeMcu(rest, column_, RowSet(decodedRows_), WindowIsWhole(), endOfInput);
      if (result == EntropyDecoder::Result::NeedsMore) return Piece::MoreData;
      if (result == EntropyDecoder::Result::InputEnded) return Piece::Failed;
      start_ += window.size() - rest.size();
      if (result == EntropyDecoder::Result::Decoded) ++column_;
    }
    if (scanBlockRows_) RepeatLastBlockRow();
    column_ = 0;
    ++decodedRows_;
    return Piece::Read;
  }

  void Deliver() {
    for (size_t index = 0; index < planes_.size(); ++index) {
      const bool enlarge = Enlarged(frame_.components[index]) && IsReduced(frame_.components[index]);
      const SampleRows& rows = enlarge ? Enlarge(index) : RowSet(deliveredRows_)[index];
      JpegPlane& plane = planes_[index];
      plane.firstRow = deliveredRows_ * rows.count;
      plane.rowCount = std::min(rows.count, plane.height - plane.firstRow);
      plane.samples = rows.Row(0);
      plane.pitch = rows.pitch;
    }
    ++deliveredRows_;
  }

  const SampleRows& Enlarge(size_t index) {
    const SampleRows& rows = RowSet(deliveredRows_)[index];
    const uint8_t* lastRow = rows.Row(rows.count - 1);
    Upsampled& upsampled = upsampled_[index];
    const uint8_t* above = deliveredRows_ == 0 ? rows.Row(0) : upsampled.rowAbove.data();
    const uint8_t* below = deliveredRows_ + 1 == frame_.mcuRows ? lastRow : RowSet(deliveredRows_ + 1)[index].Row(0);
    Upsample(rows, above, below, upsampled.full);
    upsampled.rowAbove.assign(lastRow, lastRow + rows.pitch);
    return upsampled.full;
  }

  struct Upsampled {
    SampleRows full;
    base::ByteVector rowAbove;
  };

  bool upsample_;
  std::array<uint8_t, kWindowSize> window_{};
  size_t start_ = 0;  // the unread bytes of the window
  size_t end_ = 0;
  Headers headers_;
  const Frame& frame_ = headers_.frame;
  std::optional<EntropyDecoder> entropy_;
  std::array<std::vector<SampleRows>, 2> rowSets_;  // for even and odd MCU rows
  std::vector<Upsampled> upsampled_;                // empty when no component needs it
  std::vector<JpegPlane> planes_;
  uint32_t scanBlocksPerRow_ = 0;  // of a scan that is not interleaved, else 0
  uint32_t scanBlockRows_ = 0;
  uint32_t column_ = 0;  // these three count MCUs
  uint32_t decodedRows_ = 0;
  uint32_t deliveredRows_ = 0;
};

JpegDecodeRec::JpegDecodeRec() = default;
JpegDecodeRec::~JpegDecodeRec() = default;
JpegDecodeRec::JpegDecodeRec(JpegDecodeRec&&) noexcept = default;
JpegDecodeRec& JpegDecodeRec::operator=(JpegDecodeRec&&) noexcept = default;

namespace {

int Fail(JpegDecodeRec& rec, JpegError error) {
  rec.error = error;
  rec.state = JpegDecodeState::Done;
  rec.rowsReady = 0;
  return -1;
}

}  // namespace

void JpegStartDecoder(JpegDecodeRec& rec, bool upsample) {
  rec = {};
  rec.upsample = upsample;
  rec.decompressor = std::make_unique<JpegDecompressor>(upsample);
}

int JpegFillInput(JpegDecodeRec& rec) { return rec.decompressor->FillInput(rec); }

int JpegReadHeaders(JpegDecodeRec& rec) { return rec.decompressor->ReadHeaders(); }

int JpegDecode(JpegDecodeRec& rec) {
  JpegDecompressor& decompressor = *rec.decompressor;
  rec.rowsReady = 0;
  if (rec.error != JpegError::None) return Fail(rec, JpegError::CalledAfterEnd);
  for (;;) {
    switch (rec.state) {
      case JpegDecodeState::New:
        rec.state = JpegDecodeState::FillForHeaders;
        break;
      case JpegDecodeState::FillForHeaders:
      case JpegDecodeState::FillForData: {
        const bool headers = rec.state == JpegDecodeState::FillForHeaders;
        const int filled = JpegFillInput(rec);
        if (filled < 0) return Fail(rec, headers ? JpegError::EndInHeaders : JpegError::EndInData);
        if (filled == 1) rec.needsData = 1;
        rec.state = headers ? JpegDecodeState::Headers : JpegDecodeState::McuRows;
        // Decoding goes on only with a full window or the end of the stream in it.
        if (filled == 1) return 0;
        break;
      }
      case JpegDecodeState::Headers: {
        const int read = JpegReadHeaders(rec);
        if (read == kJpegFatal) return Fail(rec, JpegError::BadHeaders);
        if (read == 1) {
          rec.state = JpegDecodeState::FillForHeaders;
          break;
        }
        // The caller learns the sizes before memory for the rows is taken: a frame of many wide
        // components that its bands cannot take is refused before its rows are allocated.
        rec.state = JpegDecodeState::AllocateRows;
        return 0;
      }
      case JpegDecodeState::AllocateRows:
        if (!decompressor.AllocateRows()) return Fail(rec, JpegError::NoRowMemory);
        rec.state = JpegDecodeState::McuRows;
        break;
      case JpegDecodeState::McuRows: {
        const int step = decompressor.McuRowStep(rec.endOfInput);
        if (step < 0) return Fail(rec, JpegError::EndInData);
        if (step == 1) rec.state = JpegDecodeState::FillForData;
        if (step == 2) rec.state = JpegDecodeState::RowsReady;
        if (step == 3) rec.state = JpegDecodeState::LastRows;
        break;
      }
      case JpegDecodeState::RowsReady:
      case JpegDecodeState::LastRows:
        rec.rowsReady = decompressor.DeliveredRows();
        rec.state = rec.state == JpegDecodeState::LastRows ? JpegDecodeState::Done : JpegDecodeState::McuRows;
        return static_cast<int>(rec.rowsReady);
      case JpegDecodeState::Done:
      default:
        return Fail(rec, JpegError::CalledAfterEnd);
    }
  }
}

void JpegHandOverStrip(JpegDecodeRec& rec, base::ByteSpan strip, bool final) {
  rec.stripData = strip.data();
  rec.stripLength = static_cast<uint32_t>(strip.size());
  rec.readPosition = 0;
  rec.finalStrip = final;
  rec.needsData = 0;
  ++rec.stripsHandedOver;
}

bool JpegHeadersRead(const JpegDecodeRec& rec) { return rec.decompressor && rec.decompressor->HeadersRead(); }
std::span<const JpegPlane> JpegPlanes(const JpegDecodeRec& rec) {
  return JpegHeadersRead(rec) ? rec.decompressor->Planes() : std::span<const JpegPlane>{};
}
uint32_t JpegWidth(const JpegDecodeRec& rec) { return JpegHeadersRead(rec) ? rec.decompressor->Width() : 0; }
uint32_t JpegHeight(const JpegDecodeRec& rec) { return JpegHeadersRead(rec) ? rec.decompressor->Height() : 0; }

namespace {

class StepDecoder final : public JpegDecoder {
 public:
  explicit StepDecoder(bool upsample) { JpegStartDecoder(rec_, upsample); }

  void Feed(base::ByteSpan strip, bool final) override { JpegHandOverStrip(rec_, strip, final); }

  JpegStep Step() override {
    if (rec_.error != JpegError::None) return JpegStep::Failed;
    if (rowsPending_) {
      rowsPending_ = false;
      return JpegStep::Rows;
    }
    if (rec_.state == JpegDecodeState::Done && !doneAnswered_) {
      doneAnswered_ = true;
      return JpegStep::Done;
    }
    for (;;) {
      if (rec_.needsData) return JpegStep::NeedsData;
      const bool hadHeaders = JpegHeadersRead(rec_);
      const int rows = JpegDecode(rec_);
      if (rows < 0) return JpegStep::Failed;
      if (!hadHeaders && JpegHeadersRead(rec_)) {
        rowsPending_ = rows > 0;
        return JpegStep::Header;
      }
      if (rows > 0) return JpegStep::Rows;
      if (rec_.state == JpegDecodeState::Done) {
        doneAnswered_ = true;
        return JpegStep::Done;
      }
    }
  }

  std::span<const JpegPlane> Planes() const override { return JpegPlanes(rec_); }
  uint32_t Width() const override { return JpegWidth(rec_); }
  uint32_t Height() const override { return JpegHeight(rec_); }
  JpegError Error() const override { return rec_.error; }

 private:
  JpegDecodeRec rec_;
  bool rowsPending_ = false;
  bool doneAnswered_ = false;
};

}  // namespace

std::unique_ptr<JpegDecoder> JpegDecoder::Make(bool upsample) { return std::make_unique<StepDecoder>(upsample); }

}  // namespace xserver::codecs
