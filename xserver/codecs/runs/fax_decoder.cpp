#include "xserver/codecs/runs/fax_decoder.h"

#include <utility>

namespace xserver::codecs {

FaxDecoder::FaxDecoder(const RunFormat& format) : format_(format), phase_(FirstPhase()) {}

void FaxDecoder::Feed(base::ByteSpan strip, bool final) {
  const auto used = static_cast<size_t>(std::min(bits_.position, bits_.Size()) / 8);
  input_.Consume(used);
  input_.Append(strip, final);
  bits_ = {input_.Unread(), bits_.position - uint64_t{used} * 8};
}

[[gnu::flatten]] RunStep FaxDecoder::DecodeLine(std::span<uint8_t> line) {
  const unsigned bitsNeeded = input_.Final() ? 1 : kRunLookupBits;
  while (error_ == RunError::None) {
    if (bits_.position + bitsNeeded > bits_.Size()) {
      if (!input_.Final()) return RunStep::NeedsData;
      error_ = phase_ == Phase::Eol ? RunError::EndInEolSearch : RunError::EndOfData;
      break;
    }
    if (input_.Final() && OnlyPaddingLeft()) {
      error_ = RunError::EndOfData;
      break;
    }
    ReadCode();
    if (lineReady_ && error_ == RunError::None) {
      lineReady_ = false;
      FillRuns(line, reference_, format_.width, format_.whiteIsOne);
      return RunStep::Line;
    }
  }
  return RunStep::Stopped;
}

// The 0 bits that fill the last byte after a line or a final EOL start no line of their own.
bool FaxDecoder::OnlyPaddingLeft() const {
  constexpr unsigned kMostPadding = 7;
  const bool lineStart = (phase_ == Phase::Run || phase_ == Phase::Mode) && line_.empty() && run_ == 0;
  return lineStart && bits_.Size() - bits_.position <= kMostPadding && bits_.Peek(kMostPadding) == 0;
}

FaxDecoder::Phase FaxDecoder::FirstPhase() const {
  if (format_.coding == RunCoding::G42D) return Phase::Mode;
  return format_.coding == RunCoding::Tiff2 ? Phase::Run : Phase::Eol;
}

void FaxDecoder::ReadCode() {
  if (phase_ == Phase::Mode)
    ReadMode();
  else if (phase_ == Phase::Eol)
    SearchEol();
  else if (phase_ == Phase::Tag)
    phase_ = bits_.Take(1) ? Phase::Run : Phase::Mode;
  else if (phase_ == Phase::Uncompressed)
    ReadUncompressed();
  else
    ReadRunCode();
}

void FaxDecoder::SearchEol() {
  if (bits_.Peek(kEolCode.length) != kEolCode.bits) return bits_.Skip(1);
  bits_.Skip(kEolCode.length);
  phase_ = format_.coding == RunCoding::G32D ? Phase::Tag : Phase::Run;
}

void FaxDecoder::ReadRunCode() {
  const RunEntry entry = kRunDecodeTables[Colour()][bits_.Peek(kRunLookupBits)];
  if (entry.kind == RunKind::Invalid || entry.kind == RunKind::Eol) return BadRunCode(entry);
  bits_.Skip(entry.length);
  run_ += entry.run;
  if (entry.kind == RunKind::Terminating) EndRun();
}

void FaxDecoder::EndRun() {
  AddChange(std::max<LinePosition>(a0_, 0) + std::exchange(run_, 0));
  if (phase_ == Phase::FirstHorizontalRun) {
    if (a0_ > format_.width && format_.cutLongRuns) a0_ = format_.width;
    phase_ = Phase::SecondHorizontalRun;
  } else if (phase_ == Phase::SecondHorizontalRun) {
    phase_ = Phase::Mode;
    if (a0_ > format_.width) {
      if (!format_.cutLongRuns) return BadTwoDimensionalLine(RunError::LineTooLong);
      a0_ = format_.width;
    }
    if (a0_ == format_.width) EndLine();
  } else if (format_.coding == RunCoding::G32D && a0_ == 0 && Colour() == kWhite) {
    error_ = RunError::BadPass;
  } else if (format_.coding == RunCoding::Tiff2 && a0_ > format_.width) {
    error_ = RunError::LineTooLong;
  } else if (a0_ >= format_.width) {
    EndLine();
  }
}

void FaxDecoder::BadRunCode(RunEntry entry) {
  const bool eol = entry.kind == RunKind::Eol;
  const unsigned codeBits = Colour() == kWhite ? kEolCode.length : kRunLookupBits;
  const RunError error = bits_.Peek(codeBits) == 0 ? RunError::OnlyZeros : RunError::BadRunCode;
  if (phase_ != Phase::Run) return BadTwoDimensionalLine(error);

  bits_.Skip(entry.length);
  if (format_.coding == RunCoding::Tiff2)
    error_ = eol ? RunError::UnexpectedEol : error;
  else if (format_.coding == RunCoding::G32D)
    EndLineEarly(Phase::Tag);
  else
    EndLineEarly(eol ? Phase::Run : Phase::Eol);
}

void FaxDecoder::ReadMode() {
  if (format_.uncompressedMode && bits_.Peek(kUncompressedModeCode.length) == kUncompressedModeCode.bits) {
    bits_.Skip(kUncompressedModeCode.length);
    phase_ = Phase::Uncompressed;
    return;
  }
  const ModeEntry entry = kModeDecodeTable[bits_.Peek(kModeLookupBits)];
  bits_.Skip(entry.length);
  b1Index_ = FindB1(reference_, b1Index_, a0_, Colour());
  if (entry.mode == FaxMode::Vertical)
    Vertical(entry.offset);
  else if (entry.mode == FaxMode::Horizontal)
    phase_ = Phase::FirstHorizontalRun;
  else if (entry.mode == FaxMode::Pass)
    Pass();
  else
    BadTwoDimensionalLine(RunError::BadMode);
}

void FaxDecoder::Pass() {
  if (reference_.empty()) return BadTwoDimensionalLine(RunError::PassOnEmptyReference);
  if (b1Index_ + 1 >= reference_.size()) return EndLine();
  a0_ = reference_[b1Index_ + 1];
  if (a0_ >= format_.width) BadTwoDimensionalLine(RunError::BadPass);
}

void FaxDecoder::Vertical(int offset) {
  if (offset > 0 && !reference_.empty() && b1Index_ >= reference_.size())
    return BadTwoDimensionalLine(RunError::BadMode);
  AddChange(std::max<LinePosition>(ChangeAt(reference_, b1Index_, format_.width) + offset, 0));
  if (a0_ >= format_.width) EndLine();
}

// A code word is up to four white pixels and a black one, five white pixels, or an exit after up to four white pixels
// with a bit for the colour that follows: the count of its leading 0 bits tells which.
void FaxDecoder::ReadUncompressed() {
  constexpr unsigned kFiveWhites = 5;
  constexpr unsigned kExitZeros = 6;
  constexpr unsigned kMostZeros = 10;
  const unsigned code = bits_.Peek(kLongestUncompressedCode);
  const auto zeros = static_cast<unsigned>(std::countl_zero(code)) - (32 - kLongestUncompressedCode);
  if (zeros > kMostZeros) return BadTwoDimensionalLine(RunError::BadMode);
  if (zeros < kFiveWhites) {
    bits_.Skip(zeros + 1);
    return PutPixels(zeros, true);
  }
  if (zeros == kFiveWhites) {
    bits_.Skip(zeros + 1);
    return PutPixels(kFiveWhites, false);
  }
  bits_.Skip(zeros + 1);
  PutPixels(zeros - kExitZeros, false);
  const LinePosition next = a0_;
  if (bits_.Take(1) != Colour()) AddChange(next);
  phase_ = Phase::Mode;
  if (a0_ >= format_.width) EndLine();
}

// Adds changes where the pixels' colour differs from the line's so far; a0 is then the pixel after them.
void FaxDecoder::PutPixels(LinePosition whites, bool thenBlack) {
  LinePosition position = std::max<LinePosition>(a0_, 0);
  if (whites && Colour() == kBlack) AddChange(position);
  position += whites;
  if (thenBlack && Colour() == kWhite) AddChange(position);
  a0_ = position + thenBlack;
}

void FaxDecoder::BadTwoDimensionalLine(RunError error) {
  if (format_.coding == RunCoding::G42D) error_ = error;
  ClearLine();
  phase_ = FirstPhase();
}

void FaxDecoder::AddChange(LinePosition position) {
  // Only empty runs can make more changes than this.
  if (line_.size() >= uint64_t{format_.width} + 2) error_ = RunError::LineTooLong;
  line_.push_back(std::min<LinePosition>(position, format_.width));
  a0_ = position;
}

void FaxDecoder::EndLine() {
  if (format_.coding == RunCoding::Tiff2) bits_.Skip((8 - bits_.position % 8) % 8);
  EndLineEarly(FirstPhase());
}

void FaxDecoder::EndLineEarly(Phase next) {
  ClearLine();
  lineReady_ = true;
  phase_ = next;
}

void FaxDecoder::ClearLine() {
  line_.swap(reference_);
  line_.clear();
  a0_ = kBeforeLine;
  run_ = 0;
  b1Index_ = 0;
}

}  // namespace xserver::codecs
