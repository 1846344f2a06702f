// What the program says about itself: the splash window, the About dialog and the report for technical support.
#pragma once

#include <memory>
#include <string>

#include "base/win/dialog.h"

namespace terminal {

// It stays for as long as the object lives.
std::unique_ptr<win::Dialog> ShowSplashWindow();

std::string SupportReport();
bool CopySupportReport();
void ShowSupportInfo();

}  // namespace terminal
