// The client program: it creates the FTP engine, hears its events, reads the command line, and
// shows engine errors at idle time.
#pragma once

#include <deque>
#include <string>

#include "base/com/ptr.h"
#include "ftp/client/document_template.h"
#include "ftp/client/server/document_server.h"
#include "ftp/client/server/shell_open.h"
#include "ftp/client/text/command_line.h"
#include "ftp/common/engine.h"
#include "ftp/framework/app/application.h"

namespace ftp {

class CMainFrame;
class CVFtpCDoc;
class CEngineEventSink;

// What the engine's events ask for while a script runs; done after each line.
enum DeferredAction : uint16_t {
  kDeferLocalRefresh = 1,
  kDeferSiteRefresh = 2,
  kDeferConnected = 4,
  kDeferDisconnected = 8
};

class CVFtpCApp : public Application {
 public:
  CVFtpCApp();
  ~CVFtpCApp() override;

  bool InitInstance(const std::vector<std::string>& words, int showCommand);
  int ExitInstance();

  void QueueError(const std::string& text) { errorQueue_.push_back(text); }
  void ShowErrorQueue();
  bool ErrorQueueBusy() const { return errorQueueBusy_; }
  bool CreateEngine(REFCLSID classId, REFIID iid, void** out) const;
  // Engine 2 is made when first needed; without it, engine 1 serves.
  bool MakeEngine2();
  // A program that a container started, and whose window the user was never shown, closes its
  // document then.
  void OnLastEmbeddedItemGone();
  // The document for a container's new item: the one there is, or a new one with its frame hidden.
  // Null when the frame cannot be made.
  CVFtpCDoc* DocumentForContainer();
  // Each document and each item that a container holds keeps the program from ending. The last
  // one to go ends a program whose main window is gone.
  void LockApp() { ++appLocks_; }
  void UnlockApp();
  bool CanExit() const override { return appLocks_ == 0; }
  const DocumentTemplate& Template() const { return *template_; }
  // A program that closes makes no more documents for containers and opens none for the shell.
  void StopServing();

  IFtpEngine* Engine1() const { return engine1_.Get(); }
  IFtpEngine* Engine2() const { return engine2_.Get(); }
  com::Ptr<IFtpEngineShell> Shell1() const { return com::Query<IFtpEngineShell>(engine1_.Get()); }
  CMainFrame* MainFrame() const;

  CVFtpCDoc* document = nullptr;
  std::string startupConnection;
  std::string scriptFile;
  bool engineBusy = false;
  // The first engine's site name as its latest report gave it; the title is made from it.
  std::string siteName;
  bool addressForm = false;
  bool closing = false;
  uint16_t deferred = 0;
  std::string startupDirectory;
  bool siteRefreshPending = false;

  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(CommandUi& ui) override;

 protected:
  bool OnIdle(int count) override;

 private:
  void ConvertSettings(const std::string& file);
  bool OpenFromShell(const std::string& file) const;
  void PrintFromCommandLine(const ClientCommandLine& line) const;
  // The new-document command: the template's document and frame, made the program's main window.
  bool OpenNewDocument(int showCommand);

  std::deque<std::string> errorQueue_;
  com::Ptr<IFtpEngine> engine1_;
  com::Ptr<IFtpEngine> engine2_;
  com::Ptr<CEngineEventSink> sink_;
  com::Ptr<CEngineEventSink> sink2_;
  bool errorQueueBusy_ = false;
  bool oleStarted_ = false;
  bool startedEmbedded_ = false;
  int appLocks_ = 0;
  std::unique_ptr<DocumentTemplate> template_;
  DocumentClassFactory documentServer_;
  ShellOpenService shellOpen_;
};

CVFtpCApp& TheApp();

}  // namespace ftp
