// What the panes of the About page list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ftp/common/engine.h"

namespace ftp {

using FactTable = std::vector<std::vector<std::string>>;

// "NT" or "95".
std::optional<std::string> PlatformName();
// Rows of a label and a value.
FactTable SystemFacts();
FactTable NetworkFacts(IFtpEngine* engine);
// Rows of name, version, size and path, for each of the suite's modules that is found.
FactTable ModuleFacts();

}  // namespace ftp
