// What the emulator asks of each terminal family: a parser for all that is not plain text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "terminal/engine/state/glyph_map.h"

namespace terminal {

class Emulator;

class Emulation {
 public:
  explicit Emulation(Emulator& emulator) : terminal{emulator} {}
  virtual ~Emulation() = default;

  virtual bool InGround() const = 0;
  virtual void ParserToGround() = 0;
  // Takes a control character, or any byte in the middle of a sequence.
  virtual void ParserStep(uint8_t byte) = 0;
  // Resets what the family keeps beside the settings.
  virtual void Reset() = 0;
  // The soft reset: DECSTR for the VT terminals and their ANSI relatives; the other families have their own.
  virtual void SoftReset();
  virtual void HardReset() {}
  virtual bool AllowsScrolling() const { return true; }

  // Whether text may go straight into display memory instead of through Print.
  virtual bool TakesTextRuns() const { return InGround(); }
  virtual void Print(uint8_t byte);

  // The sequences that end printer controller mode.
  virtual std::span<const std::string_view> PrinterControllerEnds() const = 0;

  Emulator& terminal;
};

}  // namespace terminal
