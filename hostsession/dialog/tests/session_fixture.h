// A framework session with its main window and dialog client, as the shell makes one, for the tests of the library.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg::testing {

class SessionTest : public ::testing::Test {
 public:
  static constexpr q7::Instance kSession = 0x7201;

  // Runs the action once the modal loop that the call opens is waiting, on the dialog with that caption.
  static void WhenDialogShows(const char* caption, std::function<void(HWND)> action, UINT poll = 50) {
    Pending() = {caption, std::move(action)};
    SetTimer(nullptr, 0, poll, Poll);
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(q7::StoreProfilePassword("dialogs", "Secret"));
    ASSERT_NE(q7::OpenSessionRecord("dialogs", kSession), nullptr);
    main_ =
        CreateWindowExA(0, "STATIC", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    session_ = q7::CreateSession(kSession, main_);
    ASSERT_NE(session_, nullptr);
    client_ = newVDIALOGCLIENT(kSession, main_);
    ASSERT_NE(client_, nullptr);
    application_ = q7::GetSettings(kSession);
  }
  void TearDown() override {
    deleteVDIALOGCLIENT(client_);
    q7::DeleteSession(session_);
    q7::CloseSessionRecord(kSession);
    DestroyWindow(main_);
  }

  HWND main_ = nullptr;
  q7::Session* session_ = nullptr;
  VDIALOGCLIENT* client_ = nullptr;
  q7::Application* application_ = nullptr;

 private:
  struct Waiting {
    std::string caption;
    std::function<void(HWND)> action;
  };
  static Waiting& Pending() {
    static Waiting waiting;
    return waiting;
  }
  static BOOL CALLBACK FindShown(HWND window, LPARAM found) {
    char title[256] = "";
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    GetWindowTextA(window, title, sizeof title);
    if (std::string{name} == "#32770" && IsWindowVisible(window) && Pending().caption == title) {
      *reinterpret_cast<HWND*>(found) = window;
      return FALSE;
    }
    return TRUE;
  }
  static void CALLBACK Poll(HWND, UINT, UINT_PTR timer, DWORD) {
    Waiting& waiting = Pending();
    if (!waiting.action) {
      KillTimer(nullptr, timer);
      return;
    }
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindShown, LPARAM(&dialog));
    if (!dialog) return;
    KillTimer(nullptr, timer);
    auto action = std::move(waiting.action);
    waiting.action = nullptr;
    action(dialog);
  }
};

}  // namespace q7dlg::testing
