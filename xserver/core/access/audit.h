// The audit trail of security decisions.
#pragma once

#include <string_view>

namespace xserver {

// Reports the time and the program's name for a new audit line. A text that starts with a blank continues a line.
void AuditF(std::string_view text);

}  // namespace xserver
