// The shell calls from several threads, each an apartment of its own, and an engine serves only the
// thread that made it. So each thread has its own sessions and views.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>

namespace ftp {

// The calling thread's T. It is never destroyed: when the process ends, COM is gone before we are.
template <class T>
T& OfThisThread() {
  static std::mutex lock;
  static auto* all = new std::map<DWORD, T>;
  const std::lock_guard held{lock};
  return (*all)[GetCurrentThreadId()];
}

}  // namespace ftp
