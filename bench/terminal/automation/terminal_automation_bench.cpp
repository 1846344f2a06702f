// term.automation: property reads from another process, through the terminal's dispatcher, against the same read
// from a bare local server.
#include <windows.h>

#include "base/com/ptr.h"
#include "base/com/registration.h"
#include "base/path.h"
#include "base/win/module.h"
#include "bench/ratio.h"
#include "bench/terminal/automation/bare_automation.h"
#include "terminal/testing/terminal_test.h"

namespace {

double ReadRate(IDispatch* object, DISPID id) {
  return bench::Rate(100, [&] {
    for (int i = 0; i < 100; ++i) {
      DISPPARAMS none{};
      VARIANT result;
      VariantInit(&result);
      object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
      VariantClear(&result);
    }
  });
}

com::Ptr<IDispatch> Create(const CLSID& clsid) {
  com::Ptr<IDispatch> object;
  CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, object.PutVoid());
  return object;
}

}  // namespace

int main() {
  const com::Apartment apartment;
  const testing::Desktop desktop;
  // An ordinary start registers the terminal's class.
  terminal::TerminalProgram(desktop, "/NOCONNECT").Process().Kill();
  const std::string bare = base::JoinPath(base::FolderOf(win::ModulePath()), "bare_automation.exe");
  com::CreateClassesKey("CLSID\\" + com::GuidText(kBareAutomationClass) + "\\LocalServer32").WriteText("", bare);

  CLSID terminalClass{};
  CLSIDFromProgID(L"Kesta.Application", &terminalClass);
  const auto ours = Create(terminalClass);
  const auto baseline = Create(kBareAutomationClass);
  if (!ours || !baseline) return 1;
  LPOLESTR name = const_cast<LPOLESTR>(L"VersionString");
  DISPID id = DISPID_UNKNOWN;
  ours->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
  bench::PrintRatio("term.automation", ReadRate(ours.Get(), id), ReadRate(baseline.Get(), kBareVersionId));
  com::DeleteClassesKey("CLSID\\" + com::GuidText(kBareAutomationClass));
}
