// The name of the program that a command line starts on a host, for the descriptions of definitions: the last part
// of a compound shell command, the program of a VMS "run" or "@startapp", without its folder or device.
#pragma once

#include <string>

namespace xserver::definitions {

std::string ExtractProgramName(const std::string& command);

}  // namespace xserver::definitions
