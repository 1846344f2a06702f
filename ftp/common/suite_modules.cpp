#include "ftp/common/suite_modules.h"

#include <atomic>

#include "base/com/registration.h"
#include "base/nlr/folders.h"
#include "base/vqevent/report.h"
#include "base/win/module.h"

namespace ftp {
namespace {

// In the order of SuiteModule.
constexpr const char* kFileNames[] = {
    "vFtpC.exe", "vFtpLLib.dll", "vFtpExt.dll", "vFtpCom.dll", vqevent::kLibraryName, "VQSOCKS.DLL", "wsock32.dll",
};

}  // namespace

std::optional<std::string> LocateSuiteModule(HMODULE module, SuiteModule wanted) {
  const auto index = static_cast<size_t>(wanted);
  if (index >= std::size(kFileNames)) return std::nullopt;
  return nlr::FindProductFile(module, kFileNames[index]);
}

win::Library LoadSuiteModule(HMODULE module, SuiteModule wanted) {
  const auto path = LocateSuiteModule(module, wanted);
  return win::Library{path ? LoadLibraryExA(path->c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) : nullptr};
}

bool CreateComObject(HMODULE module, UINT textId, UINT captionId, REFCLSID classId, REFIID interfaceId, void** object) {
  const auto create = [&] {
    return SUCCEEDED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId, object));
  };
  if (create() || (RegisterEngineServer(module) && create())) return true;
  const std::string text = win::LoadText(module, textId) + "\r\n" + com::GuidText(interfaceId);
  MessageBoxA(nullptr, text.c_str(), win::LoadText(module, captionId).c_str(), MB_OK);
  return false;
}

bool RegisterEngineServer(HMODULE module) {
  if (!module) return false;
  const win::Library engine = LoadSuiteModule(module, SuiteModule::Engine);
  auto* registerServer = win::FindExport<HRESULT STDAPICALLTYPE()>(engine, "DllRegisterServer");
  if (registerServer) registerServer();
  return registerServer != nullptr;
}

bool BindReportEvent(HMODULE module) {
  static std::atomic<HMODULE> library;
  if (library) return true;
  if (module) library = LoadSuiteModule(module, SuiteModule::EventReports).Release();
  return win::FindExport<decltype(VqReportEvent)>(library, vqevent::kEntryPointName) != nullptr;
}

}  // namespace ftp
