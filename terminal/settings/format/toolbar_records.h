// The stored records of toolbars, which section documents and older files share.
#pragma once

#include "base/byte_reader.h"
#include "terminal/companions/tbrk6x/toolbar_data.h"

namespace terminal {

// In section documents every button is a Transmit or a FunctionKey button, and has its action beside it.
enum class ButtonKind : std::uint16_t {
  None = 0,
  Transmit = 1,
  YclCommand = 2,
  YclScript = 4,
  BuiltIn = 16,
  FunctionKey = 32,
  BasicCommand = 128,
  BasicScript = 256,
};

struct ButtonRecord {
  static constexpr int kFunctionKeys = 8;

  ButtonKind kind = ButtonKind::Transmit;
  int functionKey = 0;
  std::uint16_t state = 0;

  bool IsFunctionKey() const { return kind == ButtonKind::FunctionKey && functionKey < kFunctionKeys; }
};

// Fields that a short record lacks keep their defaults.
ButtonRecord ReadButtonRecord(base::ByteSpan data);
ToolbarDescription ReadToolbarDescription(base::ByteSpan data);
// The compact description of older files.
ToolbarDescription ToolbarInfoFromSaved(base::ByteSpan data);

// Gives a button the state and the texts that it is shown with.
void FinishButton(ToolbarButton& button, const ButtonRecord& record);

}  // namespace terminal
