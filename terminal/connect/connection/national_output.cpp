#include "terminal/connect/connection/national_output.h"

#include <optional>

namespace terminal {
namespace {

enum class State { Text, Escape, Intermediate, Parameters, String, StringEscape };

constexpr uint8_t kCancel = 0x18;
constexpr uint8_t kSubstitute = 0x1A;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kControlSequenceIntroducer = 0x9B;
constexpr uint8_t kStringTerminator = 0x9C;
constexpr std::string_view kStringIntroducers = "\x90\x9D\x9E\x9F";
constexpr std::string_view kEscapedStringIntroducers = "P]^_";

bool IsIntermediate(uint8_t byte) { return byte >= ' ' && byte <= '/'; }
bool IsFinal(uint8_t byte) { return byte >= '0' && byte <= '~'; }
bool IsOneOf(std::string_view set, uint8_t byte) { return set.find(static_cast<char>(byte)) != set.npos; }

// The state after a byte that belongs to a control sequence; nothing when the byte is text.
std::optional<State> Advance(State state, uint8_t byte, bool weakStrings) {
  switch (state) {
    case State::Text:
      if (byte == kEscape) return State::Escape;
      if (byte == kControlSequenceIntroducer) return State::Parameters;
      if (IsOneOf(kStringIntroducers, byte)) return State::String;
      return std::nullopt;
    case State::Escape:
      if (byte == '[') return State::Parameters;
      if (IsOneOf(kEscapedStringIntroducers, byte)) return State::String;
      [[fallthrough]];
    case State::Parameters:
      if (state == State::Parameters && byte >= '0' && byte <= '?') return state;
      [[fallthrough]];
    case State::Intermediate:
      if (IsIntermediate(byte)) return State::Intermediate;
      return IsFinal(byte) ? State::Text : Advance(State::Text, byte, weakStrings);
    case State::String:
      if (byte == kStringTerminator || (weakStrings && (byte == kCancel || byte == kSubstitute))) return State::Text;
      return byte == kEscape ? State::StringEscape : state;
    case State::StringEscape:
      if (byte == '\\') return State::Text;
      return Advance(weakStrings ? State::Text : State::String, byte, weakStrings);
  }
  return std::nullopt;
}

}  // namespace

std::string TranslateNationalOutput(std::string_view bytes, const NationalTables& tables, bool weakStrings) {
  std::string translated;
  State state = State::Text;
  for (const uint8_t byte : bytes) {
    const std::optional<State> next = Advance(state, byte, weakStrings);
    state = next.value_or(State::Text);
    if (!next && tables.outgoing[byte] != 0) {
      translated += static_cast<char>(tables.outgoing[byte]);
    } else if (next || byte < tables.incoming.size()) {
      translated += static_cast<char>(byte);
    }
  }
  return translated;
}

}  // namespace terminal
