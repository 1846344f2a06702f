#include "inetd/daemon/server_table.h"

#include <cstring>

#include "inetd/daemon/events.h"

namespace inetd {
namespace {

// The libraries' callback carries no context.
const PublishedStatus* callbackStatus;

// A timer that is signalled when the servers have had long enough to wind down.
win::Handle StartShutdownDeadline() {
  constexpr LONGLONG kTicksPerSecond = 10'000'000;
  constexpr LARGE_INTEGER kFromNow{.QuadPart = -20 * kTicksPerSecond};
  win::Handle timer{CreateWaitableTimerA(nullptr, TRUE, nullptr)};
  SetWaitableTimer(timer, &kFromNow, 0, nullptr, nullptr, FALSE);
  return timer;
}

}  // namespace

bool ServerTable::Load() {
  if (!status_.Create()) return false;
  callbackStatus = &status_;
  for (const ConfiguredServer& configured : LoadServerList())
    servers_.emplace_back(configured, status_.AddServer(configured), connectionTable_);
  status_->magic = kStatusMagic;
  return true;
}

BOOL ServerTable::MarkServerStopped(const char* displayName) {
  const PublishedStatus& status = *callbackStatus;
  for (size_t i = 0; status && displayName && i < status->serverCount; ++i) {
    if (std::strcmp(status->servers[i].displayName, displayName) != 0) continue;
    SetStatusStopped(status->servers[i], true);
    return TRUE;
  }
  return FALSE;
}

void ServerTable::StartServersAtStartup() {
  for (size_t index = 0; index < servers_.size(); ++index) {
    const ServerEntry& entry = servers_[index].Entry();
    const bool listener = entry.kind == ServerKind::Listener;
    if (!entry.automatic) {
      if (listener) servers_[index].SetStopped(true);
    } else if (!StartServer(index) && listener) {
      // A library that cannot be bound has been reported as such.
      ReportError(Event::StartupFailed, entry.serviceName);
    }
  }
}

bool ServerTable::StartServer(size_t index) {
  if (index >= servers_.size()) return false;
  // A library server may take its time to start, and has nothing to do with the listener.
  std::optional<Listener::Pause> pause;
  if (servers_[index].Entry().kind == ServerKind::Listener) pause.emplace(listener_);
  return servers_[index].Start(MarkServerStopped);
}

bool ServerTable::StopServer(size_t index, LPARAM argument) {
  if (index >= servers_.size()) return false;
  Server& server = servers_[index];
  std::optional<Listener::Pause> pause;
  if (server.Entry().kind == ServerKind::Listener) pause.emplace(listener_);
  server.RequestStop(argument);
  pause.reset();
  return server.WaitUntilIdle(ending_) && server.FinishStop();
}

bool ServerTable::SetStartType(size_t index, bool automatic) {
  return index < servers_.size() && servers_[index].SetStartType(automatic);
}

void ServerTable::RefreshLibraryServers() {
  for (Server& server : servers_) server.Refresh();
}

void ServerTable::StopAllServers() {
  listener_.Stop();
  for (Server& server : servers_) {
    const ServerEntry& entry = server.Entry();
    if (entry.kind == ServerKind::Library && !entry.stopped && !entry.stop) ReportError(Event::NoStopFunction);
    server.RequestStop(0);
    server.SetStopped(true);
  }
  status_->stopping = 1;

  // A library that is still busy stays loaded, and goes with the process.
  const win::Handle deadline = StartShutdownDeadline();
  for (Server& server : servers_)
    if (server.WaitUntilIdle(deadline)) server.Unload();
  status_.Release();
}

}  // namespace inetd
