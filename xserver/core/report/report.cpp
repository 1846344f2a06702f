/*
 * Keeps the message pump depth and the box count raised while the report hook runs, and calls
 * std::abort should the abort hook return.
 */
#include "xserver/core/report/report.h"

#include <cstdlib>

#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/support/nesting.h"

namespace xserver {

void ReportFromServer(ReportKind kind, Message message, Inserts inserts) {
  const Nesting pump{dispatchState.messagePumpDepth};
  const Nesting box{reportBoxCount};
  reportHooks.Report(kind, nullptr, message, inserts);
}

void AbortServer() {
  reportHooks.AbortServer();
  std::abort();
}

}  // namespace xserver
