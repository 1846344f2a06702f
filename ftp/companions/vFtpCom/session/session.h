// One engine's site, settings and connection. Whatever talks to the server happens inside Run.
#pragma once

#include "ftp/companions/vFtpCom/session/event_source.h"
#include "ftp/companions/vFtpCom/session/progress_window.h"
#include "ftp/companions/vFtpCom/session/server_profile.h"
#include "ftp/companions/vFtpCom/session/statistics.h"
#include "protocols/ftp/client.h"
#include "protocols/ftp/windows/winsock_network.h"

namespace ftp {

class Session {
 public:
  explicit Session(IConnectionPointContainer& engine);

  // Does one operation between a Busy and an Idle event, and reports its failure. `command` is the
  // line that would repeat it; it is empty when there is none, or when the work announces its own.
  HRESULT Run(const std::string& command, const std::function<Status()>& work, DWORD errorRoutes = kRouteAll);
  void Stop();
  bool Stopped() { return !network_.Breathe(); }
  // At once, or when the running operation has been stopped.
  HRESULT Disconnect();

  bool Connected() const { return client_.Connected(); }
  // Where the login ended up, and where the user stands. Empty when the server does not say.
  const std::string& Home() const { return home_; }
  const std::string& Current() const { return current_; }
  const std::string& Banner() const { return client_.Banner(); }
  const std::string& System() const { return system_; }
  HWND Owner() const;
  // The line that connects to the site.
  std::string OpenCommand() const;

  // The rest is for the work inside Run.

  // Asks the user for what the login lacks.
  Status Connect();
  // Connects first if that is allowed.
  Status RequireConnection();
  // Moves the user.
  Status ChangeDirectory(const std::string& path);
  Status GoToParent();
  // Asks the server where a command of the user's own has left it.
  void AdoptServerDirectory();
  // Keeps the user's place true after a folder above it was renamed or, with no new path, deleted.
  void FolderMoved(const std::string& path, const std::optional<std::string>& newPath);
  // Moves only the server, so that the next commands can use bare names, which every server takes.
  Status Enter(const std::string& directory);

  Result<std::string> ReadListing(const std::string& directory);
  Result<std::vector<ListingEntry>> List(const std::string& directory);
  // True once after connecting, if the user does not want the directory shown then.
  bool TakeListingWithheld() { return std::exchange(listingWithheld_, false); }
  // For the Idle event, at which callers list the directory again.
  void NoteChange(const std::string& directory) { changedDirectory_ = directory; }

  Client& Server() { return client_; }
  ProgressWindow& Progress() { return *progress_; }
  // An operation runs, and refuses every other that arrives meanwhile.
  bool Busy() const { return progress_.has_value(); }

  CFtpSite site;
  CFtpSettings settings;
  CClientViewSettings view;
  EventSource events;
  Statistics statistics;
  ServerProfile profile;
  HWND uiWindow = nullptr;
  bool connectOnDemand = true;
  ScriptErrorMode scriptErrorMode = ScriptErrorMode::Stop;

 private:
  ClientHooks MakeHooks();
  bool KeepWindowsAlive();
  void Finish(const Status& outcome, const std::string& command, DWORD errorRoutes);
  void ReportFailure(const Status& outcome, const std::string& command, DWORD errorRoutes);
  bool CompleteLogin(ConnectOptions& options);
  Status SettleIn(const ConnectOptions& options);
  void AnnounceConnection();

  IUnknown& engine_;
  WinsockNetwork network_;
  Client client_;
  std::optional<ProgressWindow> progress_;  // exists during an operation
  bool disconnectWanted_ = false;
  bool announced_ = false;  // the callers believe that there is a connection
  bool listingWithheld_ = false;
  bool listsHiddenFiles_ = false;
  std::string system_;
  std::string home_;
  std::string current_;
  std::string entered_;  // where the server stands
  std::optional<std::string> changedDirectory_;
};

// An argument of a command line.
std::string Quoted(std::string_view argument);

}  // namespace ftp
