/*
 * Puts the resumable record coders behind the line-at-a-time interfaces RunEncoder and RunDecoder.
 * The two Make functions build a record coder and wrap it in a reordering one only when the format
 * asks for another bit order. Lines pass through the wrapper to the record, which fills a lent
 * buffer or reads queued strips until the line is done. EndRunImage stands apart and judges an
 * image from its line count and error.
 */
#include "xserver/codecs/runs/run_codec.h"

#include <algorithm>
#include <array>
#include <deque>

#include "xserver/codecs/bit_order.h"
#include "xserver/codecs/runs/run_decoding.h"
#include "xserver/codecs/runs/run_encoding.h"

namespace xserver::codecs {
namespace {

// The codecs work in the order of T.4 alone; these turn the bytes on their way in and out.
class ReorderingEncoder final : public RunEncoder {
 public:
  ReorderingEncoder(std::unique_ptr<RunEncoder> inner, const RunFormat& format)
      : inner_(std::move(inner)), format_(format), line_(format.LineBytes()) {}

  void EncodeLine(base::ByteSpan line, base::ByteVector& out) override {
    // Bytes before this position were there before the call; reversing them again would spoil
    // them.
    const size_t start = out.size();
    // The caller's line is read-only, so its pixels are turned in a copy of exactly LineBytes()
    // bytes.
    if (format_.pixelsLsFirst) {
      std::copy_n(line.begin(), line_.size(), line_.begin());
      ReverseBits(line_);
      line = line_;
    }
    inner_->EncodeLine(line, out);
    Reorder(out, start);
  }

  void Finish(base::ByteVector& out) override {
    const size_t start = out.size();
    inner_->Finish(out);
    Reorder(out, start);
  }

 private:
  void Reorder(base::ByteVector& out, size_t start) const {
    // Reversing after each line works because the encoder appends whole bytes only; bits of an
    // unfinished byte wait inside it until a later line or Finish.
    if (format_.codeLsFirst) ReverseBits(std::span{out}.subspan(start));
  }

  std::unique_ptr<RunEncoder> inner_;
  RunFormat format_;
  base::ByteVector line_;
};

class ReorderingDecoder final : public RunDecoder {
 public:
  ReorderingDecoder(std::unique_ptr<RunDecoder> inner, const RunFormat& format)
      : inner_(std::move(inner)), format_(format) {}

  void Feed(base::ByteSpan strip, bool final) override {
    if (!format_.codeLsFirst) return inner_->Feed(strip, final);
    strip_.assign(strip.begin(), strip.end());
    ReverseBits(strip_);
    inner_->Feed(strip_, final);
  }

  RunStep DecodeLine(std::span<uint8_t> line) override {
    const RunStep step = inner_->DecodeLine(line);
    // Error() is not virtual and reads this object's own field, so the inner error has to be
    // copied after each line.
    error_ = inner_->Error();
    if (step == RunStep::Line && format_.pixelsLsFirst) ReverseBits(line.first(format_.LineBytes()));
    return step;
  }

 private:
  std::unique_ptr<RunDecoder> inner_;
  RunFormat format_;
  base::ByteVector strip_;
};

// A line at a time over the resumable encoder, its buffers appended to the caller's bytes.
class RecordEncoder final : public RunEncoder {
 public:
  explicit RecordEncoder(const RunFormat& format) { StartRunEncode(rec_, format); }

  void EncodeLine(base::ByteSpan line, base::ByteVector& out) override {
    const uint8_t* const lines[] = {line.data()};
    rec_.lines = lines;
    rec_.linesOffered = 1;
    // The same line is offered until it is counted, and the buffer is emptied after each round.
    // Codes of 5000 bytes take two rounds, of 4096 and 904 bytes. A round that neither finishes
    // the line nor fills the buffer ends the loop, which could otherwise run forever.
    for (int done = 0; done == 0 && rec_.error == RunEncodeError::None;) {
      GiveBuffer(rec_, buffer_);
      done = rec_.encode(rec_);
      Take(out);
      if (done < 0 || (done == 0 && !rec_.bufferFull)) break;
    }
  }

  void Finish(base::ByteVector& out) override {
    bool finished = false;
    while (!finished && rec_.error == RunEncodeError::None) {
      GiveBuffer(rec_, buffer_);
      finished = FinishRunEncode(rec_);
      Take(out);
      if (!finished && !rec_.bufferFull) break;
    }
  }

