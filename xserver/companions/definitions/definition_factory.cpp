#include "xserver/companions/definitions/definition_factory.h"

#include <windows.h>

#include "base/path.h"
#include "base/win/files.h"
#include "xserver/companions/definitions/client_definition.h"
#include "xserver/companions/definitions/serial_definition.h"
#include "xserver/companions/definitions/xdm_definition.h"

namespace xserver::definitions {
namespace {

constexpr char kTemporaryPattern[] = "*.";
constexpr char kTemporaryExtension[] = "ztt";

}  // namespace

DefinitionFactory::DefinitionFactory(const std::string& path) : Profile(path) {
  if (Profile::IsOpen()) headerRead_ = ReadHeader();
}

bool DefinitionFactory::ReadHeader() {
  return ReadDefinitionHeader(*this, header_, static_cast<int32_t>(DefinitionType::RemoteClient),
                              kFactoryDescriptionSize, false);
}

std::unique_ptr<DefinitionBase> DefinitionFactory::Load(const std::string& path) {
  if (!Open(path)) return nullptr;
  headerRead_ = ReadHeader();
  if (!headerRead_) return nullptr;
  switch (DefinitionType{header_.type}) {
    case DefinitionType::RemoteClient:
      return std::make_unique<ClientDefinition>(*this);
    case DefinitionType::XdmcpSession:
      return std::make_unique<XdmDefinition>(*this);
    case DefinitionType::TerminalSession:
      return std::make_unique<SerialDefinition>(*this);
  }
  return nullptr;
}

std::unique_ptr<DefinitionBase> ReadDefinitionFile(const std::string& path) {
  DefinitionFactory factory;
  std::unique_ptr<DefinitionBase> definition = factory.Load(path);
  if (definition) definition->LoadFromFile();
  return definition;
}

void DeleteTemporaryDefinitions(const std::string& folder, const std::optional<std::string>& name) {
  const std::string pattern = base::JoinPath(folder, name.value_or(kTemporaryPattern) + kTemporaryExtension);
  for (const WIN32_FIND_DATAA& found : win::FindFiles(pattern)) {
    const std::string path = base::JoinPath(folder, found.cFileName);
    const std::unique_ptr<DefinitionBase> definition = ReadDefinitionFile(path);
    if (definition && definition->GetInt(Attribute::Temporary) != 0) DeleteFileA(path.c_str());
  }
}

}  // namespace xserver::definitions
