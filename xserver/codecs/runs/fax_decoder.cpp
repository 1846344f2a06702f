// The decoders of G3, G4 and TIFF-2 streams. They can stop between any two codes, and keep where they stand in the
// record. The G3 codings get over a bad code by ending or dropping its line; the others stop.
#include <utility>

#include "xserver/codecs/runs/fax_codes.h"
#include "xserver/codecs/runs/run_decoding.h"
#include "xserver/codecs/runs/strip_input.h"

namespace xserver::codecs {
namespace {

// It holds nothing but the reference to the record, so a new object for the next call goes on
// exactly where the last one stopped. Within a line, coding collects the changes found so far, a0
// is the position reached and run the length gathered from make-up codes.
class FaxDecoding {
 public:
  explicit FaxDecoding(RunDecodeRec& rec) : r_(rec) {}

  int Run();

 private:
  FaxState State() const { return static_cast<FaxState>(r_.decoderState); }
  void SetState(FaxState state) { r_.decoderState = static_cast<uint32_t>(state); }
  // The parity of the changes is the colour of the next pixels: a line starts white, so an even
  // count means white. Adding a change is therefore also what switches the colour.
  unsigned Colour() const { return r_.coding.size() & 1; }
  LinePosition Width() const { return r_.width; }

  void ReadCode();
  void SearchEol();
  void ReadRunCode();
  void ReadMode();
  void Pass();
  void Vertical(int offset);
  void ReadUncompressed();
  void PutPixels(LinePosition whites, bool thenBlack);
  void EndRun();
  void BadRunCode(RunCodeEntry entry);
  void BadTwoDimensionalLine(RunError error);
  void AddChange(LinePosition position);
  void EndLine();
  void EndLineEarly(FaxState next);
  void ClearLine();
  bool OnlyPaddingLeft() const;

