#include "ftp/dialogs/library_application.h"

#include <mutex>

#include "base/nlr/language.h"
#include "base/win/module.h"
#include "ftp/common/suite_modules.h"

namespace ftp {
namespace {

// Made when the library is loaded, destroyed when it is unloaded.
CDialogsApplication theLibrary;
std::once_flag started;

}  // namespace

CDialogsApplication& TheLibrary() { return theLibrary; }

// The library serves no COM class, so there is no class factory to register. The resources of every
// dialog come from the language library when one was loaded, else from this one.
bool CDialogsApplication::InitInstance() {
  std::call_once(started, [this] {
    nlr::InitLanguageResources(win::ThisModule(), "vftpl_");
    BindReportEventForModule(win::ThisModule());
    started_ = true;
  });
  return true;
}

int CDialogsApplication::ExitInstance() {
  if (started_) nlr::FreeLanguageResources();
  return 0;
}

}  // namespace ftp
