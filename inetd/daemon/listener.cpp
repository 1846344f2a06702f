#include "inetd/daemon/listener.h"

#include "inetd/daemon/events.h"

namespace inetd {
namespace {

constexpr long kIdleSeconds = 5;

win::Socket OpenAlarm() {
  win::Socket alarm{socket(AF_INET, SOCK_DGRAM, 0)};
  sockaddr_in self{AF_INET};
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto* address = reinterpret_cast<sockaddr*>(&self);
  int size = sizeof self;
  if (bind(alarm.Get(), address, size) != 0 || getsockname(alarm.Get(), address, &size) != 0 ||
      connect(alarm.Get(), address, size) != 0)
    return {};
  return alarm;
}

}  // namespace

Listener::Listener(std::deque<Server>& servers) : servers_(servers), alarm_(OpenAlarm()) {}

bool Listener::Start(HWND serverThreadWindow) {
  if (thread_.Handle()) return true;
  serverThreadWindow_ = serverThreadWindow;
  return thread_.Start([this] { Run(); });
}

void Listener::Stop() {
  {
    const Pause pause{*this};
    ending_ = true;
  }
  thread_.Join();
}

void Listener::Wake() const { send(alarm_.Get(), "", 1, 0); }

Listener::Pause::Pause(Listener& listener) : listener_(listener) {
  ++listener.pauses_;
  listener.Wake();
  lock_ = std::unique_lock{listener.turn_};
}

Listener::Pause::~Pause() {
  --listener_.pauses_;
  listener_.resumed_.notify_one();
}

void Listener::Run() {
  std::unique_lock lock{turn_};
  do {
    resumed_.wait(lock, [&] { return pauses_ == 0; });
  } while (!ending_ && ServeOnce());
}

bool Listener::ServeOnce() {
  fd_set ready{};
  for (const Server& server : servers_)
    if (server.TakesConnections()) FD_SET(server.Entry().socket, &ready);
  const bool watching = ready.fd_count > 0;
  FD_SET(alarm_.Get(), &ready);

  timeval idleTime{.tv_sec = kIdleSeconds};
  const int count = select(0, &ready, nullptr, nullptr, &idleTime);
  if (count == SOCKET_ERROR) {
    ReportWinsockError(Event::SelectFailed);
    return false;
  }
  if (count == 0 && watching) ReportInformation(Event::Idle);

  if (char signal; FD_ISSET(alarm_.Get(), &ready)) recv(alarm_.Get(), &signal, 1, 0);
  for (Server& server : servers_) {
    if (count == 0) server.ForgetEndedThreads();
    if (server.TakesConnections() && FD_ISSET(server.Entry().socket, &ready))
      server.HandOverConnection(serverThreadWindow_);
  }
  return true;
}

}  // namespace inetd
