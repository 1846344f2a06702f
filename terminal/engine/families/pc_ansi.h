// The ANSI terminals of the PC: the one that bulletin boards expect, and the SCO console.
#pragma once

#include "terminal/engine/vt/vt_emulation.h"

namespace terminal {

class PcAnsi : public VtEmulation {
 public:
  enum class Font {
    Primary,
    WithControls,  // most control characters show their pictures
    UpperHalf,     // the same, and the top bit of every character is inverted
  };

  explicit PcAnsi(Emulator& emulator);

  bool TakesTextRuns() const override { return font == Font::Primary && InGround(); }
  void Print(uint8_t byte) override;
  void Reset() override { font = Font::Primary; }

  bool IsSco() const { return terminal.Type() == TerminalType::ScoAnsi; }
  void ShowByte(int byte) { screen.PutCell(MakeCell(byte, CellClass::Host, terminal.AttributeWord())); }

  Font font = Font::Primary;

 protected:
  void ExecuteControl(uint8_t control) override;
};

}  // namespace terminal
