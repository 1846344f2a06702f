// The reply to a BASIC script that the host has sent: a fixed prefix, the result in six characters and the host's tag.
#pragma once

#include <string>

namespace terminal {

std::string FormatHostScriptReply(int result, int tag, bool appendReturn);

}  // namespace terminal
