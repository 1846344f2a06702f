// What every benchmark shares: timing work, and the line that scripts/bench prints.
#pragma once

#include <chrono>
#include <cstdio>

namespace bench {

template <class Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Items a second, for work that handles `items` of them each time, repeated for at least `seconds`.
template <class Work>
double Rate(double items, Work&& work, double seconds = 1) {
  double elapsed = 0;
  double done = 0;
  for (; elapsed < seconds; done += items) elapsed += Seconds(work);
  return done / elapsed;
}

// Both figures are rates, so that a higher ratio is better.
inline void PrintRatio(const char* name, double ours, double baseline) {
  std::printf("%s %.6g %.6g %.2f\n", name, ours, baseline, ours / baseline);
  std::fflush(stdout);
}

}  // namespace bench
