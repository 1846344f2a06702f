// An XDMCP session definition: the query method, the display manager host or the broadcast addresses, and how the
// server keeps the session.
#pragma once

#include "xserver/companions/definitions/definition_base.h"

namespace xserver::definitions {

enum class XdmcpMethod : int32_t { Direct = 1, Indirect = 2, Broadcast = 3 };

class XdmDefinition final : public DefinitionBase {
 public:
  XdmDefinition();
  explicit XdmDefinition(const std::string& path);
  explicit XdmDefinition(const DefinitionFactory& factory);
  XdmDefinition(const XdmDefinition& other) = default;

  int SetInt(Attribute id, int32_t value, bool mark) override;
  int SetString(Attribute id, const std::string& text, bool mark) override;
  DefinitionType GetType() const override { return DefinitionType::XdmcpSession; }
  ValidationResult Validate() override;
  int32_t DefaultInt(Attribute id) const override;
  void UpdateAutoDescription() override;
  std::unique_ptr<DefinitionBase> Clone() const override { return std::make_unique<XdmDefinition>(*this); }

 protected:
  std::optional<std::string> ClassKeyName(Attribute id) const override;
  const char* TemporaryName() const override { return "xdm"; }
  bool Read(DefinitionPersist& profile) override;
  bool Write(DefinitionPersist& profile) override;
};

}  // namespace xserver::definitions
