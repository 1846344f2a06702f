// Module checks and the version listing of the About dialog.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace q7dlg {

struct ModuleLine {
  std::string line;          // name, version, state, size and path, separated by tabs
  std::string specialBuild;  // empty when the module has none
};

// Program modules (flag 0), then those that the session's module callback reports, or system modules (flag 1); true
// when any of them carries a special-build text. Session 0 lists the built-in names alone.
bool ListModuleVersions(int flag, std::vector<ModuleLine>& lines, UINT_PTR session = 0);
bool DescribeModule(const std::string& name, std::string& line, std::string& specialBuild);

}  // namespace q7dlg
