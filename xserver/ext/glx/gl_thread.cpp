#include "xserver/ext/glx/gl_thread.h"

#include <utility>

namespace xserver::glx {

GlThread::GlThread() : thread_([this] { Loop(); }) {}

GlThread::~GlThread() {
  {
    const std::lock_guard lock{mutex_};
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

Status GlThread::Run(const std::function<Status()>& job) {
  std::unique_lock lock{mutex_};
  job_ = &job;
  done_ = false;
  changed_.notify_all();
  changed_.wait(lock, [this] { return done_; });
  return result_;
}

void GlThread::Loop() {
  std::unique_lock lock{mutex_};
  for (;;) {
    changed_.wait(lock, [this] { return job_ || stop_; });
    if (job_) {
      const std::function<Status()>* job = std::exchange(job_, nullptr);
      lock.unlock();
      const Status result = (*job)();
      lock.lock();
      result_ = result;
      done_ = true;
      changed_.notify_all();
      continue;
    }
    break;
  }
  lock.unlock();
  if (atEnd_) atEnd_();
}

}  // namespace xserver::glx
