#include "base/vqevent/report.h"

#include <windows.h>

#include <shlobj.h>

#include "base/path.h"
#include "base/win/files.h"

namespace vqevent {

std::string LogFilePath() {
  char folder[MAX_PATH];
  const bool known = SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) == S_OK;
  return base::JoinPath(known ? folder : win::TempFolder(), "Vantorel\\VQEVENT.LOG");
}

}  // namespace vqevent
