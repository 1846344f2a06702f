// The GL thread of a client: every wgl and OpenGL call for its contexts is made there, while the
// main thread waits for the request that it handed over.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "xserver/core/protocol/constants.h"

namespace xserver::glx {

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

  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<Status()>* job_ = nullptr;
  Status result_ = Success;
  bool done_ = false;
  bool stop_ = false;
  std::function<void()> atEnd_;
  std::thread thread_;
};

}  // namespace xserver::glx
