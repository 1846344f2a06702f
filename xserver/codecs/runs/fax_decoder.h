// The decoder of G3, G4 and TIFF-2 streams. It can pause between any two codes. The G3 codings get over a bad code by
// ending or dropping its line; the others stop.
#pragma once

#include "xserver/codecs/runs/bit_stream.h"
#include "xserver/codecs/runs/fax_codes.h"
#include "xserver/codecs/runs/fax_lines.h"
#include "xserver/codecs/runs/run_codec.h"
#include "xserver/codecs/strip_buffer.h"

namespace xserver::codecs {

class FaxDecoder final : public RunDecoder {
 public:
  explicit FaxDecoder(const RunFormat& format);

  void Feed(base::ByteSpan strip, bool final) override;
  RunStep DecodeLine(std::span<uint8_t> line) override;

 private:
  // What the next bits are expected to be.
  enum class Phase { Eol, Tag, Run, Mode, FirstHorizontalRun, SecondHorizontalRun, Uncompressed };

  void ReadCode();
  void SearchEol();
  void ReadRunCode();
  void ReadMode();
  void Pass();
  void Vertical(int offset);
  void ReadUncompressed();
  void PutPixels(LinePosition whites, bool thenBlack);
  void EndRun();
  void BadRunCode(RunEntry entry);
  void BadTwoDimensionalLine(RunError error);
  void AddChange(LinePosition position);
  void EndLine();
  void EndLineEarly(Phase next);
  void ClearLine();
  bool OnlyPaddingLeft() const;
  Phase FirstPhase() const;
  unsigned Colour() const { return line_.size() & 1; }

  RunFormat format_;
  StripBuffer input_;
  BitReader bits_;  // over what is unread of the input
  Phase phase_;
  bool lineReady_ = false;  // the line is then the reference
  Changes line_;
  Changes reference_;
  LinePosition a0_ = kBeforeLine;
  LinePosition run_ = 0;
  size_t b1Index_ = 0;
};

}  // namespace xserver::codecs
