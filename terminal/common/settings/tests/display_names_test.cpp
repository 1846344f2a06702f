// The language library names on screen every value of a setting that it shows by display names: a value without its
// text would end the lists that the setup dialogs fill from the names.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "terminal/common/settings/rows/setting_table_rows.h"

namespace terminal {
namespace {

TEST(DisplayNames, EveryNamedValueHasItsText) {
  const HMODULE library = LoadLibraryExA("KESTAENU.NLR", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(library, nullptr);
  int shown = 0;
  for (const SettingRow& row : SettingRows()) {
    const SettingShape& shape = row.shape;
    // A number whose names are a sparse family of messages names only the values that occur.
    if (shape.displayNames == 0 || shape.valueNames.empty()) continue;
    ++shown;
    for (int value = shape.minimum; value <= shape.maximum; ++value) {
      char text[256] = {};
      const UINT id = shape.displayNames + static_cast<UINT>(value);
      EXPECT_GT(LoadStringA(library, id, text, sizeof text), 0)
          << row.internalName << " " << value << " (text " << id << ")";
    }
  }
  EXPECT_GT(shown, 30);
  FreeLibrary(library);
}

}  // namespace
}  // namespace terminal
