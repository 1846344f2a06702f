// The window that shows how a file transfer is going.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/win/dialog.h"

namespace terminal::usek {

enum class ProgressStyle { Transfer = 1, Server = 2 };

struct Progress {
  std::string fileName;
  std::string status;
  std::int64_t done = 0;
  std::int64_t total = 0;  // 0: not known
  int errors = 0;
};

class ProgressWindow : public win::Dialog {
 public:
  static constexpr POINT kCentered = {-1, -1};

  // `cancel` runs when the user asks to stop; the window stays until it is destroyed.
  ProgressWindow(HWND owner, ProgressStyle style, POINT position, std::function<void()> cancel);

  // Where to open it the next time.
  POINT Position() const;
  void SetTitle(const std::string& title);
  // May be called for every packet: the counts are redrawn only a few times a second.
  void Show(const Progress& progress);
  // Says that the transfer is being cancelled.
  void ShowCancelling();

  // The open window, for message loops to pass to IsDialogMessage; none when there is none.
  static HWND Active();

  ~ProgressWindow() override;

 private:
  void OnCancel() override;
  void ShowCounts(const Progress& progress, DWORD now);

  std::function<void()> cancel_;
  Progress shown_;
  DWORD started_ = GetTickCount();
  DWORD drawn_ = 0;
};

}  // namespace terminal::usek
