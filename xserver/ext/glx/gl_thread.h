// The GL thread of a client: every wgl and OpenGL call for its contexts is made there, while the
// main thread waits for the request that it handed over.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "xserver/core/protocol/constants.h"

namespace xserver::glx {

// One side's "go on" to the other. A waiter spins a little before it sleeps: a hand-over is mostly
// answered within a millisecond, and waking a sleeping thread costs more than that here.
class HandOver {
 public:
  void Post();
  void Wait();

 private:
  std::atomic<bool> posted_{false};
  std::atomic<bool> sleeping_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
};

class GlThread {
 public:
  GlThread();
  GlThread(const GlThread&) = delete;
  GlThread& operator=(const GlThread&) = delete;
  // Runs `atEnd` on the thread, then ends it.
  ~GlThread();

  // Runs the job there and waits for it, without a time limit.
  Status Run(const std::function<Status()>& job);
  void SetFinalJob(std::function<void()> atEnd) { atEnd_ = std::move(atEnd); }

 private:
  void Loop();

  HandOver request_;
  HandOver done_;
  const std::function<Status()>* job_ = nullptr;  // read by the thread after `request_`
  Status result_ = Success;                       // read by the caller after `done_`
  bool stop_ = false;
  std::function<void()> atEnd_;
  std::thread thread_;
};

}  // namespace xserver::glx
