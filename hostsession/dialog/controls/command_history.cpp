/*
 * Keeps each session's command lines and command names in one map, creating an entry on first use.
 */
#include "hostsession/dialog/controls/command_history.h"

#include <map>

#include "hostsession/dialog/standard/standard_dialogs.h"

namespace q7dlg {

namespace {

struct History {
  std::vector<std::string> lines;
  CommandNames names;
};

std::map<SessionId, History>& Histories() {
  static std::map<SessionId, History> histories;
  return histories;
}

}  // namespace

std::vector<std::string>& CommandHistory(SessionId session) { return Histories()[session].lines; }

CommandNames& SessionCommandNames(SessionId session) { return Histories()[session].names; }

// References handed out for this session become invalid here; those of other sessions stay valid.
void ForgetCommandHistory(SessionId session) { Histories().erase(session); }

}  // namespace q7dlg
