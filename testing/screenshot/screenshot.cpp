// screenshot FILE: saves a picture of every window of the Wine prefix, once they have stopped changing.
#include <cstdio>
#include <utility>

#include "testing/desktop.h"

int main(int argc, char** argv) {
  constexpr testing::Duration kPause{700};
  constexpr int kMostAttempts = 10;
  if (argc != 2) {
    std::fputs("usage: screenshot FILE.png\n", stderr);
    return 2;
  }
  testing::Image picture;
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    std::this_thread::sleep_for(kPause);
    const testing::Image earlier = std::exchange(picture, testing::Desktop::Screenshot());
    if (earlier == picture) break;
  }
  picture.SavePng(argv[1]);
}
