#include "ftp/common/engine_access.h"

namespace ftp {

bool HasState(IFtpEngine* engine, EngineState state) {
  DWORD bits = 0;
  return engine && SUCCEEDED(engine->GetState(&bits)) && (bits & state);
}

DWORD EventRouting(IFtpEngine* engine) {
  const auto shell = com::Query<IFtpEngineShell>(engine);
  DWORD routes = 0;
  return shell && SUCCEEDED(shell->GetOption(EngineOption::Routing, &routes)) ? routes : kRouteAll;
}

std::optional<std::string> RemotePathOf(IUnknown* folder) {
  // The room every caller gives; the engine answers a path that does not fit with a failure, not a part of it.
  constexpr int kLongestPath = MAX_PATH;
  const auto remote = com::Query<IFtpEngineFolder>(folder);
  char path[kLongestPath];
  if (!remote || remote->GetCurrentPath(path, kLongestPath) != S_OK) return std::nullopt;
  return path;
}

CItemIdList FolderIdListOf(IUnknown* folder) {
  LPITEMIDLIST list = nullptr;
  if (const auto remote = com::Query<IFtpEngineFolder>(folder)) remote->GetFolderIdList(&list);
  return CItemIdList{TaskIdList{list}.get()};
}

com::Ptr<IFtpEngine> EngineOf(IUnknown* folder) {
  com::Ptr<IFtpEngine> engine;
  if (const auto remote = com::Query<IFtpEngineFolder>(folder))
    remote->GetFolderObject(__uuidof(IFtpEngine), engine.PutVoid());
  return engine;
}

bool EventSubscription::Begin(IFtpEngine* engine, IFtpEngineEvents* sink) {
  End();
  const auto container = com::Query<IConnectionPointContainer>(engine);
  return container && SUCCEEDED(container->FindConnectionPoint(__uuidof(IFtpEngineEvents), point_.Put())) &&
         SUCCEEDED(point_->Advise(sink, &cookie_));
}

void EventSubscription::End() {
  if (cookie_) point_->Unadvise(std::exchange(cookie_, 0));
  point_.Reset();
}

}  // namespace ftp
