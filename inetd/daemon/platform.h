// What the daemon needs to know of the system, and its threads.
#pragma once

#include <functional>

#include "base/win/handles.h"

namespace inetd {

enum class Platform { Unsupported, Windows95, EarlyNt, Nt };

// Nt is version 4 or later.
Platform CurrentPlatform();

// A thread that is waited for when its owner goes.
class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread() { Join(); }

  // Reports a failure.
  bool Start(std::function<void()> body);
  void Join();
  HANDLE Handle() const { return handle_; }

 private:
  static unsigned __stdcall Run(void* self);

  std::function<void()> body_;
  win::Handle handle_;
};

// Dispatches this thread's messages until WM_QUIT or until the event is set.
void RunMessageLoop(HANDLE ending);

}  // namespace inetd
