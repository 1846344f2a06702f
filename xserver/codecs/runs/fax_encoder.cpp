// The encoders of G3, G4 and TIFF-2 streams: a state machine that writes one code a step and can stop before any
// step when the buffer is full. A line's runs are taken from its bits once, when its coding begins.
#include <cstdlib>

#include "xserver/codecs/runs/encode_output.h"

namespace xserver::codecs {
namespace {

class FaxEncoding {
 public:
  explicit FaxEncoding(RunEncodeRec& rec) : r_(rec) {}

  int Run();

 private:
  bool Step();
  // False when the line's runs do not add up to the width.
  bool Extract();
  void LineBoundary();
  bool OneDimensionalLine() const;
  // One code of a run: a make-up code, or at last the terminating one; true when the run is done.
  bool PutRunPiece(unsigned colour);
  void TwoDimensionalStep();
  void SetState(EncodeState state) { r_.codecState = state; }
  // After a run that could not be coded.
  bool Failed() const { return r_.error != RunEncodeError::None; }

  RunEncodeRec& r_;
  uint32_t done_ = 0;
};

int FaxEncoding::Run() {
  while (FlushCodeBits(r_) && Step()) {
  }
  return static_cast<int>(done_);
}

// False when the call ends: every offered line is coded, or the codec state is unknown.
bool FaxEncoding::Step() {
  switch (r_.codecState) {
    case EncodeState::LineStart:
      LineBoundary();
      return true;
    case EncodeState::Eol:
      PutCode(r_, kEolCode);
      SetState(r_.technique == RunCoding::G32D ? EncodeState::Tag : EncodeState::Extract);
      return true;
    case EncodeState::Tag:
      PutCode(r_, OneDimensionalLine() ? FaxCode{"1"} : FaxCode{"0"});
      SetState(EncodeState::Extract);
      return true;
    case EncodeState::Extract:
      if (r_.lineOpen) {
        r_.lineOpen = 0;
        ++done_;
      }
      if (done_ >= r_.linesOffered) return false;
      // A line whose runs do not add up to the width ends the call with the lines finished before it.
      return Extract();
    case EncodeState::OneDimensionalRun:
      if (!PutRunPiece(r_.runIndex & 1)) return true;
      if (Failed()) return false;
      if (++r_.runIndex < r_.coding.size()) {
        r_.runLength = r_.coding[r_.runIndex] - r_.coding[r_.runIndex - 1];
      } else if (r_.runIndex >= r_.coding.size()) {
        SetState(EncodeState::LineEnd);
      }
      return true;
    case EncodeState::TwoDimensionalStep:
      TwoDimensionalStep();
      return true;
    case EncodeState::FirstHorizontalRun:
      if (PutRunPiece(r_.runIndex & 1)) {
        if (Failed()) return false;
        r_.runLength = r_.a2 - r_.a1;
        SetState(EncodeState::SecondHorizontalRun);
      }
      return true;
    case EncodeState::SecondHorizontalRun:
      if (PutRunPiece(~r_.runIndex & 1)) {
        if (Failed()) return false;
        r_.a0 = r_.a2;
        r_.runIndex += 2;
        SetState(EncodeState::TwoDimensionalStep);
      }
      return true;
    case EncodeState::LinePadding:
      PutZeros(r_, (8 - r_.bitCount % 8) % 8);
      SetState(EncodeState::Extract);
      return true;
    case EncodeState::LineEnd:
      ++r_.lineCounter;
      if (r_.technique == RunCoding::Tiff2)
        SetState(EncodeState::LinePadding);
      else
        SetState(r_.technique == RunCoding::G42D ? EncodeState::Extract : EncodeState::LineStart);
      return true;
    default:
      r_.error = RunEncodeError::NoNewBuffer;
      return false;
  }
}

// Before the EOL, 0 bits so that it ends on a byte boundary when alignment is asked for.
void FaxEncoding::LineBoundary() {
  if (r_.alignEol) PutZeros(r_, (8 + 8 - kEolCode.length % 8 - r_.bitCount % 8) % 8);
  SetState(EncodeState::Eol);
}

bool FaxEncoding::OneDimensionalLine() const {
  if (r_.technique == RunCoding::G32D) return r_.lineCounter % r_.kFactor == 0;
  return r_.technique != RunCoding::G42D;
}

bool FaxEncoding::Extract() {
  r_.coding.swap(r_.reference);
  if (ExtractRuns({r_.lines[done_], (size_t{r_.width} + 7) / 8}, r_.width, r_.polarity, r_.coding) < 0) {
    r_.error = RunEncodeError::RunsDoNotAddUp;
    return false;
  }
  r_.lineOpen = 1;
  r_.runIndex = 0;
  if (OneDimensionalLine()) {
    r_.runLength = r_.coding[0];
    SetState(EncodeState::OneDimensionalRun);
  } else {
    r_.a0 = kBeforeLine;
    r_.b1 = 0;
    SetState(EncodeState::TwoDimensionalStep);
  }
  return true;
}

bool FaxEncoding::PutRunPiece(unsigned colour) {
  const auto piece = LookupRunCode(colour, r_.runLength);
  if (!piece) {
    r_.error = RunEncodeError::RunsDoNotAddUp;
    return true;
  }
  PutCode(r_, piece->code);
  return piece->terminating;
}

void FaxEncoding::TwoDimensionalStep() {
  const LinePosition width = r_.width;
  if (r_.a0 >= width) return SetState(EncodeState::LineEnd);
  const unsigned colour = r_.runIndex & 1;
  r_.b1 = FindB1(r_.reference, r_.b1, r_.a0, colour);
  const LinePosition a1 = r_.coding[r_.runIndex];
  const LinePosition b1 = ChangeAt(r_.reference, r_.b1, width);
  const LinePosition b2 = ChangeAt(r_.reference, r_.b1 + 1, width);
  if (b2 < a1) {
    PutCode(r_, kPassCode);
    r_.a0 = b2;
  } else if (std::abs(a1 - b1) <= kMaxVerticalOffset) {
    PutCode(r_, kVerticalModeCodes[a1 - b1 + kMaxVerticalOffset]);
    r_.a0 = a1;
    ++r_.runIndex;
  } else {
    PutCode(r_, kHorizontalCode);
    r_.a1 = a1;
    r_.a2 = ChangeAt(r_.coding, r_.runIndex + 1, width);
    r_.runLength = a1 - std::max<LinePosition>(r_.a0, 0);
    SetState(EncodeState::FirstHorizontalRun);
  }
}

int EncodeFax(RunEncodeRec& rec) {
  if (!BeginEncodeCall(rec)) return -1;
  return FaxEncoding{rec}.Run();
}

}  // namespace

int EncodeG31D(RunEncodeRec& rec) { return EncodeFax(rec); }
int EncodeTIFF2(RunEncodeRec& rec) { return EncodeFax(rec); }

int EncodeTwoDim(RunEncodeRec& rec) {
  // After a full buffer without a new one the two-dimensional encoder answers 0, not -1.
  if (rec.started && rec.bufferState == BufferState::Full) {
    rec.error = RunEncodeError::NoNewBuffer;
    return 0;
  }
  return EncodeFax(rec);
}

bool BeginEncodeCall(RunEncodeRec& rec) {
  if (!rec.started && rec.bufferState != BufferState::New) {
    rec.error = RunEncodeError::NoFirstBuffer;
    return false;
  }
  if (rec.bufferState == BufferState::Full) {
    rec.error = RunEncodeError::NoNewBuffer;
    return false;
  }
  rec.started = 1;
  if (rec.bufferState == BufferState::New) {
    rec.bufferState = BufferState::InUse;
    rec.bufferFull = 0;
    rec.outputPosition = 0;
    rec.outputEnd = rec.bufferSize;
  }
  return true;
}

void GiveBuffer(RunEncodeRec& rec, std::span<uint8_t> buffer) {
  rec.buffer = buffer.data();
  rec.bufferSize = static_cast<uint32_t>(buffer.size());
  rec.bufferState = BufferState::New;
}

bool FinishRunEncode(RunEncodeRec& rec) {
  const bool ending = rec.codecState == EncodeState::EndOfBlock || rec.codecState == EncodeState::SecondEol ||
                      rec.codecState == EncodeState::Ended;
  if (!ending) {
    // What the last line left to write, such as the EOL after it, or the first EOL of a stream without lines.
    rec.linesOffered = 0;
    if (rec.encode(rec) < 0 || rec.bufferFull || rec.error != RunEncodeError::None) return false;
  }
  if (!BeginEncodeCall(rec)) return false;
  for (;;) {
    if (!FlushCodeBits(rec)) return false;
    if (rec.codecState == EncodeState::EndOfBlock) {
      PutCode(rec, kEolCode);
      rec.codecState = EncodeState::SecondEol;
    } else if (rec.codecState == EncodeState::SecondEol) {
      PutCode(rec, kEolCode);
      rec.codecState = EncodeState::Ended;
    } else if (rec.codecState != EncodeState::Ended) {
      rec.codecState =
          rec.endOfBlock && rec.technique == RunCoding::G42D ? EncodeState::EndOfBlock : EncodeState::Ended;
    } else if (rec.bitCount != 0) {
      PutZeros(rec, 8 - rec.bitCount % 8);
    } else {
      return true;
    }
  }
}

void StartRunEncode(RunEncodeRec& rec, const RunFormat& format) {
  rec = {};
  rec.technique = format.coding;
  rec.width = format.width;
  rec.polarity = format.whiteIsOne;
  rec.fillOrder = format.codeLsFirst ? FillOrder::LsFirst : FillOrder::MsFirst;
  rec.alignEol = format.alignEol;
  rec.kFactor = std::max(format.kFactor, 1u);
  rec.endOfBlock = format.endOfBlock;
  switch (format.coding) {
    case RunCoding::G31D:
      rec.encode = EncodeG31D;
      break;
    case RunCoding::G32D:
    case RunCoding::G42D:
      rec.encode = EncodeTwoDim;
      break;
    case RunCoding::Tiff2:
      rec.encode = EncodeTIFF2;
      break;
    case RunCoding::PackBits: {
      rec.encode = EncodePackBits;
      rec.codecState = EncodeState::Extract;
      const size_t lineBytes = (size_t{format.width} + 7) / 8;
      rec.runValues.resize(lineBytes);
      rec.runLengths.resize(lineBytes);
      return;
    }
  }
  rec.twoDimensional = format.coding == RunCoding::G42D;
  rec.codecState = format.coding == RunCoding::G42D || format.coding == RunCoding::Tiff2 ? EncodeState::Extract
                                                                                         : EncodeState::LineStart;
  const size_t room = size_t{format.width} + 1;
  rec.coding.reserve(room);
  rec.reference.reserve(room);
  // The first line of G4 is coded against a white line.
  rec.coding.push_back(format.width);
}

}  // namespace xserver::codecs
