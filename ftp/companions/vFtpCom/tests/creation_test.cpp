/*
 * Checks that CreateComObject makes the engine even when its class key has been deleted from the
 * registry, and that a class that cannot be made brings up a message naming the interface.
 */
#include "base/com/registration.h"
#include "base/win/module.h"
#include "ftp/common/suite_modules.h"
#include "ftp/companions/vFtpCom/tests/engine_fixture.h"

namespace ftp {
namespace {

TEST(EngineCreation, RegistersSilentlyOrNamesTheInterface) {
  const com::Apartment apartment;
  const testing::Desktop desktop;
  com::DeleteClassesKey("CLSID\\" + com::GuidText(kEngineClassId));
  com::Ptr<IUnknown> object;
  const auto create = [&](REFCLSID classId) {
    return CreateComObject(win::ThisModule(), 0, 0, classId, __uuidof(IFtpEngine), object.PutVoid());
  };
  EXPECT_TRUE(create(kEngineClassId));

  std::string shown;
  // The message box blocks the call, so WithUser answers it from another thread.
  EXPECT_FALSE(WithUser([&] { return create(CLSID_NULL); }, [&] { shown = testing::Desktop::AnswerMessageBox(); }));
  EXPECT_NE(shown.find("\n{DF3C96A1-8437-11D0-A2C4-00A024893A8D}"), shown.npos) << shown;
  // S_OK means that no object of the DLL is alive any more.
  EXPECT_EQ(win::FindExport<decltype(DllCanUnloadNow)>(GetModuleHandleA("vFtpCom.dll"), "DllCanUnloadNow")(), S_OK);
  EXPECT_FALSE(LocateSuiteModule(win::ThisModule(), SuiteModule{7}));
}

}  // namespace
}  // namespace ftp
