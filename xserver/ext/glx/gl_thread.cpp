#include "xserver/ext/glx/gl_thread.h"

#include <chrono>
#include <utility>

namespace xserver::glx {
namespace {

constexpr auto kSpinTime = std::chrono::milliseconds(2);
constexpr int kSpinsBetweenClockReads = 256;

void Pause() {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

void HandOver::Post() {
  posted_.store(true);
  if (sleeping_.load()) {
    const std::lock_guard lock{mutex_};
    changed_.notify_one();
  }
}

// The flags are sequentially consistent: either the poster sees the sleeper, or the sleeper sees
// the post before it sleeps.
void HandOver::Wait() {
  const auto until = std::chrono::steady_clock::now() + kSpinTime;
  for (int spin = 1; !posted_.load(); ++spin) {
    Pause();
    if (spin % kSpinsBetweenClockReads != 0 || std::chrono::steady_clock::now() < until) continue;
    sleeping_.store(true);
    std::unique_lock lock{mutex_};
    changed_.wait(lock, [this] { return posted_.load(); });
    sleeping_.store(false);
    break;
  }
  posted_.store(false);
}

GlThread::GlThread() : thread_([this] { Loop(); }) {}

GlThread::~GlThread() {
  stop_ = true;
  request_.Post();
  thread_.join();
}

Status GlThread::Run(const std::function<Status()>& job) {
  job_ = &job;
  request_.Post();
  done_.Wait();
  return result_;
}

void GlThread::Loop() {
  for (;;) {
    request_.Wait();
    if (stop_) break;
    result_ = (*job_)();
    done_.Post();
  }
  if (atEnd_) atEnd_();
}

}  // namespace xserver::glx
