/*
 * Carries out what the host sends to a VT terminal. Each byte goes through a parser. A control it
 * completes is handled by a switch, and a sequence is looked up by name in a map that the
 * constructor fills from the function tables. The map points into those tables, so they have to
 * outlive the emulation. Macro text is fed back in as terminal input, under a limit on depth and
 * on total size.
 */
#include "terminal/engine/vt/vt_emulation.h"

#include "base/scope_guard.h"
#include "terminal/engine/ascii.h"
#include "terminal/engine/vt/vt_functions.h"

namespace terminal {

size_t VtState::MacroBytes() const {
  size_t bytes = 0;
  for (const std::string& macro : macros) bytes += macro.size();
  return bytes;
}

VtEmulation::VtEmulation(Emulator& emulator) : Emulation{emulator}, screen{emulator.screen} {
  for (const VtFunctions functions : {vt::CursorFunctions(), vt::EditingFunctions(), vt::RectangleFunctions(),
                                      vt::RenditionFunctions(), vt::CharsetFunctions(), vt::ModeFunctions(),
                                      vt::ReportFunctions(), vt::StateReportFunctions(), vt::DeviceFunctions()}) {
    AddFunctions(functions);
  }
}

void VtEmulation::AddFunctions(VtFunctions functions) {
  for (const VtFunction& function : functions) functions_[NameOf(function.name)] = &function;
}

std::span<const std::string_view> VtEmulation::PrinterControllerEnds() const {
  static constexpr std::string_view kEnds[] = {"\033[4i", "\2334i"};
  return kEnds;
}

void VtEmulation::ParserStep(uint8_t byte) {
  // Line noise can open a string that nothing ever closes.
  if (parser_.InString() && ascii::IsC0(byte) && byte != ascii::kEsc && IsSettingOn(SettingId::WeakDcs))
    parser_.ToGround();

  // A control that has just closed a string is still parsed, now from the ground state.
  switch (parser_.Step(byte)) {
    case SequenceParser::Event::None:
      break;
    case SequenceParser::Event::Control:
      ExecuteControl(byte);
      break;
    case SequenceParser::Event::Sequence:
      Dispatch(parser_.Current());
      break;
  }
}

void VtEmulation::Dispatch(const Sequence& sequence) {
  const auto function = functions_.find(NameOf(sequence.name));
  // DesignateCharset ignores what designates no set, so an unknown sequence has no effect.
  if (function == functions_.end()) return vt::DesignateCharset(*this, sequence.name);
  // A function above the operating level is dropped silently.
  if (function->second->level <= OperatingLevel()) function->second->run(*this, sequence);
}

void VtEmulation::ExecuteControl(uint8_t control) {
  switch (control) {
    case ascii::kEnq:
      return terminal.SendAnswerback();
    case ascii::kBel:
      return terminal.hooks.TerminalBeep();
    case ascii::kBs:
      return screen.MoveColumns(-1);
    case ascii::kHt:
      return terminal.Tab(1);
    case ascii::kLf:
    case ascii::kVt:
    case ascii::kFf:
      terminal.LineFeed(control);
      if (IsSettingOn(SettingId::AutoLineFeed)) screen.CarriageReturn();
      return;
    case ascii::kCr:
      return screen.CarriageReturn();
    case ascii::kSo:
      return terminal.InvokeLeft(1);
    case ascii::kSi:
      return terminal.InvokeLeft(0);
    case ascii::kSub:
      return screen.PutCell(MakeCell(control, CellClass::Control, terminal.AttributeWord()));
    default:
      return;
  }
}

void VtEmulation::InvokeMacro(const std::string& text) {
  constexpr int kMaximumDepth = 16;
  // Invocations made inside a macro share what is left of the outermost one's 4 * 6144 = 24576
  // bytes.
  if (macroDepth_ == 0) macroBudget_ = 4 * VtState::kMacroSpace;
  if (macroDepth_ == kMaximumDepth || text.size() > macroBudget_) return;
  macroBudget_ -= text.size();
  // The closure owns a copy of the text, which stays valid if the macro is redefined while it
  // runs.
  terminal.Request([this, text] {
    const base::ScopedValue deeper{macroDepth_, macroDepth_ + 1};
    terminal.ProcessInput(text);
  });
}

}  // namespace terminal
