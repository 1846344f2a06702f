/*
 * Tests the built vlocate.dll through COM, as a client would use it. Each test starts with the
 * class unregistered, registers it through the library's own export and then creates the locator
 * by its class id. The distribution folder must therefore hold the library, and KESTA.exe beside
 * it.
 */
#include "terminal/companions/vlocate/locator.h"

#include <gtest/gtest.h>

#include "base/com/ptr.h"
#include "base/com/registration.h"
#include "base/com/variant.h"
#include "testing/temp_folder.h"

namespace vlocate {
namespace {

class LocatorTest : public testing::Test {
 protected:
  // Removes what an earlier run or test registered; otherwise the first creation below would
  // succeed.
  void SetUp() override { com::DeleteClassesKey("CLSID\\" + com::GuidText(kLocatorClass)); }

  // Registers the library as its users do: through its own export.
  static void Register() {
    const HMODULE library = LoadLibraryA(testing::ToWindowsPath(testing::DistPath("vlocate.dll")).c_str());
    // A fatal failure here leaves only Register, not the test that called it.
    ASSERT_NE(library, nullptr);
    const auto registerServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    ASSERT_NE(registerServer, nullptr);
    EXPECT_EQ(registerServer(), S_OK);
    FreeLibrary(library);
  }

  // A member, so it exists before SetUp and outlasts the interface pointers local to a test.
  com::Apartment apartment_;
};

TEST_F(LocatorTest, IsFoundOnlyOnceRegistered) {
  com::Ptr<ILocator> locator;
  EXPECT_EQ(CoCreateInstance(kLocatorClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ILocator), locator.PutVoid()),
            REGDB_E_CLASSNOTREG);
  Register();
  ASSERT_EQ(CoCreateInstance(kLocatorClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ILocator), locator.PutVoid()),
            S_OK);
  EXPECT_TRUE(com::Query<ILocator2>(locator.Get()));
}

TEST_F(LocatorTest, ListsTheProgramsBesideIt) {
  Register();
  com::Ptr<ILocator> locator;
  ASSERT_EQ(CoCreateInstance(kLocatorClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ILocator), locator.PutVoid()),
            S_OK);
  long count = 0;
  ASSERT_EQ(locator->ProgramCount(&count), S_OK);
  bool terminal = false;
  for (long i = 0; i < count; ++i) {
    long id = 0;
    BSTR name = nullptr, path = nullptr, extension = nullptr;
    ASSERT_EQ(locator->Program(i, &id, &name, &path, &extension), S_OK);
    if (id == kTerminal) {
      terminal = true;
      EXPECT_EQ(com::BstrText(extension), ".ksw");
      EXPECT_TRUE(com::BstrText(path).ends_with("\\KESTA.exe")) << com::BstrText(path);
    }
    SysFreeString(name);
    SysFreeString(path);
    SysFreeString(extension);
  }
  // The test's build puts the terminal beside the locator.
  EXPECT_TRUE(terminal);
  long id = 0;
  BSTR name = nullptr, path = nullptr, extension = nullptr;
  // Indexes start at 0, so the count itself is the first one out of range.
  EXPECT_EQ(locator->Program(count, &id, &name, &path, &extension), E_INVALIDARG);

  char text[16] = "";
  // Goes in as the buffer's size, 16, and comes back as the text's length, 5, without the closing
  // zero.
  long length = sizeof text;
  EXPECT_EQ(locator->ProductText(kDocumentPatterns, kSessionDocuments, text, &length), kTextGiven);
  EXPECT_STREQ(text, "*.ksw");
  EXPECT_EQ(length, 5);
  // Too small for five characters and a zero, so the call must refuse rather than cut the text
  // short.
  length = 3;
  EXPECT_EQ(locator->ProductText(kDocumentPatterns, kSessionDocuments, text, &length), E_OUTOFMEMORY);
}

}  // namespace
}  // namespace vlocate
