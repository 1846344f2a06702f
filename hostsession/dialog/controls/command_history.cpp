#include "hostsession/dialog/controls/command_history.h"

#include <map>

#include "hostsession/dialog/standard/standard_dialogs.h"

namespace q7dlg {

namespace {

std::map<SessionId, std::vector<std::string>>& Histories() {
  static std::map<SessionId, std::vector<std::string>> histories;
  return histories;
}

}  // namespace

std::vector<std::string>& CommandHistory(SessionId session) { return Histories()[session]; }

void ForgetCommandHistory(SessionId session) { Histories().erase(session); }

}  // namespace q7dlg
