#include "terminal/companions/kmpk6x/layouts/keyboard_layouts.h"

#include <gtest/gtest.h>

namespace kmp {
namespace {

TEST(KeyboardLayouts, NamesChooseTheFamilyAndUnknownNamesThePcKeyboard) {
  EXPECT_EQ(FindKeyboardLayout("kbvtust").family, KeyboardFamily::Vt);
  EXPECT_EQ(FindKeyboardLayout("KBVTGET").family, KeyboardFamily::Vt);
  EXPECT_EQ(FindKeyboardLayout("kbwyust").family, KeyboardFamily::Wyse);
  EXPECT_EQ(FindKeyboardLayout("kbpcge02").family, KeyboardFamily::Pc);
  EXPECT_EQ(FindKeyboardLayout("").family, KeyboardFamily::Pc);
}

// Every key is hit where it is drawn, and no two keys of a row overlap.
TEST(KeyboardLayouts, EachKeyIsFoundAtItsOwnPlace) {
  for (const std::string_view name : {"kbpcus01", "kbvtust", "kbwyust"}) {
    SCOPED_TRACE(name);
    const KeyboardLayout& layout = FindKeyboardLayout(name);
    constexpr int kUnit = 5;
    int keys = 0;
    ForEachKeyPlace(layout, kUnit, [&](const KeyPlace& place) {
      ++keys;
      EXPECT_LE(place.right, LayoutWidth(layout) * kUnit);
      EXPECT_LE(place.bottom, LayoutHeight(layout) * kUnit);
      EXPECT_EQ(KeyAt(layout, kUnit, (place.left + place.right) / 2, (place.top + place.bottom) / 2), place.key)
          << place.key->label;
    });
    EXPECT_GT(keys, 80);
  }
}

TEST(KeyboardLayouts, APictureTakesTheLargestUnitThatFitsAndIsCentred) {
  const KeyboardLayout& layout = FindKeyboardLayout("kbpcus01");
  const int width = LayoutWidth(layout);
  const int height = LayoutHeight(layout);
  const PictureFit fit = FitPicture(layout, 7 * width + 2 * kPictureMargin + 10, 9 * height + 2 * kPictureMargin);
  EXPECT_EQ(fit.unit, 7);
  EXPECT_EQ(fit.left, (10 + 2 * kPictureMargin) / 2);
  EXPECT_EQ(fit.top, (2 * height + 2 * kPictureMargin) / 2);
  EXPECT_EQ(FitPicture(layout, 1, 1).unit, 1);
}

}  // namespace
}  // namespace kmp
