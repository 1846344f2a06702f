#include "xserver/companions/ztstart/definition.h"

#include "base/text.h"
#include "xserver/companions/definitions/definition_factory.h"

namespace ztstart {

using namespace xserver::definitions;

std::string MethodName(StartMethod method) { return MethodNameByCode(static_cast<int>(method)); }

RemoteClientDefinition StartableCopy(ClientDefinition& definition) {
  RemoteClientDefinition copy{definition.GetFileName()};
  copy.description = definition.GetString(Attribute::Description);
  copy.host = std::string(base::Trim(definition.GetString(Attribute::Host)));
  copy.method = StartMethod{definition.GetInt(Attribute::Method)};
  copy.responseTimeoutSeconds = definition.GetInt(Attribute::ResponseTimeout);
  copy.receiveTimeoutSeconds = definition.GetInt(Attribute::ReceiveTimeout);
  copy.neverCloseConnection = definition.GetInt(Attribute::NeverCloseConnection) != 0;
  copy.temporary = definition.GetInt(Attribute::Temporary) != 0;
  definition.GetString(Attribute::Command);  // marks the command line when the script leaves it unmarked
  copy.script = definition.Script();
  return copy;
}

std::optional<RemoteClientDefinition> ReadRemoteClientDefinition(const std::string& path) {
  DefinitionFactory factory;
  const std::unique_ptr<DefinitionBase> definition = factory.Load(path);
  if (!definition || definition->GetType() != DefinitionType::RemoteClient || !definition->LoadFromFile())
    return std::nullopt;
  return StartableCopy(static_cast<ClientDefinition&>(*definition));
}

}  // namespace ztstart
