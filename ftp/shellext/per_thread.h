// The shell calls from several threads, each an apartment of its own, and an engine serves only the
// thread that made it. So each thread has its own sessions and views.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>

namespace ftp {

template <class T>
struct ThreadValues {
  static inline std::mutex lock;
  // Never destroyed with the module's statics: when the process ends, COM is gone before we are.
  static inline auto* all = new std::map<DWORD, T>;
};

// The calling thread's T.
template <class T>
T& OfThisThread() {
  const std::lock_guard held{ThreadValues<T>::lock};
  return (*ThreadValues<T>::all)[GetCurrentThreadId()];
}

// Every thread's T destroyed, when the library is unloaded.
template <class T>
void DestroyEveryThreadsValue() {
  const std::lock_guard held{ThreadValues<T>::lock};
  ThreadValues<T>::all->clear();
}

}  // namespace ftp
