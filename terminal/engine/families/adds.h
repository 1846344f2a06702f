// The ADDS Viewpoint A2. Characters are either plain or tagged, and all tagged ones look alike.
#pragma once

#include "terminal/engine/families/command_emulation.h"

namespace terminal {

class Adds : public CommandEmulation<Adds> {
 public:
  using CommandEmulation::CommandEmulation;

  static std::span<const ByteCommand<Adds>> Commands();
  void Reset() override { terminal.protectedLook = attribute::kReverse; }
  void SoftReset() override;
  std::span<const std::string_view> PrinterControllerEnds() const override;
};

}  // namespace terminal
