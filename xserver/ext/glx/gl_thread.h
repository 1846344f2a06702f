// The GL thread of a client: every wgl and OpenGL call for its contexts is made there, while the
// main thread waits for the request that it handed over.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "base/win/handles.h"
#include "xserver/core/protocol/constants.h"

namespace xserver::glx {

// One side's "go on" to the other. A waiter spins a little before it sleeps: a hand-over is mostly
// answered within a millisecond, and waking a sleeping thread costs more than that here.
// The main thread's wait takes the messages that other threads send to its windows meanwhile: GL
// sends some to the windows that it draws in, and would wait for ever for a main thread that waits.
class HandOver {
 public:
  explicit HandOver(bool takeSentMessages);
  bool Ready() const { return wake_.Get() != nullptr; }
  void Post();
  void Wait();

 private:
  const bool takeSentMessages_;
  std::atomic<bool> posted_{false};
  std::atomic<bool> sleeping_{false};
  win::Handle wake_;
};

class GlThread {
 public:
  // Null when the thread or its events cannot be made; what was made is gone again by then.
  static std::unique_ptr<GlThread> Start();
  GlThread(const GlThread&) = delete;
  GlThread& operator=(const GlThread&) = delete;
  // Runs `atEnd` on the thread, then ends it.
  ~GlThread();

  // Runs the job there and waits for it, without a time limit.
  Status Run(const std::function<Status()>& job);
  void SetFinalJob(std::function<void()> atEnd) { atEnd_ = std::move(atEnd); }

 private:
  GlThread() = default;
  void Loop();

  HandOver request_{false};
  HandOver done_{true};
  const std::function<Status()>* job_ = nullptr;  // read by the thread after `request_`
  Status result_ = Success;                       // read by the caller after `done_`
  bool stop_ = false;
  std::function<void()> atEnd_;
  std::thread thread_;
};

}  // namespace xserver::glx
