#include "base/win/window.h"

#include <gtest/gtest.h>

#include "base/win/dialog.h"
#include "base/win/module.h"
#include "base/win/tests/resources/ids.h"

namespace win {
namespace {

constexpr UINT kAskForNext = WM_APP;

class Counter : public Window {
 public:
  explicit Counter(bool* finished) : finished_(finished) {}

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kAskForNext) return static_cast<LRESULT>(wParam) + 1;
    return Window::OnMessage(message, wParam, lParam);
  }
  void OnFinalMessage() override { *finished_ = true; }

  bool* finished_;
};

TEST(Window, MessagesReachTheObjectUntilTheWindowGoes) {
  bool finished = false;
  Counter counter{&finished};
  ASSERT_TRUE(counter.Create({.className = "BaseWinTestCounter", .title = "Counter", .style = WS_POPUP}));
  const HWND window = counter.Hwnd();
  EXPECT_EQ(SendMessageA(window, kAskForNext, 41, 0), 42);
  EXPECT_EQ(WindowText(window), "Counter");
  EXPECT_EQ(WindowClassName(window), "BaseWinTestCounter");

  counter.Destroy();
  EXPECT_TRUE(finished);
  EXPECT_EQ(counter.Hwnd(), nullptr);
  EXPECT_FALSE(IsWindow(window));
}

TEST(Window, AnObjectThatGoesFirstTakesItsWindowAlong) {
  bool finished = false;
  HWND window = nullptr;
  {
    Counter counter{&finished};
    ASSERT_TRUE(counter.Create({.className = "BaseWinTestCounter", .style = WS_POPUP}));
    window = counter.Hwnd();
  }
  EXPECT_FALSE(IsWindow(window));
  // The object had gone already, so its window's last messages did not reach it.
  EXPECT_FALSE(finished);
}

// Presses OK twice: the first time it refuses, and changes the text that the second time takes.
class Form : public Dialog {
 public:
  Form() : Dialog(ThisModule(), IDD_FORM) {}

  int presses = 0;
  std::string taken;

 private:
  void OnInit() override {
    Item(IDC_NAME).SetText("first");
    PostMessageA(Hwnd(), WM_COMMAND, IDOK, 0);
  }

  bool OnOk() override {
    if (++presses == 1) {
      Item(IDC_NAME).SetText("second");
      PostMessageA(Hwnd(), WM_COMMAND, IDOK, 0);
      return false;
    }
    taken = Item(IDC_NAME).Text();
    return true;
  }
};

TEST(Dialog, OkEndsItOnlyWhenTheValuesAreTaken) {
  Form form;
  EXPECT_EQ(form.RunModal(nullptr), IDOK);
  EXPECT_EQ(form.presses, 2);
  EXPECT_EQ(form.taken, "second");
  EXPECT_EQ(form.Hwnd(), nullptr);
}

TEST(Dialog, AModelessOneGoesWithCancel) {
  Form form;
  ASSERT_TRUE(form.CreateModeless(nullptr));
  const HWND window = form.Hwnd();
  EXPECT_EQ(Control{GetDlgItem(window, IDC_NAME)}.Text(), "first");
  SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(form.Hwnd(), nullptr);
}

TEST(Dialog, WithoutItsTemplateItCannotRun) {
  class Missing : public Dialog {
   public:
    Missing() : Dialog(ThisModule(), 999) {}
  } missing;
  EXPECT_EQ(missing.RunModal(nullptr), -1);
  EXPECT_FALSE(missing.CreateModeless(nullptr));
}

}  // namespace
}  // namespace win
