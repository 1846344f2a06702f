#include "base/com/object.h"

#include <gtest/gtest.h>

#include "base/com/variant.h"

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

TEST(Variant, ConvertsByAutomationsRules) {
  EXPECT_EQ(ToInt(Variant{"12"}), 12);
  EXPECT_EQ(ToInt(Variant{true}), -1);
  EXPECT_FALSE(ToInt(Variant{"twelve"}));
  const std::string withNul{"a\0b", 3};
  EXPECT_EQ(ToText(Variant{withNul}), withNul);
}

}  // namespace
}  // namespace com
