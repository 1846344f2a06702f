// The sheets for the settings that belong to no site, and the About sheet.
#pragma once

#include "ftp/common/engine.h"

namespace ftp {

bool ShowFtpProperties(IFtpEngine* engine);
bool ShowApplicationProperties(IFtpEngine* engine);
void ShowAbout(IFtpEngine* engine);

}  // namespace ftp
