// The standard input and output as a raw line to the terminal emulator.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace terminal::peer {

class TerminalLine {
 public:
  TerminalLine();
  TerminalLine(const TerminalLine&) = delete;
  TerminalLine& operator=(const TerminalLine&) = delete;
  ~TerminalLine() { Restore(); }

  // Gives the line its earlier modes back.
  void Restore();
  // Nothing after a silence of that length, or once the line is gone.
  std::optional<char> Read(std::chrono::milliseconds patience);
  void Write(std::string_view bytes);
  bool Gone() const { return gone_; }

 private:
  std::optional<termios> saved_;
  std::string buffer_;
  size_t next_ = 0;
  bool gone_ = false;
};

}  // namespace terminal::peer
