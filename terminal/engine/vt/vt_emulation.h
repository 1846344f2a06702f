// The VT102 and the VT420, whose functions stand in tables by subject in the files beside this one.
#pragma once

#include <array>
#include <span>
#include <string>
#include <unordered_map>

#include "terminal/engine/emulation.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/vt/sequence_parser.h"

namespace terminal {

class VtEmulation;

enum class Level : uint8_t { Vt100, Vt400 };

struct VtFunction {
  std::string_view name;
  Level level;  // the lowest at which it is obeyed
  void (*run)(VtEmulation& vt, const Sequence& sequence);
};

using VtFunctions = std::span<const VtFunction>;

// What the VT420 keeps that is no setting.
struct VtState {
  static constexpr size_t kMacroSpace = 6144;

  std::array<std::string, 64> macros;
  bool dataProcessingKeys = false;
  bool positionMode = false;

  size_t MacroBytes() const;
};

class VtEmulation : public Emulation {
 public:
  explicit VtEmulation(Emulator& emulator);

  bool InGround() const override { return parser_.InGround(); }
  void ParserToGround() override { parser_.ToGround(); }
  void ParserStep(uint8_t byte) override;
  void Reset() override {}
  void HardReset() override { state = {}; }
  std::span<const std::string_view> PrinterControllerEnds() const override;

  Level OperatingLevel() const { return terminal.Type() == TerminalType::Vt102 ? Level::Vt100 : Level::Vt400; }
  // Macros may invoke others, within a bound on what one invocation by the host expands to.
  void InvokeMacro(const std::string& text);

  Screen& screen;
  VtState state;

 protected:
  // Later functions replace earlier ones of the same name.
  void AddFunctions(VtFunctions functions);
  virtual void ExecuteControl(uint8_t control);

 private:
  void Dispatch(const Sequence& sequence);

  SequenceParser parser_;
  std::unordered_map<SequenceName, const VtFunction*> functions_;
  int macroDepth_ = 0;
  size_t macroBudget_ = 0;
};

}  // namespace terminal
