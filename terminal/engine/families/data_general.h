// The Data General DASHER D215. Its native commands use no ESC, so those of its ANSI mode are
// understood beside them.
#pragma once

#include "terminal/engine/families/command_emulation.h"
#include "terminal/engine/families/pc_ansi.h"

namespace terminal {

class DataGeneral : public CommandEmulation<DataGeneral> {
 public:
  using CommandEmulation::CommandEmulation;

  static std::span<const ByteCommand<DataGeneral>> Commands();
  bool InGround() const override { return CommandEmulation::InGround() && ansi_.InGround(); }
  void ParserToGround() override;
  void ParserStep(uint8_t byte) override;
  void Reset() override;
  void SoftReset() override;
  bool AllowsScrolling() const override { return rolls_; }
  std::span<const std::string_view> PrinterControllerEnds() const override;

  void SetRolling(bool on);

  // The modes differ in one character: BS is "left" in ANSI mode and "home" in the native one.
  bool ansiMode = false;

 private:
  PcAnsi ansi_{terminal};
  bool rolls_ = true;
};

}  // namespace terminal
