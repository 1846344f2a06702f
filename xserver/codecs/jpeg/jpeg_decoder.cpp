#include "xserver/codecs/jpeg/jpeg_decoder.h"

#include <new>

#include "xserver/codecs/jpeg/entropy_decoder.h"
#include "xserver/codecs/jpeg/sampling.h"
#include "xserver/codecs/strip_buffer.h"

namespace xserver::codecs {
namespace {

using namespace jpeg;

// A segment or an MCU is read only from a full window or from the end of the stream, so none is ever begun twice. A
// segment that does not fit is an error; an MCU that does not fit is corrupt data, decoded from the window alone.
constexpr size_t kWindowSize = 4096;

class Decoder final : public JpegDecoder {
 public:
  explicit Decoder(bool upsample) : upsample_(upsample) {}

  void Feed(base::ByteSpan strip, bool final) override { input_.Append(strip, final); }

  JpegStep Step() override {
    if (error_ != JpegError::None) return JpegStep::Failed;
    if (ended_) return Fail(JpegError::CalledAfterEnd);
    if (!headers_.complete) return ReadHeaders();
    if (!entropy_ && !AllocateRows()) return Fail(JpegError::NoRowMemory);
    if (deliveredRows_ == frame_.mcuRows) {
      ended_ = true;
      return JpegStep::Done;
    }

    // Upsampling needs the first row of the following MCU row.
    const uint32_t needed = std::min(deliveredRows_ + (upsampled_.empty() ? 1 : 2), frame_.mcuRows);
    while (decodedRows_ < needed)
      if (const auto interruption = DecodeMcuRow()) return *interruption;
    Deliver();
    return JpegStep::Rows;
  }

  std::span<const JpegPlane> Planes() const override { return planes_; }
  uint32_t Width() const override { return frame_.width; }
  uint32_t Height() const override { return frame_.height; }
  JpegError Error() const override { return error_; }

 private:
  bool WindowIsFull() const { return input_.Unread().size() >= kWindowSize; }
  bool CanRead() const { return input_.Final() || WindowIsFull(); }
  base::ByteSpan Window() const { return WindowIsFull() ? input_.Unread().first(kWindowSize) : input_.Unread(); }
  bool IsReduced(const Component& component) const { return component.h != frame_.hMax || component.v != frame_.vMax; }
  std::vector<SampleRows>& RowSet(uint32_t mcuRow) { return rowSets_[mcuRow % rowSets_.size()]; }

  JpegStep Fail(JpegError error) {
    error_ = error;
    return JpegStep::Failed;
  }

  JpegStep ReadHeaders() {
    while (!headers_.complete) {
      if (!CanRead()) return JpegStep::NeedsData;
      base::ByteReader in{Window(), base::ByteOrder::Big};
      if (!ReadHeaderSegment(in, headers_))
        return Fail(in || WindowIsFull() ? JpegError::BadHeaders : JpegError::EndInHeaders);
      input_.Consume(in.Position());
    }
    // Resampling is only between whole multiples; without it the components keep their own sizes.
    if (upsample_ && !frame_.HasWholeRatios()) return Fail(JpegError::BadHeaders);
    for (const Component& component : frame_.components) {
      const unsigned h = upsample_ ? frame_.hMax : component.h;
      const unsigned v = upsample_ ? frame_.vMax : component.v;
      planes_.push_back({DivideUp(frame_.width * h, frame_.hMax), DivideUp(frame_.height * v, frame_.vMax)});
    }
    return JpegStep::Header;
  }

  bool AllocateRows() {
    try {
      entropy_.emplace(headers_);
      for (size_t index = 0; index < frame_.components.size(); ++index) {
        const Component& component = frame_.components[index];
        for (auto& set : rowSets_) set.emplace_back(frame_.Pitch(component.h), component.v * kBlockSide);
        if (!upsample_ || !IsReduced(component)) continue;
        upsampled_.resize(frame_.components.size());
        upsampled_[index].full = {frame_.Pitch(frame_.hMax), frame_.vMax * kBlockSide};
      }
    } catch (const std::bad_alloc&) {
      entropy_.reset();
      return false;
    }
    return true;
  }

  // Answers nothing when the row is complete.
  std::optional<JpegStep> DecodeMcuRow() {
    while (column_ < frame_.mcusPerRow) {
      if (!CanRead()) return JpegStep::NeedsData;
      const base::ByteSpan window = Window();
      base::ByteSpan rest = window;
      const auto result = entropy_->DecodeMcu(rest, column_, RowSet(decodedRows_), WindowIsFull());
      if (result == EntropyDecoder::Result::InputEnded) return Fail(JpegError::EndInData);
      input_.Consume(window.size() - rest.size());
      if (result == EntropyDecoder::Result::Decoded) ++column_;
    }
    column_ = 0;
    ++decodedRows_;
    return std::nullopt;
  }

  void Deliver() {
    for (size_t index = 0; index < planes_.size(); ++index) {
      const bool enlarge = upsample_ && IsReduced(frame_.components[index]);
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
  StripBuffer input_;
  Headers headers_;
  const Frame& frame_ = headers_.frame;
  std::optional<EntropyDecoder> entropy_;
  std::array<std::vector<SampleRows>, 2> rowSets_;  // for even and odd MCU rows
  std::vector<Upsampled> upsampled_;                // empty when no component needs it
  std::vector<JpegPlane> planes_;
  uint32_t column_ = 0;  // these three count MCUs
  uint32_t decodedRows_ = 0;
  uint32_t deliveredRows_ = 0;
  bool ended_ = false;  // Done has been answered
  JpegError error_ = JpegError::None;
};

}  // namespace

std::unique_ptr<JpegDecoder> JpegDecoder::Make(bool upsample) { return std::make_unique<Decoder>(upsample); }

}  // namespace xserver::codecs