  RunDecodeRec& r_;
};

FaxState FirstState(RunCoding coding) {
  if (coding == RunCoding::G42D) return FaxState::Mode;
  return coding == RunCoding::Tiff2 ? FaxState::Run : FaxState::Eol;
}

[[gnu::flatten]] int FaxDecoding::Run() {
  uint32_t finished = 0;
  const size_t lineBytes = (uint64_t{r_.width} + 7) / 8;
  // An error ends the call, but the lines finished before it are still counted in the result.
  while (finished < r_.linesWanted && r_.error == RunError::None) {
    const InputState input = PrepareCodeInput(r_);
    if (input == InputState::NeedsStrip || input == InputState::Stalled) break;
    if (input == InputState::Ended) {
      r_.error = State() == FaxState::Eol ? RunError::EndInEolSearch : RunError::EndOfData;
      break;
    }
    if (r_.stripState == StripState::NoFurther && OnlyPaddingLeft()) {
      r_.error = RunError::EndOfData;
      break;
    }
    ReadCode();
    // ClearLine has by now swapped the finished line into the reference, so that is the list to
    // paint from.
    if (r_.lineReady && r_.error == RunError::None) {
      r_.lineReady = 0;
      FillRuns({r_.lines[finished], lineBytes}, r_.reference, r_.width, r_.polarity);
      ++finished;
    }
  }
  return static_cast<int>(finished);
}

// The 0 bits that fill the last byte after a line or a final EOL start no line of their own.
bool FaxDecoding::OnlyPaddingLeft() const {
  constexpr unsigned kMostPadding = 7;
  const bool lineStart = (State() == FaxState::Run || State() == FaxState::Mode) && r_.coding.empty() && r_.run == 0;
  return lineStart && LastBitsLeft(r_) <= kMostPadding && PeekBits(r_, kMostPadding) == 0;
}

void FaxDecoding::ReadCode() {
  switch (State()) {
    case FaxState::Mode:
      return ReadMode();
    case FaxState::Eol:
      return SearchEol();
    case FaxState::Tag:
      // The bit after an EOL chooses the coding of the next line: 1 for one-dimensional runs, 0
      // for two-dimensional modes.
      return SetState(TakeBits(r_, 1) ? FaxState::Run : FaxState::Mode);
    case FaxState::Uncompressed:
      return ReadUncompressed();
    case FaxState::Run:
    case FaxState::FirstHorizontalRun:
    case FaxState::SecondHorizontalRun:
      return ReadRunCode();
  }
  r_.error = RunError::BadMode;
}

void FaxDecoding::SearchEol() {
  // Moving on by a single bit finds an EOL at any bit position, past fill bits or the rest of a
  // bad line.
  if (PeekBits(r_, kEolCode.length) != kEolCode.bits) return SkipBits(r_, 1);
  SkipBits(r_, kEolCode.length);
  SetState(r_.technique == RunCoding::G32D ? FaxState::Tag : FaxState::Run);
}

void FaxDecoding::ReadRunCode() {
  const RunCodeEntry entry = Colour() == kWhite ? WhiteRunDecodeTable[PeekBits(r_, kWhiteLookupBits)]
                                                : BlackRunDecodeTable[PeekBits(r_, kBlackLookupBits)];
  if (entry.run < 0) return BadRunCode(entry);
  SkipBits(r_, entry.length);
  // Make-up codes only add to the run; the terminating code ends it. A run of 200 comes as 192,
  // which waits in run, and then 8, which calls EndRun with 200.
  r_.run += entry.run;
  if (!entry.makeUp) EndRun();
}

void FaxDecoding::EndRun() {
  // At the start of a line a0 is -1, and the run must count from pixel 0.
  AddChange(std::max<LinePosition>(r_.a0, 0) + std::exchange(r_.run, 0));
  if (State() == FaxState::FirstHorizontalRun) {
    // Without cutting, a0 stays past the width, and the check after the second run then reports
    // the line.
    if (r_.a0 > Width() && r_.cutLongRuns) r_.a0 = Width();
    SetState(FaxState::SecondHorizontalRun);
  } else if (State() == FaxState::SecondHorizontalRun) {
    SetState(FaxState::Mode);
    if (r_.a0 > Width()) {
      if (!r_.cutLongRuns) return BadTwoDimensionalLine(RunError::LineTooLong);
      r_.a0 = Width();
    }
    if (r_.a0 == Width()) EndLine();
  } else if (r_.technique == RunCoding::G32D && r_.a0 == 0 && Colour() == kWhite) {
    r_.error = RunError::BadPass;
  } else if (r_.technique == RunCoding::Tiff2 && r_.a0 > Width()) {
    r_.error = RunError::LineTooLong;
  } else if (r_.a0 >= Width()) {
    EndLine();
  }
}

void FaxDecoding::BadRunCode(RunCodeEntry entry) {
  const bool eol = entry.run == kEolRun;
  const RunError error = PeekBits(r_, LookupBits(Colour())) == 0 ? RunError::OnlyZeros : RunError::BadRunCode;
  // Inside a horizontal mode the line can't be kept, so it is given up as a whole.
  if (State() != FaxState::Run) return BadTwoDimensionalLine(error);

  // A short G3 line is still handed out, white after its last complete black run. In G31D an EOL
  // leads straight to the next line's runs, while another bad code first needs a search for the
  // next EOL.
  SkipBits(r_, entry.length);
  if (r_.technique == RunCoding::Tiff2)
    r_.error = eol ? RunError::UnexpectedEol : error;
  else if (r_.technique == RunCoding::G32D)
    EndLineEarly(FaxState::Tag);
  else
    EndLineEarly(eol ? FaxState::Run : FaxState::Eol);
}

void FaxDecoding::ReadMode() {
  if (r_.uncompressedMode && PeekBits(r_, kUncompressedModeCode.length) == kUncompressedModeCode.bits) {
    SkipBits(r_, kUncompressedModeCode.length);
    return SetState(FaxState::Uncompressed);
  }
  const uint16_t entry = TwoDimModeTable[PeekBits(r_, kModeLookupBits)];
  SkipBits(r_, ModeCodeLength(entry));
  // Vertical and Pass both read this index, so it must be brought up to date with a0 and the
  // colour before either runs.
  r_.referenceIndex = FindB1(r_.reference, r_.referenceIndex, r_.a0, Colour());
  const TwoDimMode mode = ModeOf(entry);
  if (mode >= kFirstVerticalMode && mode <= kLastVerticalMode)
    Vertical(mode - kVerticalModeCentre);
  else if (mode == kHorizontalMode)
    SetState(FaxState::FirstHorizontalRun);
  else if (mode == kPassMode)
    Pass();
  else
    BadTwoDimensionalLine(RunError::BadMode);
}

void FaxDecoding::Pass() {
  if (r_.reference.empty()) return BadTwoDimensionalLine(RunError::PassOnEmptyReference);
  // With no b2 in the list the pass reaches the width and completes the line.
  if (r_.referenceIndex + 1 >= r_.reference.size()) return EndLine();
  // No change is added, so the colour goes on. With the reference {3, 10} and white from the
  // line's start, b1 is 3 and a0 moves to 10, still white.
  r_.a0 = r_.reference[r_.referenceIndex + 1];
  if (r_.a0 >= Width()) BadTwoDimensionalLine(RunError::BadPass);
}

void FaxDecoding::Vertical(int offset) {
  // A missing b1 counts as the width, so an offset to the right would point outside the line.
  if (offset > 0 && !r_.reference.empty() && r_.referenceIndex >= r_.reference.size())
    return BadTwoDimensionalLine(RunError::BadMode);
  AddChange(std::max<LinePosition>(ChangeAt(r_.reference, r_.referenceIndex, Width()) + offset, 0));
  if (r_.a0 >= Width()) EndLine();
}

// A code word is up to four white pixels and a black one, five white pixels, or an exit after up to four white pixels
// with a bit for the colour that follows: the count of its leading 0 bits tells which.
void FaxDecoding::ReadUncompressed() {
  constexpr unsigned kFiveWhites = 5;
  constexpr unsigned kExitZeros = 6;
  constexpr unsigned kMostZeros = 10;
  const unsigned code = PeekBits(r_, kLongestUncompressedCode);
  // The count is taken on 32 bits, so the unused high bits are subtracted to leave the zeros of
  // the code itself.
  const auto zeros = static_cast<unsigned>(std::countl_zero(code)) - (32 - kLongestUncompressedCode);
  if (zeros > kMostZeros) return BadTwoDimensionalLine(RunError::BadMode);
  // For example, 001 has two zeros: it takes three bits and gives two white pixels and a black
  // one.
  if (zeros < kFiveWhites) {
    SkipBits(r_, zeros + 1);
    return PutPixels(zeros, true);
  }
  if (zeros == kFiveWhites) {
    SkipBits(r_, zeros + 1);
    return PutPixels(kFiveWhites, false);
  }
  SkipBits(r_, zeros + 1);
  // Six to ten zeros stand for none to four white pixels: eight zeros give two.
  PutPixels(zeros - kExitZeros, false);
  const LinePosition next = r_.a0;
  // The last bit is 1 for black. A change is due only if it differs from the colour the line
  // already has.
  if (TakeBits(r_, 1) != Colour()) AddChange(next);
  SetState(FaxState::Mode);
  if (r_.a0 >= Width()) EndLine();
}

// Adds changes where the pixels' colour differs from the line's so far; a0 is then the pixel after them.
void FaxDecoding::PutPixels(LinePosition whites, bool thenBlack) {
  LinePosition position = std::max<LinePosition>(r_.a0, 0);
  if (whites && Colour() == kBlack) AddChange(position);
  position += whites;
  if (thenBlack && Colour() == kWhite) AddChange(position);
  // This must follow AddChange, which sets a0 to the change itself. From white at 4, two whites
  // and a black add a change at 6 and leave a0 at 7.
  r_.a0 = position + thenBlack;
}

// Only G42D records the error and so stops. For G32D lineReady stays unset, so the line is not
// handed out and decoding resumes at the next EOL.
void FaxDecoding::BadTwoDimensionalLine(RunError error) {
  if (r_.technique == RunCoding::G42D) r_.error = error;
  ClearLine();
  SetState(FirstState(r_.technique));
}

void FaxDecoding::AddChange(LinePosition position) {
  // Only empty runs can make more changes than the room of the list.
  if (r_.coding.size() >= uint64_t{r_.width} + 2) {
    r_.error = RunError::LineTooLong;
    return;
  }
  // The list gets the position cut to the width, but a0 keeps the full one, so that callers can
  // still tell that a run was too long.
  r_.coding.push_back(std::min<LinePosition>(position, Width()));
  r_.a0 = position;
}

void FaxDecoding::EndLine() {
  // TIFF-2 lines start on byte boundaries: at bit offset 3 five bits are skipped, at 0 none.
  if (r_.technique == RunCoding::Tiff2) SkipBits(r_, (8 - r_.bitOffset) % 8);
  EndLineEarly(FirstState(r_.technique));
}

void FaxDecoding::EndLineEarly(FaxState next) {
  ClearLine();
  r_.lineReady = 1;
  SetState(next);
}

void FaxDecoding::ClearLine() {
  // Swapping before clearing makes the line the next one's reference, and both lists keep their
  // reserved room.
  r_.coding.swap(r_.reference);
  r_.coding.clear();
  r_.a0 = kBeforeLine;
  r_.run = 0;
  r_.referenceIndex = 0;
}

int DecodeFax(RunDecodeRec& rec) {
  // The result -1 means that the call could not begin; an error left from an earlier call gives 0
  // lines instead.
  if (!BeginDecodeCall(rec)) return -1;
  if (rec.error != RunError::None) return 0;
  return FaxDecoding{rec}.Run();
}

}  // namespace

// All four share one decoder, which tells the codings apart by the record's technique.
int DecodeG31D(RunDecodeRec& rec) { return DecodeFax(rec); }
int DecodeG32D(RunDecodeRec& rec) { return DecodeFax(rec); }
int DecodeG42D(RunDecodeRec& rec) { return DecodeFax(rec); }
int DecodeTIFF2(RunDecodeRec& rec) { return DecodeFax(rec); }

void StartRunDecode(RunDecodeRec& rec, const RunFormat& format) {
  // This wipes the whole record, so whatever else a caller sets in it has to be set afterwards.
  rec = {};
  rec.technique = format.coding;
  rec.width = format.width;
  rec.polarity = format.whiteIsOne;
  rec.uncompressedMode = format.uncompressedMode;
  rec.cutLongRuns = format.cutLongRuns;
  switch (format.coding) {
    case RunCoding::G31D:
      rec.decode = DecodeG31D;
      break;
    case RunCoding::G32D:
      rec.decode = DecodeG32D;
      break;
    case RunCoding::G42D:
      rec.decode = DecodeG42D;
      break;
    case RunCoding::Tiff2:
      rec.decode = DecodeTIFF2;
      break;
    case RunCoding::PackBits:
      rec.decode = DecodePackBits;
      // PackBits has states of its own and needs no lists of changes, so it returns before they
      // are set up.
      rec.decoderState = static_cast<uint32_t>(PackBitsState::LineStart);
      return;
  }
  rec.decoderState = static_cast<uint32_t>(FirstState(format.coding));
  // The same limit as in AddChange, so the lists never have to grow while decoding.
  const size_t room = size_t{format.width} + 2;
  rec.coding.reserve(room);
  rec.reference.reserve(room);
}

}  // namespace xserver::codecs
