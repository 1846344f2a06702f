/*
 * Checks how bitmap windows size themselves and how terminal fonts are chosen, using real windows
 * and device contexts. A generated BMP file goes through bmCreateStartScreen or bmSetBitmapName
 * and a resource through bmSetBitmap, and the resulting window rectangle is compared with the
 * picture's size. The font tests compare fitFont2Rect with the system's own metrics and ask the
 * name and fit queries between initFonts and uninitFonts.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "hostsession/dialog/controls/fonts.h"
#include "hostsession/dialog/tests/session_fixture.h"

namespace q7dlg::testing {
namespace {

using BitmapTest = SessionTest;

// Writes an uncompressed 24-bit BMP of uniform bytes into the temporary folder. The name is fixed,
// so a later call replaces the earlier picture.
std::string WriteBitmap(int width, int height) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string{folder} + "q7dialog-test.bmp";
  // BMP rows are padded to four bytes: width 100 gives (2400 + 31) / 32 * 4 = 300 bytes, so 50
  // rows make a file of 54 + 15000 bytes.
  const uint32_t row = uint32_t((width * 24 + 31) / 32 * 4);
  base::ByteWriter out;
  out.U16(0x4D42).U32(54 + row * height).U32(0).U32(54);
  out.U32(40).I32(width).I32(height).U16(1).U16(24).U32(0).U32(0).I32(0).I32(0).U32(0).U32(0);
  for (uint32_t i = 0; i < row * uint32_t(height); ++i) out.U8(0x80);
  const auto bytes = out.Take();
  std::ofstream{path, std::ios::binary}.write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  return path;
}

// Shifts the window rectangle to the origin, so that right and bottom read as width and height,
// frame included.
RECT Size(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return {0, 0, rect.right - rect.left, rect.bottom - rect.top};
}

TEST_F(BitmapTest, StartScreenTakesTheBitmapsSize) {
  const std::string path = WriteBitmap(100, 50);
  const HWND screen = bmCreateStartScreen(path.c_str(), nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(IsWindowVisible(screen));
  EXPECT_EQ(Size(screen).right, 100);
  EXPECT_EQ(Size(screen).bottom, 50);
  const LONG_PTR style = GetWindowLongPtrA(screen, GWL_STYLE);
  EXPECT_FALSE(style & (WS_POPUP | WS_CHILD | WS_CAPTION)) << "a top-level window without frame or title";
  RECT place;
  GetWindowRect(screen, &place);
  RECT area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_LE(std::abs((place.left + place.right) - (area.left + area.right)), 1) << "centred";
  DestroyWindow(screen);
}

TEST_F(BitmapTest, FramedControlKeepsItsPlaceAndGrowsByTheFrame) {
  const std::string path = WriteBitmap(100, 50);
  const HWND control = CreateWindowExA(0, "Q7bitmap32", "", WS_CHILD, 30, 40, 10, 10, main_, nullptr, nullptr, nullptr);
  vcSetStyle(control, 0);
  bmSetBitmapName(control, path.c_str());
  // Two pixels of frame on each side turn 100 by 50 into 104 by 54. The left edge stays at 30, so
  // the width grows to the right.
  EXPECT_EQ(Size(control).right, 104);
  EXPECT_EQ(Size(control).bottom, 54);
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, 30);
  bmSetBitmapName(control, "no-such-file.bmp");
  EXPECT_EQ(Size(control).right, 104) << "a missing file keeps the size";
  DestroyWindow(control);
}

TEST_F(BitmapTest, LoadedResourceIsShownAtItsSize) {
  const HMODULE module = q7::GetResourceModule(kSession);
  const HRSRC found = FindResourceA(module, "BITMAP_NORMAL_FOLDER", MAKEINTRESOURCEA(2));
  ASSERT_NE(found, nullptr);
  const HGLOBAL resource = LoadResource(module, found);
  // A bitmap resource has no file header and starts with its BITMAPINFOHEADER; biHeight may be
  // negative for top-down rows, hence the abs below.
  const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(resource));
  ASSERT_NE(header, nullptr);
  const HWND control = CreateWindowExA(0, "Q7bitmap32", "", WS_CHILD, 30, 40, 10, 10, main_, nullptr, nullptr, nullptr);
  vcSetStyle(control, 0);
  bmSetBitmap(control, resource);
  EXPECT_EQ(Size(control).right, header->biWidth + 4);
  EXPECT_EQ(Size(control).bottom, std::abs(header->biHeight) + 4);
  DestroyWindow(control);
}

// A raster face asked for a height alone answers with the width that the system gives it at that height.
TEST_F(BitmapTest, RasterFaceWithoutWidthTakesItsWidthAtTheHeight) {
  const HDC dc = GetDC(nullptr);
  const HFONT font =
      CreateFontA(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_RASTER_PRECIS, 0, 0, FIXED_PITCH, "Courier");
  const HGDIOBJ before = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  char face[LF_FACESIZE] = "";
  GetTextFaceA(dc, sizeof face, face);
  SelectObject(dc, before);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  // GetTextFaceA names the face that the system really selected, which can be a substitute. The
  // widths are comparable only for a raster Courier.
  if (std::string{face} != "Courier" || (metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE))) {
    GTEST_SKIP() << "no raster Courier here";
  }
  FontCell cell{}, size{};
  fitFont2Rect(0, "Courier", 0, 20, &cell, &size);
  EXPECT_EQ(size.height, 20);
  EXPECT_EQ(size.width, metrics.tmAveCharWidth);
  EXPECT_EQ(size.ascent, metrics.tmAscent);
}

TEST_F(BitmapTest, FontsRegisterOrFindTheirStandIns) {
  ASSERT_EQ(initFonts(kSession, nullptr), 1);
  EXPECT_TRUE(verifyFontName(kSession, "v_ibmsl"));
  char face[32];
  getFaceName(kSession, face, 1);
  EXPECT_STREQ(face, "v_ibmsl");
  LOGFONTA logFont{};
  // 77 is a mark that shows whether the structure was written: index 4 sets the flag but keeps the
  // height, index 0 fills in a face for the 8 by 16 cell.
  logFont.lfHeight = 77;
  BYTE flag = 0;
  getVantorelLogFont(kSession, 4, 8, 16, &logFont, &flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(logFont.lfHeight, 77) << "face index 4 leaves it alone";
  getVantorelLogFont(kSession, 0, 8, 16, &logFont, &flag);
  EXPECT_LE(logFont.lfHeight, 16);
  EXPECT_NE(logFont.lfFaceName[0], 0);
  EXPECT_FALSE(findFontFit("v_ansi", FALSE, 2, 10));
  EXPECT_TRUE(findFontFit("v_ansi", FALSE, 3, 6));
  EXPECT_EQ(uninitFonts(), 1);
}

}  // namespace
}  // namespace q7dlg::testing
