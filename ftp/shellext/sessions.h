// One session for each stored site that the user has opened: an engine on that site, whose events
// become cursors, toolbar states and refreshes of the views.
#pragma once

#include <memory>

#include "ftp/common/engine_access.h"

namespace ftp {

class CFtpSession : public std::enable_shared_from_this<CFtpSession> {
 public:
  using Ptr = std::shared_ptr<CFtpSession>;

  // The two Finds give null when there is none, and FindOrCreate when the site cannot be had.
  static Ptr Find(const std::string& site);
  static Ptr Find(IFtpEngine* engine);
  static Ptr FindOrCreate(const std::string& site);
  static bool IsConnected(const std::string& site);

  ~CFtpSession();

  const std::string& SiteName() const { return site_; }
  IFtpEngine* Engine() const { return engine_.Get(); }
  bool Connected() const { return connected_; }
  bool Busy() const { return busy_ > 0; }

  HRESULT Connect();
  // With `deleteAfter`, the site is deleted when the busy period ends.
  void Disconnect(bool deleteAfter);
  void SetOwnerWindow(HWND window) const;
  HRESULT BindToFolder(LPCITEMIDLIST absolute, IShellFolder** folder);
  void Renamed(const std::string& site);
  // Takes the session out of the list; it ends with its last user.
  void Retire();

  void OnEvent(EngineEvent event, LPARAM data);
  // A busy period of no length, which has the marked views refreshed unless another is under way.
  void Pulse();

 private:
  bool Create(const std::string& site);
  void BeginBusy();
  void EndBusy();
  void OnConnection(bool connected);

  com::Ptr<IFtpEngine> engine_;
  com::Ptr<IFtpEngineShell> shell_;
  EventSubscription subscription_;
  std::string site_;
  int busy_ = 0;
  bool connected_ = false;
  bool deletePending_ = false;
  bool refreshing_ = false;
};

// Those of this thread.
std::vector<CFtpSession::Ptr> AllSessions();
// Ends them, once no view is left. Connections live until then.
void CleanUpSessions();
// Every thread's sessions ended, when the library is unloaded.
void DestroySessionLists();
// Shows a message when it cannot be made.
bool CreateEngineObject(REFCLSID classId, REFIID iid, void** object);
com::Ptr<IFtpEngine> CreateEngine();

}  // namespace ftp
