// The VT52, as a type of its own and as the mode of the later VT terminals.
#pragma once

#include "terminal/engine/families/command_emulation.h"

namespace terminal {

class Vt52 : public CommandEmulation<Vt52> {
 public:
  using CommandEmulation::CommandEmulation;

  static std::span<const ByteCommand<Vt52>> Commands();
  void ParserStep(uint8_t byte) override;
  void Reset() override {}
  std::span<const std::string_view> PrinterControllerEnds() const override;
};

}  // namespace terminal
