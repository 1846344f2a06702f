#include "terminal/engine/vt/sequence_parser.h"

#include "terminal/engine/ascii.h"

namespace terminal {
namespace {

using State = SequenceParser::State;

constexpr size_t kMaximumName = 6;
constexpr size_t kMaximumData = 16384;

enum class ByteClass : uint8_t {
  Control,
  Bell,
  Cancel,
  Escape,
  Intermediate,
  Digit,
  Colon,
  Separator,
  Marker,
  Final,
  Delete,
  C1,
  Terminator,
  Count
};

constexpr ByteClass Classify(int byte) {
  using enum ByteClass;
  if (byte == ascii::kSt) return Terminator;
  if (ascii::IsC1(byte)) return C1;
  byte &= ~ascii::kHighBit;
  if (byte == ascii::kBel) return Bell;
  if (byte == ascii::kCan || byte == ascii::kSub) return Cancel;
  if (byte == ascii::kEsc) return Escape;
  if (byte == ascii::kDel) return Delete;
  if (byte < ' ') return Control;
  if (byte < '0') return Intermediate;
  if (byte <= '9') return Digit;
  if (byte == ':') return Colon;
  if (byte == ';') return Separator;
  return byte < '@' ? Marker : Final;
}

constexpr auto kClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (int byte = 0; byte < 256; ++byte) classes[byte] = Classify(byte);
  return classes;
}();

enum Action : uint8_t {
  Skip,
  Run,      // a control character, even in the middle of a sequence
  Abort,    // the same, but it ends the sequence
  Start,    // ESC
  StartC1,  // stands for ESC and a final character
  Name,
  EscEnd,
  Param,
  ParEnd,
  Spoil,  // the sequence is malformed, and is dropped at its end
  Drop,
  Data,
  Pause,  // ESC inside a string
  StrEnd,
  Resume,  // the byte after that ESC
};

// clang-format off
constexpr Action kActions[][static_cast<size_t>(ByteClass::Count)] = {
  //                 Control Bell    Cancel Escape Interm. Digit   Colon   Separ.  Marker  Final   Delete C1       Terminator
  /* Ground */       {Run,    Run,    Run,   Start, Skip,   Skip,   Skip,   Skip,   Skip,   Skip,   Skip, StartC1, Skip},
  /* Escape */       {Run,    Run,    Abort, Start, Name,   EscEnd, EscEnd, EscEnd, EscEnd, EscEnd, Skip, StartC1, Drop},
  /* Parameters */   {Run,    Run,    Abort, Start, Name,   Param,  Spoil,  Param,  Param,  ParEnd, Skip, StartC1, Drop},
  /* BadParameters */{Run,    Run,    Abort, Start, Skip,   Skip,   Skip,   Skip,   Skip,   ParEnd, Skip, StartC1, Drop},
  /* DeviceData */   {Data,   Data,   Abort, Pause, Data,   Data,   Data,   Data,   Data,   Data,   Data, StartC1, StrEnd},
  /* IgnoredString */{Skip,   Drop,   Abort, Pause, Skip,   Skip,   Skip,   Skip,   Skip,   Skip,   Skip, StartC1, Drop},
  /* StringEscape */ {Resume, Resume, Abort, Start, Resume, Resume, Resume, Resume, Resume, Resume, Skip, StartC1, Drop},
};
// clang-format on

}  // namespace

SequenceParser::Event SequenceParser::Step(uint8_t byte) {
  const uint8_t low = byte & ~ascii::kHighBit;
  switch (kActions[static_cast<size_t>(state_)][static_cast<size_t>(kClasses[byte])]) {
    case Skip:
      break;
    case Run:
      return Event::Control;
    case Abort:
      ToGround();
      return Event::Control;
    case Start:
      Begin();
      break;
    case StartC1:
      Begin();
      return EndEscape(byte - ascii::kC1Offset);
    case Name:
      if (sequence_.name.size() < kMaximumName) sequence_.name += static_cast<char>(low);
      break;
    case EscEnd:
      return EndEscape(low);
    case Param:
      return Collect(low);
    case ParEnd:
      return EndParameters(low);
    case Spoil:
      state_ = State::BadParameters;
      break;
    case Drop:
      ToGround();
      break;
    case Data:
      sequence_.data += static_cast<char>(byte);
      if (sequence_.data.size() > kMaximumData) state_ = State::IgnoredString;
      break;
    case Pause:
      dataComplete_ = state_ == State::DeviceData;
      state_ = State::StringEscape;
      break;
    case StrEnd:
      ToGround();
      return Event::Sequence;
    case Resume:
      if (low == '\\') {
        ToGround();
        return dataComplete_ ? Event::Sequence : Event::None;
      }
      Begin();
      return Step(byte);
  }
  return Event::None;
}

void SequenceParser::Begin() {
  state_ = State::Escape;
  sequence_.name.clear();
  sequence_.data.clear();
  sequence_.values = {};
  sequence_.count = 0;
}

SequenceParser::Event SequenceParser::EndEscape(uint8_t final) {
  constexpr std::string_view kOpenParameters = "[P";
  constexpr std::string_view kOpenIgnoredString = "X]^_";
  const char c = static_cast<char>(final);
  const bool alone = sequence_.name.empty();
  sequence_.name += c;
  state_ = State::Ground;
  if (alone && kOpenParameters.find(c) != kOpenParameters.npos) state_ = State::Parameters;
  if (alone && kOpenIgnoredString.find(c) != kOpenIgnoredString.npos) state_ = State::IgnoredString;
  return InGround() ? Event::Sequence : Event::None;
}

SequenceParser::Event SequenceParser::Collect(uint8_t byte) {
  const bool isMarker = byte > ';';
  if (HasIntermediate() || (isMarker && (sequence_.count > 0 || sequence_.name.size() > 1))) {
    state_ = State::BadParameters;
  } else if (isMarker) {
    sequence_.name += static_cast<char>(byte);
  } else {
    // One more than the maximum counts for all the parameters that are dropped.
    sequence_.count = std::max<size_t>(sequence_.count, 1);
    if (byte == ';') {
      sequence_.count = std::min(sequence_.count + 1, Sequence::kMaximumParameters + 1);
    } else {
      AddDigit(byte - '0');
    }
  }
  return Event::None;
}

void SequenceParser::AddDigit(int digit) {
  if (sequence_.count > Sequence::kMaximumParameters) return;
  int& value = sequence_.values[sequence_.count - 1];
  value = std::min(value * 10 + digit, Sequence::kMaximumValue);
}

SequenceParser::Event SequenceParser::EndParameters(uint8_t final) {
  const bool wellFormed = state_ == State::Parameters;
  sequence_.name += static_cast<char>(final);
  sequence_.count = std::min(sequence_.count, Sequence::kMaximumParameters);
  if (IsDeviceControl()) {
    state_ = wellFormed ? State::DeviceData : State::IgnoredString;
    return Event::None;
  }
  ToGround();
  return wellFormed ? Event::Sequence : Event::None;
}

}  // namespace terminal
