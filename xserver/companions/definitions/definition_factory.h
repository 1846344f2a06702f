// Tells a definition file's type from its header and makes the matching definition object; and clears away the
// temporary copies of definitions that were handed on to be started.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "xserver/companions/definitions/definition_base.h"
#include "xserver/companions/definitions/profile.h"

namespace xserver::definitions {

inline constexpr int16_t kFactoryDescriptionSize = 257;

class DefinitionFactory : public Profile {
 public:
  DefinitionFactory() : Profile("") {}
  // The header is read at once when the file can be opened.
  explicit DefinitionFactory(const std::string& path);

  // Whether the header was read.
  bool IsOpen() const override { return headerRead_; }
  bool ReadHeader();
  // A definition of the file's type that holds the header and the file name, or nothing for a file that cannot be
  // opened, has no header, or is of another type. The caller reads the rest with LoadFromFile.
  std::unique_ptr<DefinitionBase> Load(const std::string& path);

  const DefinitionHeader& Header() const { return header_; }

 private:
  DefinitionHeader header_;
  bool headerRead_ = false;
};

// A definition read whole, or nothing when its file yields none.
std::unique_ptr<DefinitionBase> ReadDefinitionFile(const std::string& path);

// Deletes the files "<name>ztt" in the folder (every "*.ztt" without a name) that are marked temporary. A name is
// given with its final dot.
void DeleteTemporaryDefinitions(const std::string& folder, const std::optional<std::string>& name = std::nullopt);

}  // namespace xserver::definitions
