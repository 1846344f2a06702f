/*
 * Runs one engine operation at a time against the server. Run creates the progress window, which
 * doubles as the busy mark, performs the given work and lets Finish report, disconnect if asked,
 * and raise the closing events. KeepWindowsAlive pumps messages meanwhile, so callers can come
 * back in: Run turns them away, while Stop and Disconnect interrupt the work. Two places are
 * tracked: current_ is where the user stands, entered_ where the server does, and Enter brings the
 * server to the directory that a command needs.
 */
#include "ftp/companions/vFtpCom/session/session.h"

#include <algorithm>

#include "base/text.h"
#include "ftp/companions/vFtpCom/session/prompts.h"
#include "ftp/companions/vFtpCom/session/site_options.h"
#include "protocols/ftp/remote_path.h"

namespace ftp {
namespace {

Status NotConnected() { return {Error::Network, "Not connected."}; }

// Some servers refuse to list a directory that is merely empty.
bool MeansEmpty(const Status& refusal) {
  // Replies differ in case, so the text is lowered first: a refusal with "550 No files found"
  // matches.
  const std::string text = base::ToLower(refusal.Text());
  return refusal.Kind() == Error::Refused && (text.find("no files") != text.npos || text.find("-fnf") != text.npos);
}

// A reply of class 4 says that the command failed this time, as when the data connection could not be made.
bool IsTransient(const Status& refusal) { return refusal.Kind() == Error::Refused && refusal.Text().starts_with('4'); }

}  // namespace

std::string Quoted(std::string_view argument) { return '"' + base::ReplaceAll(argument, "\"", "\"\"") + '"'; }

Session::Session(IConnectionPointContainer& engine)
    : events(engine),
      engine_(engine),
      network_([this] { return KeepWindowsAlive(); }),
      client_(network_, MakeHooks()) {}

// The progress hook uses progress_, which exists only during an operation, so transfers have to
// happen inside Run.
ClientHooks Session::MakeHooks() {
  return {
      .commandSent = [this](std::string_view command) { events.Say(EngineEvent::Sent, command); },
      .replyReceived = [this](const Reply& reply) { events.Say(EngineEvent::Reply, reply.text); },
      .progress = [this](uint64_t done, std::optional<uint64_t> total) { progress_->Advance(done, total); },
      .toServer = [this](auto text) { return TranslateMessageText(site.translation, Direction::ToServer, text); },
      .fromServer = [this](auto text) { return TranslateMessageText(site.translation, Direction::FromServer, text); },
  };
}

HWND Session::Owner() const { return IsWindow(uiWindow) ? uiWindow : GetActiveWindow(); }

bool Session::KeepWindowsAlive() {
  if (!view.quietStatus) progress_->Refresh(Owner());
  for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) {
    if (message.message == WM_QUIT) {
      // PM_REMOVE took the quit message away from the program's own loop, so it is posted again
      // for that loop to find.
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (progress_->Hwnd() && IsDialogMessageA(progress_->Hwnd(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

HRESULT Session::Run(const std::string& command, const std::function<Status()>& work, DWORD errorRoutes) {
  // A message handled in KeepWindowsAlive can call Run again before the first call is done.
  if (progress_) return kEngineBusy;
  // The messages that are pumped meanwhile may release every other reference.
  const com::Ptr alive{&engine_};
  progress_.emplace([this] { Stop(); }).Describe("Waiting for " + site.address.String() + "...");
  network_.Resume();
  client_.SetPassive(site.passive);
  client_.SetSessionTimeout(std::chrono::seconds{std::max(site.sessionTimeout, 0)});
  events.Raise(EngineEvent::Busy);
  if (!command.empty()) events.Say(EngineEvent::Command, command);

  const Status outcome = work();
  Finish(outcome, command, errorRoutes);
  if (outcome) return S_OK;
  return outcome.Kind() == Error::Stopped ? kEngineCancelled : E_FAIL;
}

// Callers act on the last events at once, so the engine is free again before them.
void Session::Finish(const Status& outcome, const std::string& command, DWORD errorRoutes) {
  // Nobody needs a message box about their own Stop.
  if (outcome.Kind() == Error::Stopped) errorRoutes &= ~kRouteErrorQueue;
  if (!outcome) ReportFailure(outcome, command, errorRoutes);
  // The client's hooks may still need progress_, so this comes before the reset.
  if (disconnectWanted_) client_.Disconnect();
  disconnectWanted_ = false;
  progress_.reset();

  // Taken out before any event is raised, as a handler may start another Run that notes its own
  // directory.
  const auto changed = std::exchange(changedDirectory_, std::nullopt);
  if (changed && Connected() && settings.autoHostUpdate) events.Raise(EngineEvent::RemoteContents, *changed);
  // The exchange gives one Disconnected for each announced connection, also when the server hung
  // up during the work.
  if (!Connected() && std::exchange(announced_, false)) events.Raise(EngineEvent::Disconnected);
  events.Raise(EngineEvent::Idle);
}

// The command window and the log show the server's own words; the message box also says what failed and, for a
// refused login, what to do next.
void Session::ReportFailure(const Status& outcome, const std::string& command, DWORD errorRoutes) {
  std::string boxText;
  if (outcome.Kind() == Error::LoginRefused)
    boxText = "The server did not accept the login for " + site.address.String() + ":\r\n" + outcome.Text() +
              "\r\n\r\nCheck the user name and password in the site's properties, then connect again.";
  else if (outcome.Kind() == Error::Refused && !command.empty())
    boxText = "The server refused this command:\r\n" + command + "\r\n\r\n" + outcome.Text();
  // Without a longer text, or without the message box among the routes, one event serves all
  // routes. Otherwise the box is taken out of the first event and gets the longer text from a
  // second one.
  if (boxText.empty() || !(errorRoutes & kRouteErrorQueue)) {
    events.Say(EngineEvent::Error, outcome.Text(), errorRoutes);
    return;
  }
  events.Say(EngineEvent::Error, outcome.Text(), errorRoutes & ~kRouteErrorQueue);
  events.Say(EngineEvent::Error, boxText, kRouteErrorQueue);
}

void Session::Stop() {
  if (progress_) network_.Stop();
}

HRESULT Session::Disconnect() {
  if (!progress_ && !Connected()) return S_OK;
  // During an operation this sets the mark and stops the work, and Finish disconnects once the
  // work has returned. When idle, an empty Run leads to the same Finish.
  disconnectWanted_ = true;
  if (!progress_) return Run("close", [] { return Status{}; });
  Stop();
  return S_OK;
}

std::string Session::OpenCommand() const {
  // A site that is not stored under its name cannot be opened by it, so the line then gives
  // address, port and, unless anonymous, the user. The password is left out.
  if (!IsDefaultSiteName(site.name.View()) && SiteExists(site.name.String())) return "open " + Quoted(site.name.View());
  const std::string command = base::Format("open %s %d", Quoted(site.address.View()).c_str(), site.port);
  return site.anonymous ? command : command + ' ' + Quoted(site.userName.View());
}

bool Session::CompleteLogin(ConnectOptions& options) {
  if (auto& gateway = options.passthrough; gateway && gateway->login && gateway->login->password.empty()) {
    if (!AskForLogin(Owner(), gateway->host, *gateway->login)) return false;
  }
  // An empty password counts as meant when the site saves its password and saving is allowed;
  // otherwise the user is asked.
  const bool emptyOnPurpose = site.savePassword && PasswordsMayBeSaved();
  if (!options.host.empty() && !options.login.user.empty() && (!options.login.password.empty() || emptyOnPurpose))
    return true;
  if (!AskForLogin(Owner(), options.host, options.login)) return false;
  // The new password is not stored here; Connect does that after the login has succeeded.
  site.address = options.host;
  SetSiteUser(site, options.login.user);
  return true;
}

Status Session::Connect() {
  ConnectOptions options = ConnectOptionsOf(site, settings);
  if (!CompleteLogin(options)) return StoppedByUser();
  progress_->Postpone();
  progress_->Describe("Connecting to " + options.host + "...");
  events.Say(EngineEvent::Progress, "Connecting to " + options.host + "...");
  if (Status status = client_.Connect(options); !status) return status;
  // A password that has proved right serves for later connections too.
  if (!site.anonymous) site.password = options.login.password;
  // Without the disconnect, the connection would stay open although no Connected event had
  // announced it.
  if (Status status = SettleIn(options); !status) {
    client_.Disconnect();
    return status;
  }
  AnnounceConnection();
  return {};
}

// A server may refuse any of these commands and still be of use.
Status Session::SettleIn(const ConnectOptions& options) {
  // A refused command is tolerated as long as the connection stands and the user has not stopped
  // the operation.
  const auto survives = [&](const Status& status) {
    return status || (Connected() && status.Kind() != Error::Stopped);
  };
  const auto system = client_.SystemType();
  if (!survives(system.Outcome())) return system.Outcome();
  system_ = *system;
  profile = {options.host, options.port, system_};
  listsHiddenFiles_ = profile.Type() == ServerType::Unix;

  if (!site.homeDirectory.IsEmpty()) {
    const Status changed = client_.ChangeDirectory(site.homeDirectory.String());
    if (!survives(changed)) return changed;
    if (!changed) events.Say(EngineEvent::Error, changed.Text());
  }
  const auto directory = client_.CurrentDirectory();
  // User and server start in the same place, so an Enter for it sends nothing.
  home_ = current_ = entered_ = *directory;
  return survives(directory.Outcome()) ? Status{} : directory.Outcome();
}

void Session::AnnounceConnection() {
  announced_ = true;
  listingWithheld_ = !settings.showDirOnConnect;
  statistics.Restart();
  if (site.name.IsEmpty() || IsDefaultSiteName(site.name.View())) site.name = '<' + site.address.String() + '>';
  events.Raise(EngineEvent::SiteName, site.name.String());
  events.Raise(EngineEvent::Connected);
}

Status Session::RequireConnection() {
  if (Connected()) return {};
  return connectOnDemand && !site.address.IsEmpty() ? Connect() : NotConnected();
}

Status Session::Enter(const std::string& directory) {
  if (!Connected()) return NotConnected();
  if (directory == entered_) return {};
  // An empty directory has already matched an empty entered_ above, so commands still work where
  // the login ended up. Only moves fail, as there would be no name for the way back.
  if (entered_.empty()) return {Error::Protocol, "The server does not name its directories; change to that one first."};
  Status status = client_.ChangeDirectory(directory);
  if (status) entered_ = directory;
  return status;
}

Status Session::ChangeDirectory(const std::string& path) {
  // A path that joining leaves unchanged is absolute and works from anywhere. A relative one
  // counts from the user's place, so the server, which Enter may have moved, goes back there
  // first.
  const bool absolute = JoinRemotePath(current_, path) == path;
  Status status = absolute ? Status{} : Enter(current_);
  if (status) status = client_.ChangeDirectory(path);
  if (!status) return status;
  current_ = JoinRemotePath(current_, path);
  AdoptServerDirectory();
  return {};
}

Status Session::GoToParent() {
  const auto levels = SplitRemotePath(current_);
  // Of three levels, index 1 is the parent; a single level is the top and leads to itself. With no
  // levels the path is unknown, and the server has to find the parent.
  if (!levels.empty()) return ChangeDirectory(levels[levels.size() > 1 ? levels.size() - 2 : 0].path);
  Status status = client_.GoToParent();
  if (status) AdoptServerDirectory();
  return status;
}

void Session::AdoptServerDirectory() {
  const auto directory = client_.CurrentDirectory();
  // If the server does not answer, the path that ChangeDirectory worked out is kept, unless home_
  // is empty too.
  if (directory || home_.empty()) current_ = *directory;
  entered_ = current_;
  listingWithheld_ = false;
  if (Connected()) events.Raise(EngineEvent::RemoteDirectorySet, current_);
}

void Session::FolderMoved(const std::string& path, const std::optional<std::string>& newPath) {
  const auto levels = SplitRemotePath(current_);
  auto level = std::ranges::find(levels, path, &PathLevel::path);
  if (level == levels.end() || level == levels.begin()) return;
  // With the user in "/a/b/c", renaming "/a/b" to "/a/x" first gives "/a/x", and the loop then
  // appends "c". Deleting "/a/b" gives "/a". The top level has no parent, which is why it returned
  // above.
  current_ = newPath.value_or(std::prev(level)->path);
  while (newPath && ++level != levels.end()) current_ = JoinRemotePath(current_, level->name);
  events.Raise(EngineEvent::RemoteDirectorySet, current_);
}

Result<std::string> Session::ReadListing(const std::string& directory) {
  if (Status status = Enter(directory); !status) return status;
  auto listing = client_.List(listsHiddenFiles_ ? "-a" : "");
  // Hidden files are given up only when the server refuses "-a" itself; else they would be missed silently.
  if (listsHiddenFiles_ && IsTransient(listing.Outcome()) && !MeansEmpty(listing.Outcome()) && Connected())
    listing = client_.List("-a");
  // The plain listing decides: only if it succeeds is "-a" taken to be the cause, and later
  // listings drop it. If it is refused too, hidden files stay wanted.
  if (listsHiddenFiles_ && listing.Outcome().Kind() == Error::Refused && Connected()) {
    listing = client_.List("");
    listsHiddenFiles_ = !listing;
  }
  // A refusal that means an empty directory becomes a success with no text, so callers do not see
  // it as a failure.
  return MeansEmpty(listing.Outcome()) ? std::string{} : std::move(listing);
}

Result<std::vector<ListingEntry>> Session::List(const std::string& directory) {
  const auto listing = ReadListing(directory);
  if (!listing) return listing.Outcome();
  return profile.Parse(*listing);
}

}  // namespace ftp
