#include "xserver/core/access/audit.h"

#include <ctime>

#include "base/text.h"
#include "xserver/core/hooks/frontend_hooks.h"

namespace xserver {

void AuditF(std::string_view text) {
  if (text.starts_with(' ')) return;
  const std::time_t now = std::time(nullptr);
  ReportServerWarning(Message::Audit, base::TrimRight(std::ctime(&now)), frontendState.programName);
}

}  // namespace xserver
