#include "xserver/frontend/platform/language_dialog.h"

#include <gtest/gtest.h>

namespace xserver {
namespace {

constexpr int kNoSuchTemplate = 64999;

struct PlainWindow {
  explicit PlainWindow(RECT place, HWND owner = nullptr)
      : hwnd(CreateWindowExA(0, "STATIC", "", WS_POPUP, place.left, place.top, place.right - place.left,
                             place.bottom - place.top, owner, nullptr, nullptr, nullptr)) {}
  ~PlainWindow() { DestroyWindow(hwnd); }
  RECT Place() const {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
  }
  HWND hwnd;
};

TEST(LanguageDialog, AMissingTemplateCountsAsOkWithoutADialog) {
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(CreateLanguageDialog(nullptr, &window, nullptr, kNoSuchTemplate, 0, true), IDOK);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(CreateLanguageDialog(nullptr, &window, nullptr, kNoSuchTemplate, 0, false), IDOK);
}

TEST(LanguageDialog, AnOpenModelessOneIsShownAndActivatedAgain) {
  const PlainWindow other{{300, 0, 400, 100}};
  const PlainWindow open{{0, 0, 100, 100}};
  ShowWindow(other.hwnd, SW_SHOW);
  HWND window = open.hwnd;
  EXPECT_EQ(ShowLanguageDialog(nullptr, &window, nullptr, kNoSuchTemplate, 0, true), 1);
  EXPECT_EQ(window, open.hwnd);
  EXPECT_TRUE(IsWindowVisible(open.hwnd));
  EXPECT_EQ(GetActiveWindow(), open.hwnd);
  EXPECT_EQ(GetTopWindow(nullptr), open.hwnd);
  // Once it is gone, a new one is made: here there is no template for it.
  window = nullptr;
  EXPECT_EQ(ShowLanguageDialog(nullptr, &window, nullptr, kNoSuchTemplate, 0, true), IDOK);
  EXPECT_EQ(window, nullptr);
}

TEST(LanguageDialog, AnOwnerOutOfSightIsNone) {
  const PlainWindow owner{{0, 0, 100, 100}};
  EXPECT_EQ(UsableOwner(owner.hwnd), owner.hwnd);
  ShowWindow(owner.hwnd, SW_MINIMIZE);
  EXPECT_EQ(UsableOwner(owner.hwnd), nullptr);
  EXPECT_EQ(UsableOwner(reinterpret_cast<HWND>(0x7fff0)), nullptr);
}

TEST(LanguageDialog, IsCentredOverItsOwnerAndKeptInsideTheArea) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const PlainWindow owner{{0, 0, 200, 100}};
  ShowWindow(owner.hwnd, SW_SHOWNA);
  const PlainWindow small{{500, 500, 600, 550}};
  CenterDialogOnOwner(owner.hwnd, small.hwnd);
  EXPECT_EQ(small.Place().left, 50);
  EXPECT_EQ(small.Place().top, 25);
  // Wider and taller than the owner: a border width and a caption height inside the owner's area.
  const PlainWindow large{{0, 0, 400, 300}};
  CenterDialogOnOwner(owner.hwnd, large.hwnd);
  EXPECT_EQ(large.Place().left, GetSystemMetrics(SM_CXBORDER));
  EXPECT_EQ(large.Place().top, GetSystemMetrics(SM_CYCAPTION));
  // Without an owner, over the screen.
  CenterDialogOnOwner(nullptr, small.hwnd);
  EXPECT_EQ(small.Place().left, (screenWidth - 100) / 2);
  EXPECT_EQ(small.Place().top, (screenHeight - 50) / 2);
}

TEST(LanguageDialog, AWindowIsKeptOnTheScreen) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const PlainWindow beyond{{screenWidth - 50, -20, screenWidth + 50, 80}};
  KeepWindowOnScreen(beyond.hwnd);
  EXPECT_EQ(beyond.Place().left, screenWidth - 100);
  EXPECT_EQ(beyond.Place().top, 0);
  const PlainWindow huge{{30, 40, 30 + screenWidth + 10, 40 + screenHeight + 10}};
  KeepWindowOnScreen(huge.hwnd);
  EXPECT_EQ(huge.Place().left, 0);
  EXPECT_EQ(huge.Place().top, 0);
}

}  // namespace
}  // namespace xserver
