// The main window's title.
#pragma once

#include <string>

namespace terminal {

inline constexpr char kProgramVersion[] = "6.00";

// The template that is used while the setting Caption is empty.
std::string DefaultTitleTemplate();
std::string ExpandTitleTemplate();
void UpdateWindowTitle();

}  // namespace terminal
