// Splits a byte stream into the control characters, escape sequences, control sequences and control
// strings of ISO 6429, by the rules of the VT terminals. Everything that it collects is bounded.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace terminal {

// The characters that name a function, without ESC and parameters: "[?h", "#8", "P$q".
using SequenceName = uint64_t;

constexpr SequenceName NameOf(std::string_view characters) {
  SequenceName name = 0;
  for (const char c : characters) name = name << 8 | static_cast<uint8_t>(c);
  return name;
}

struct Sequence {
  static constexpr size_t kMaximumParameters = 32;
  static constexpr int kMaximumValue = 16383;

  std::string name;
  std::array<int, kMaximumParameters> values{};
  size_t count = 0;
  std::string data;  // of a device control string

  // An omitted parameter is 0, and so is the only one of a sequence that has none.
  std::span<const int> Parameters() const { return {values.data(), std::max<size_t>(count, 1)}; }
  int operator[](size_t index) const { return values[index]; }
  int Or(size_t index, int fallback) const { return values[index] != 0 ? values[index] : fallback; }
  int Count() const { return Or(0, 1); }
};

class SequenceParser {
 public:
  enum class Event : uint8_t { None, Control, Sequence };

  // Printable bytes mean nothing to it in the ground state. A C1 control comes out as its escape sequence.
  Event Step(uint8_t byte);
  const Sequence& Current() const { return sequence_; }

  bool InGround() const { return state_ == State::Ground; }
  bool InString() const { return state_ == State::DeviceData || state_ == State::IgnoredString; }
  void ToGround() { state_ = State::Ground; }

  enum class State : uint8_t { Ground, Escape, Parameters, BadParameters, DeviceData, IgnoredString, StringEscape };

 private:
  void Begin();
  Event Collect(uint8_t byte);
  Event EndEscape(uint8_t final);
  Event EndParameters(uint8_t final);
  void AddDigit(int digit);
  bool HasIntermediate() const { return sequence_.name.size() > 1 && sequence_.name.back() < '0'; }
  bool IsDeviceControl() const { return sequence_.name.starts_with('P'); }

  State state_ = State::Ground;
  bool dataComplete_ = false;  // the string that an ESC has interrupted is one to act on
  Sequence sequence_;
};

}  // namespace terminal
