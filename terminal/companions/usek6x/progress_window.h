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

// What another module sends to the window to show a transfer's progress: kShowProgress, with the address of a
// ProgressMessage in lParam. Its texts are copied.
inline constexpr UINT kShowProgress = WM_APP + 0x61;
struct ProgressMessage {
  const char* fileName;
  const char* status;
  std::int64_t done;
  std::int64_t total;
  int errors;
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
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ShowCounts(const Progress& progress, DWORD now);

  std::function<void()> cancel_;
  Progress shown_;
  DWORD started_ = GetTickCount();
  DWORD drawn_ = 0;
};

}  // namespace terminal::usek
