// The start-up picture: a borderless window in the middle of the screen for three seconds.
#pragma once

#include <vector>

#include "base/win/handles.h"
#include "base/win/window.h"

namespace ftp {

class CSplashWindow final : public win::Window {
 public:
  // False when the picture cannot be loaded or the window made; the caller then deletes it. Once up,
  // the window deletes itself.
  bool CreateSplash();

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage() override { delete this; }

 private:
  void Realize(HDC dc, bool invalidate);

  std::vector<BYTE> picture_;  // the bitmap file without its file header
  win::Palette palette_;
  int width_ = 0;
  int height_ = 0;
  int colours_ = 0;
  size_t bitsOffset_ = 0;  // of the pixels in the picture
};

}  // namespace ftp
