#include "xserver/companions/definitions/xdm_definition.h"

#include "xserver/companions/definitions/message_text.h"
#include "xserver/companions/ztctrl/credentials.h"

namespace xserver::definitions {
namespace {

constexpr int32_t kDefaultTimeout = 15;

constexpr AttributeKey kXdmKeys[] = {
    {Attribute::Host, "Host"},
    {Attribute::Method, "Method"},
    {Attribute::Timeout, "Timeout"},
    {Attribute::SelectFirstRespondingHost, "SelectFirstRespondingHost"},
    {Attribute::AlwaysMaintainOneSession, "AlwaysMaintainOneSession"},
    {Attribute::BroadcastAddressMask, "BroadcastAddressMask"},
};

Message MethodText(int32_t method) {
  switch (XdmcpMethod{method}) {
    case XdmcpMethod::Direct:
      return Message::XdmcpDirectQueryText;
    case XdmcpMethod::Indirect:
      return Message::XdmcpIndirectQueryText;
    case XdmcpMethod::Broadcast:
      return Message::XdmcpBroadcastText;
  }
  return Message::XdmcpUnknownMethodText;
}

}  // namespace

XdmDefinition::XdmDefinition() {
  UpdateAutoDescription();
  ClearAllModified();
}

XdmDefinition::XdmDefinition(const std::string& path) { ReloadFromFile(path); }

XdmDefinition::XdmDefinition(const DefinitionFactory& factory) : DefinitionBase(factory) {
  UpdateAutoDescription();
  ClearAllModified();
}

std::optional<std::string> XdmDefinition::ClassKeyName(Attribute id) const { return FindKeyName(kXdmKeys, id); }

int32_t XdmDefinition::DefaultInt(Attribute id) const {
  if (id == Attribute::Method) return static_cast<int32_t>(XdmcpMethod::Broadcast);
  if (id == Attribute::Timeout) return kDefaultTimeout;
  return 0;
}

int XdmDefinition::SetInt(Attribute id, int32_t value, bool mark) {
  if (id == Attribute::Method) {
    // An indirect query offers a chooser and keeps its session; the others do not, until the user says so.
    const int32_t both = value == static_cast<int32_t>(XdmcpMethod::Indirect) ? 1 : 0;
    DefinitionBase::SetInt(Attribute::SelectFirstRespondingHost, both, true);
    DefinitionBase::SetInt(Attribute::AlwaysMaintainOneSession, both, true);
  }
  DefinitionBase::SetInt(id, value, mark);
  if (id == Attribute::AutoDescription || id == Attribute::Method) UpdateAutoDescription();
  return 0;
}

int XdmDefinition::SetString(Attribute id, const std::string& text, bool mark) {
  DefinitionBase::SetString(id, text, mark);
  if (id == Attribute::Host) UpdateAutoDescription();
  return 0;
}

ValidationResult XdmDefinition::Validate() {
  if (GetInt(Attribute::Method) != static_cast<int32_t>(XdmcpMethod::Broadcast) && GetString(Attribute::Host).empty())
    return ValidationFailure(Message::XdmcpNeedsHost);
  return 0;
}

void XdmDefinition::UpdateAutoDescription() {
  if (GetInt(Attribute::AutoDescription) == 0) return;
  const int32_t method = GetInt(Attribute::Method);
  const std::string session =
      DefinitionTexts().Text(Message::XdmcpSessionDescription, FormatMessageText(MethodText(method)));
  const std::string host = GetString(Attribute::Host);
  std::string description = session;
  if (method != static_cast<int32_t>(XdmcpMethod::Broadcast))
    description = host.empty() ? DefinitionTexts().Text(Message::XdmcpNoHostDescription, session)
                               : DefinitionTexts().Text(Message::XdmcpHostDescription, session, host);
  DefinitionBase::SetString(Attribute::Description, description, true);
}

bool XdmDefinition::Read(DefinitionPersist& profile) {
  ReadText(profile, Attribute::Host);
  // Read as stored: the switches that go with a method are not set again.
  for (const Attribute id : {Attribute::Method, Attribute::Timeout, Attribute::SelectFirstRespondingHost,
                             Attribute::AlwaysMaintainOneSession})
    ReadNumber(profile, id);
  ReadText(profile, Attribute::BroadcastAddressMask);
  return true;
}

bool XdmDefinition::Write(DefinitionPersist& profile) {
  bool written = true;
  for (const Attribute id : {Attribute::Method, Attribute::Timeout, Attribute::SelectFirstRespondingHost,
                             Attribute::AlwaysMaintainOneSession})
    written = WriteNumber(profile, id) && written;
  written = WriteText(profile, Attribute::Host) && written;
  written = WriteText(profile, Attribute::BroadcastAddressMask) && written;
  const std::string host = GetString(Attribute::Host);
  if (!host.empty()) written = ztctrl::RegisterCredentialHost(host) && written;
  return written;
}

}  // namespace xserver::definitions
