// Shows what a slow operation is doing, and lets the user stop it. A quick one never shows it.
#pragma once

#include <functional>

#include "base/win/dialog.h"

namespace ftp {

class ProgressWindow final : public win::Dialog {
 public:
  explicit ProgressWindow(std::function<void()> stop);

  // These only take note; Refresh does the drawing.
  void Describe(std::string text, uint64_t total = 0);
  void Advance(uint64_t done, std::optional<uint64_t> total);
  // Time that the user spends on a question does not make the operation a slow one.
  void Postpone() { started_ = GetTickCount(); }
  void Refresh(HWND owner);

 private:
  void OnCancel() override { stop_(); }

  std::function<void()> stop_;
  DWORD started_ = GetTickCount();
  DWORD drawn_ = 0;
  std::string text_;
  uint64_t done_ = 0;
  uint64_t total_ = 0;
};

// "12,345"
std::string GroupedNumber(uint64_t number);

}  // namespace ftp