 private:
  static constexpr size_t kBufferSize = 4096;

  void Take(base::ByteVector& out) const {
    out.insert(out.end(), buffer_.begin(), buffer_.begin() + rec_.outputPosition);
  }

  RunEncodeRec rec_;
  std::array<uint8_t, kBufferSize> buffer_{};
};

std::unique_ptr<RunEncoder> MakeMsFirstEncoder(const RunFormat& format) {
  return std::make_unique<RecordEncoder>(format);
}

// A line at a time over the resumable decoder, with strips that the caller need not keep.
class RecordDecoder final : public RunDecoder {
 public:
  // Lines are decoded into line_ and copied out when complete. A line cut by the end of a strip
  // survives there between calls, even if the caller then passes another target.
  explicit RecordDecoder(const RunFormat& format) : line_(format.LineBytes()) { StartRunDecode(rec_, format); }

  void Feed(base::ByteSpan strip, bool final) override { pending_.push_back({{strip.begin(), strip.end()}, final}); }

  RunStep DecodeLine(std::span<uint8_t> line) override {
    while (error_ == RunError::None) {
      // Decoding without a first strip would set NoFirstStrip and stop for good, so a missing
      // strip is answered with NeedsData before the record is called.
      if (rec_.stripState == StripState::None || rec_.needsStrip) {
        if (!HandOverNext()) return RunStep::NeedsData;
      }
      uint8_t* const lines[] = {line_.data()};
      rec_.lines = lines;
      rec_.linesWanted = 1;
      const int finished = rec_.decode(rec_);
      // A finished line is still delivered when an error comes with it; the error then stops the
      // next call.
      error_ = rec_.error;
      if (finished == 1) {
        std::ranges::copy(line_, line.begin());
        return RunStep::Line;
      }
    }
    return RunStep::Stopped;
  }

 private:
  struct Strip {
    base::ByteVector bytes;
    bool final;
  };

  bool HandOverNext() {
    if (!pending_.empty()) {
      // The record reads the strip in place, so current_ must own the bytes until the next is
      // asked for. Replacing them is possible then because the decoder has already dropped its
      // pointer.
      current_ = std::move(pending_.front());
      pending_.pop_front();
      HandOverStrip(rec_, current_.bytes, current_.final);
      return true;
    }
    // Only a used-up final strip ends the input. The decoder is then called once more without a
    // strip, to decode the bits it carried over or to report the end.
    if (rec_.stripState != StripState::UsedUp || !rec_.finalStrip) return false;
    EndStrips(rec_);
    return true;
  }

  RunDecodeRec rec_;
  std::deque<Strip> pending_;
  Strip current_;
  base::ByteVector line_;
};

std::unique_ptr<RunDecoder> MakeMsFirstDecoder(const RunFormat& format) {
  return std::make_unique<RecordDecoder>(format);
}

}  // namespace

std::unique_ptr<RunEncoder> MakeRunEncoder(const RunFormat& format) {
  auto encoder = MakeMsFirstEncoder(format);
  if (!format.codeLsFirst && !format.pixelsLsFirst) return encoder;
  return std::make_unique<ReorderingEncoder>(std::move(encoder), format);
}

std::unique_ptr<RunDecoder> MakeRunDecoder(const RunFormat& format) {
  auto decoder = MakeMsFirstDecoder(format);
  if (!format.codeLsFirst && !format.pixelsLsFirst) return decoder;
  return std::make_unique<ReorderingDecoder>(std::move(decoder), format);
}

// The normal end of data counts like any other error: it too can leave lines missing.
RunImageEnd EndRunImage(uint32_t linesMade, uint32_t height, RunError error) {
  // A decoder that stopped after the last line leaves a complete image, whatever its error.
  if (linesMade >= height) return {};
  const uint32_t missing = height - linesMade;
  if (missing <= kToleratedMissingLines) return {missing, false, 0};
  // With 100 of 200 lines made and BadMode, 4, the value is 100 + (4 << 16) = 262244. The two
  // parts stay apart while linesMade is below 65536.
  return {0, true, linesMade + (uint32_t{static_cast<uint8_t>(error)} << kFailedLinesBits)};
}

}  // namespace xserver::codecs
