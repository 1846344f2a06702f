// A terminal-emulator session definition: the terminal emulator's program, and the settings document and script that
// it opens.
#pragma once

#include "xserver/companions/definitions/definition_base.h"

namespace xserver::definitions {

// The terminal emulator that is installed, or the empty text when none is found; looked for until it is.
std::string TerminalProgramPath();
// A Windows program file: the DOS header's signature and the PE signature at the offset that it holds.
bool IsWin32Executable(const std::string& path);

class SerialDefinition final : public DefinitionBase {
 public:
  SerialDefinition();
  explicit SerialDefinition(const std::string& path);
  explicit SerialDefinition(const DefinitionFactory& factory);
  SerialDefinition(const SerialDefinition& other) = default;

  int SetInt(Attribute id, int32_t value, bool mark) override;
  DefinitionType GetType() const override { return DefinitionType::TerminalSession; }
  ValidationResult Validate() override;
  std::string FormatMessageText(Message id) override;
  std::string DefaultString(Attribute id) const override;
  void UpdateAutoDescription() override;
  std::unique_ptr<DefinitionBase> Clone() const override { return std::make_unique<SerialDefinition>(*this); }

 protected:
  std::optional<std::string> ClassKeyName(Attribute id) const override;
  const char* TemporaryName() const override { return "serial"; }
  bool Read(DefinitionPersist& profile) override;
  bool Write(DefinitionPersist& profile) override;
};

}  // namespace xserver::definitions
