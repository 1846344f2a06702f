// Text for the terminal's benchmarks.
#pragma once

#include <random>
#include <string>

namespace bench {

// Whole lines of 20 to 79 characters that end in CR LF, at least `size` bytes in all.
inline std::string SampleText(size_t size) {
  std::minstd_rand random;
  std::string text;
  while (text.size() < size) {
    for (size_t left = 20 + random() % 60; left > 0; --left) {
      text += random() % 6 == 0 ? ' ' : static_cast<char>('a' + random() % 26);
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace bench
