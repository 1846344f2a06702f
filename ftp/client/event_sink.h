// Hears the engine's one notification and routes it: output to the command window, the log, the
// recorder and the error queue; changes of connection and folders to the main frame as commands.
#pragma once

#include "base/com/object.h"
#include "ftp/common/engine.h"

namespace ftp {

// Which engine a sink hears.
inline constexpr int kFirstEngine = 1;
// The second engine of the site-to-site view only shows its output; its connection and folders
// change no pane.
inline constexpr int kSecondEngine = 2;

class CEngineEventSink final : public com::Object<IFtpEngineEvents> {
 public:
  explicit CEngineEventSink(int owner) : owner_(owner) {}

  STDMETHODIMP OnMessage(EngineEvent event, LPARAM data, void* target) override;

  DWORD cookie = 0;

 private:
  void OnSiteName() const;
  void OnLocalDirectory() const;

  int owner_;
};

}  // namespace ftp
