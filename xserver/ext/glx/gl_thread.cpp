/*
 * Runs jobs one at a time on a thread of their own while the caller waits. Run posts `request_`
 * and sleeps on `done_`; Loop does the reverse, so the plain fields between them need no lock. A
 * job must not call Run on its own thread object, since only Loop could answer it.
 */
#include "xserver/ext/glx/gl_thread.h"

#include <chrono>
#include <new>
#include <system_error>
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

HandOver::HandOver(bool takeSentMessages)
    : takeSentMessages_(takeSentMessages), wake_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

void HandOver::Post() {
  posted_.store(true);
  if (sleeping_.load()) SetEvent(wake_.Get());
}

// The flags are sequentially consistent: either the poster sees the sleeper, or the sleeper sees
// the post before it sleeps. A wake left over from an earlier round only makes the loop look again.
void HandOver::Wait() {
  const auto until = std::chrono::steady_clock::now() + kSpinTime;
  for (int spin = 1; !posted_.load(); ++spin) {
    Pause();
    if (spin % kSpinsBetweenClockReads != 0 || std::chrono::steady_clock::now() < until) continue;
    sleeping_.store(true);
    const HANDLE wake = wake_.Get();
    while (!posted_.load()) {
      const DWORD woken = MsgWaitForMultipleObjects(1, &wake, FALSE, INFINITE, takeSentMessages_ ? QS_SENDMESSAGE : 0);
      MSG message;
      // Peeking is what delivers the sent messages to their window procedures; posted ones stay in
      // the queue.
      if (woken == WAIT_OBJECT_0 + 1) PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    sleeping_.store(false);
    break;
  }
  // Two posts before this would count as one, so each Post needs its own Wait.
  posted_.store(false);
}

std::unique_ptr<GlThread> GlThread::Start() {
  std::unique_ptr<GlThread> made(new (std::nothrow) GlThread);
  if (!made || !made->request_.Ready() || !made->done_.Ready()) return nullptr;
  try {
    made->thread_ = std::thread([thread = made.get()] { thread->Loop(); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return made;
}

GlThread::~GlThread() {
  if (!thread_.joinable()) return;
  stop_ = true;
  request_.Post();
  thread_.join();
}

Status GlThread::Run(const std::function<Status()>& job) {
  // A pointer is enough, as the caller's function outlives the wait below.
  job_ = &job;
  request_.Post();
  done_.Wait();
  return result_;
}

void GlThread::Loop() {
  for (;;) {
    request_.Wait();
    // Checked before `job_`, which at the end is null or points to a job long gone.
    if (stop_) break;
    result_ = (*job_)();
    done_.Post();
  }
  // Still on this thread, where a context current here can be released.
  if (atEnd_) atEnd_();
}

}  // namespace xserver::glx
