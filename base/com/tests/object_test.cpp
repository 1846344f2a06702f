#include "base/com/object.h"

#include <gtest/gtest.h>

#include "base/com/registration.h"
#include "base/com/variant.h"
#include "base/win/module.h"

namespace com {
namespace {

class Sample : public Object<IPersist, IOleWindow> {
  STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetWindow(HWND*) override { return E_NOTIMPL; }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
};

TEST(Object, HasOneIdentityAndGoesWithItsLastReference) {
  {
    Ptr<IOleWindow> window;
    ASSERT_EQ(MakeClassFactory<Sample>()->CreateInstance(nullptr, IID_IOleWindow, window.PutVoid()), S_OK);
    const auto persist = Query<IPersist>(window.Get());
    EXPECT_EQ(Query<IUnknown>(persist.Get()).Get(), Query<IUnknown>(window.Get()).Get());
    EXPECT_FALSE(Query<IDispatch>(window.Get()));
    EXPECT_EQ(moduleReferences, 1);
  }
  EXPECT_EQ(moduleReferences, 0);
}

TEST(ClassFactory, RefusesAnOuterObjectAndCountsLocks) {
  const auto factory = MakeClassFactory<Sample>();
  const long unlocked = moduleReferences;
  Ptr<IUnknown> made;
  EXPECT_EQ(factory->CreateInstance(factory->Unknown(), IID_IUnknown, made.PutVoid()), CLASS_E_NOAGGREGATION);
  EXPECT_FALSE(made);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, made.PutVoid()), E_NOINTERFACE);
  EXPECT_EQ(moduleReferences, unlocked);

  factory->LockServer(TRUE);
  EXPECT_EQ(moduleReferences, unlocked + 1);
  factory->LockServer(FALSE);
  EXPECT_EQ(moduleReferences, unlocked);
}

TEST(Bstr, KeepsEveryCharacterAndANullIsEmpty) {
  const std::string withNul{"a\0b", 3};
  const Bstr text = MakeBstr(withNul);
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(BstrText(text), withNul);
  EXPECT_EQ(BstrText(nullptr), "");
}

TEST(Registration, TheSystemFindsARegisteredClassByItsName) {
  constexpr CLSID kClass{0x5f0c9a41, 0x2b7e, 0x4c1d, {0x9a, 0x63, 0x10, 0x2e, 0x8b, 0x4f, 0x71, 0xd5}};
  const ClassRegistration registration{kClass, "Test class", ServerKind::InProcess, "Vantorel.TestClass"};
  ASSERT_TRUE(RegisterServerClass(registration));
  CLSID found{};
  EXPECT_EQ(CLSIDFromProgID(L"Vantorel.TestClass", &found), S_OK);
  EXPECT_TRUE(IsEqualCLSID(found, kClass));
  const auto server = win::RegistryKey::Open(HKEY_CLASSES_ROOT, "CLSID\\" + GuidText(kClass) + "\\InprocServer32");
  EXPECT_EQ(server.ReadText(""), win::ModulePath());

  EXPECT_TRUE(UnregisterServerClass(registration));
  EXPECT_NE(CLSIDFromProgID(L"Vantorel.TestClass", &found), S_OK);
  EXPECT_FALSE(win::RegistryKey::Open(HKEY_CLASSES_ROOT, "CLSID\\" + GuidText(kClass)));
}

TEST(Variant, ConvertsByAutomationsRules) {
  EXPECT_EQ(ToInt(Variant{"12"}), 12);
  EXPECT_EQ(ToInt(Variant{true}), -1);
  EXPECT_FALSE(ToInt(Variant{"twelve"}));
  const std::string withNul{"a\0b", 3};
  EXPECT_EQ(ToText(Variant{withNul}), withNul);
}

}  // namespace
}  // namespace com
