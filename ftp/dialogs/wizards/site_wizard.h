// The wizard that defines a new site: its address, its login and its name.
#pragma once

#include <optional>
#include <string>

#include "ftp/common/engine.h"

namespace ftp {

struct AddedSite {
  std::string name;
  bool connectNow;
};

// The site is stored when this returns one.
std::optional<AddedSite> RunSiteWizard(IFtpEngine* engine);

}  // namespace ftp
