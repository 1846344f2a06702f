// What the host sent since the recorder last wrote a statement, with what the terminal echoed itself between it. It
// holds a bounded number of places, as the recorder always has: a 7-bit byte takes one place, an 8-bit byte two, and
// when the history is full the oldest character goes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace terminal::recording {

struct HostCharacter {
  uint8_t byte;
  bool echo;  // shown by the terminal itself, so that the host never sends it
};

class HostHistory {
 public:
  static constexpr size_t kPlaces = 6142;

  void Add(uint8_t byte, bool echo);
  void Clear();
  // The host's lines begin again at `first`: what came before, the echo of the line that the user typed, is no
  // text to wait for, but a script that waits still sees it go by.
  void StartLinesAt(size_t first) { lineStart_ = std::min(first, characters_.size()); }
  size_t LineStart() const { return lineStart_; }

  size_t size() const { return characters_.size(); }
  bool empty() const { return characters_.empty(); }
  const HostCharacter& operator[](size_t index) const { return characters_[index]; }
  size_t Places() const { return places_; }

  // What a wait sees of the history: the host's bytes in order, without the terminal's own echo.
  std::string HostText() const;
  // Where character `index` lies in the host's text; echoed characters have the place of the next host byte.
  size_t HostOffset(size_t index) const;

 private:
  std::deque<HostCharacter> characters_;
  size_t places_ = 0;
  size_t lineStart_ = 0;
};

}  // namespace terminal::recording
