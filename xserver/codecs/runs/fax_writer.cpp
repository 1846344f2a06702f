/*
 * Turns lists of changes into fax codes and packs them into bytes, first code bit highest. The
 * line methods choose the codes and Put gathers their bits, moving each full 32 into a list of
 * words. Drain then hands over those words and the whole bytes still waiting.
 */
#include "xserver/codecs/runs/fax_writer.h"

#include <cstdlib>

namespace xserver::codecs {

void FaxWriter::Put(FaxCode code) {
  constexpr unsigned kWordBits = 32;
  waiting_ = waiting_ << code.length | code.bits;
  waitingCount_ += code.length;
  if (waitingCount_ < kWordBits) return;
  waitingCount_ -= kWordBits;
  // The swap puts the earliest bits at the lowest address, since Drain copies the words as plain
  // bytes.
  words_.push_back(base::SwapBytes(static_cast<uint32_t>(waiting_ >> waitingCount_)));
}

// The remainder must be below 8, or the loop would not end.
void FaxWriter::Pad(unsigned remainder) {
  while (waitingCount_ % 8 != remainder) Put("0");
}

void FaxWriter::PutRun(unsigned colour, LinePosition run) {
  const RunCodes& codes = kRunCodes[colour];
  while (run >= kMakeUpUnit) {
    const auto units = static_cast<unsigned>(std::min<LinePosition>(run, kLongestMakeUp)) / kMakeUpUnit;
    Put(codes[kMakeUpBias + units]);
    run -= units * kMakeUpUnit;
  }
  // A terminating code follows even when 0 is left: 128 is a make-up code and then the code for 0.
  Put(codes[static_cast<size_t>(run)]);
}

void FaxWriter::PutOneDimensional(const Changes& line) {
  LinePosition start = 0;
  unsigned colour = kWhite;
  for (const LinePosition change : line) {
    PutRun(colour, change - start);
    start = change;
    colour ^= 1;
  }
}

void FaxWriter::PutTwoDimensional(const Changes& line, const Changes& reference) {
  // The line must not be empty, and its last change must be the width.
  const LinePosition width = line.back();
  size_t a1Index = 0;
  size_t b1Index = 0;
  for (LinePosition a0 = kBeforeLine; a0 < width;) {
    const unsigned colour = a1Index & 1;
    b1Index = FindB1(reference, b1Index, a0, colour);
    const LinePosition a1 = line[a1Index];
    const LinePosition b1 = ChangeAt(reference, b1Index, width);
    const LinePosition b2 = ChangeAt(reference, b1Index + 1, width);
    if (b2 < a1) {
      Put(kPassCode);
      a0 = b2;
    } else if (std::abs(a1 - b1) <= kMaxVerticalOffset) {
      Put(kVerticalModeCodes[a1 - b1 + kMaxVerticalOffset]);
      a0 = a1;
      ++a1Index;
    } else {
      const LinePosition a2 = ChangeAt(line, a1Index + 1, width);
      Put(kHorizontalCode);
      // The first run counts from pixel 0, although a0 starts at -1.
      PutRun(colour, a1 - std::max<LinePosition>(a0, 0));
      PutRun(colour ^ 1, a2 - a1);
      a0 = a2;
      a1Index += 2;
    }
  }
}

void FaxWriter::Drain(base::ByteVector& out) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(words_.data());
  out.insert(out.end(), bytes, bytes + words_.size() * sizeof(uint32_t));
  words_.clear();
  // Up to 7 bits stay behind for the next code; Pad(0) beforehand gets them out.
  while (waitingCount_ >= 8) {
    waitingCount_ -= 8;
    out.push_back(static_cast<uint8_t>(waiting_ >> waitingCount_));
  }
}

}  // namespace xserver::codecs
