// Conveniences for the callers of the FTP engine.
#pragma once

#include "base/com/variant.h"
#include "ftp/common/engine.h"
#include "ftp/common/item_id_list.h"

namespace ftp {

// EngineText(engine, &IFtpEngine::GetSiteName); empty on failure.
template <class Getter>
std::string EngineText(IFtpEngine* engine, Getter getter) {
  com::Bstr text;
  return engine && SUCCEEDED((engine->*getter)(text.Put())) ? com::BstrText(text) : std::string{};
}

// False also without an engine.
bool HasState(IFtpEngine* engine, EngineState state);
// Where the text of the present event belongs; everywhere when the engine does not say.
DWORD EventRouting(IFtpEngine* engine);

// These take any shell folder, and give nothing for one that is not the engine's.
std::optional<std::string> RemotePathOf(IUnknown* folder);
CItemIdList FolderIdListOf(IUnknown* folder);
com::Ptr<IFtpEngine> EngineOf(IUnknown* folder);

// Keeps a sink attached to an engine's events.
class EventSubscription {
 public:
  EventSubscription() = default;
  EventSubscription(const EventSubscription&) = delete;
  EventSubscription& operator=(const EventSubscription&) = delete;
  ~EventSubscription() { End(); }

  bool Begin(IFtpEngine* engine, IFtpEngineEvents* sink);
  void End();

 private:
  com::Ptr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

}  // namespace ftp
