// The exports of the protocols that run over the terminal's own connection.

#include "terminal/companions/xfrk6x/protocol/kermit.h"
#include "terminal/companions/xfrk6x/protocol/xmodem.h"
#include "terminal/companions/xfrk6x/protocol/zmodem.h"
#include "terminal/companions/xfrk6x/support/downloads.h"
#include "terminal/companions/xfrk6x/support/status_calls.h"
#include "terminal/companions/xfrk6x/support/uploads.h"

namespace terminal::xfer {
namespace {

using Id = SettingId;

Status BeginSend(Session& session, const char* local, const char* remote) {
  const Status status = session.Begin(Direction::Send);
  return status != Status::Ok || (!*local && !session.queue.empty()) ? status : QueueFiles(session, local, remote);
}

// Types the command that starts the host's side, if there is one, and says so in the limits.
Limits StartHost(const Session& session, SettingId command, const std::string& argument = {}) {
  Limits limits = session.TimeLimits();
  limits.hostStarting = session.TypeCommand(session.block.Text(command), argument);
  return limits;
}

// Without a name there is nothing to ask the host for: its side has been started in some other way.
Limits StartHostSending(const Session& session, SettingId command, const std::string& remote) {
  return remote.empty() || session.block.hostStarted ? session.TimeLimits() : StartHost(session, command, remote);
}

zmodem::Options ZmodemOptions(const TransferServiceBlock& block) {
  return {static_cast<size_t>(block.Number(Id::ZmodemPacketSize)), block.IsOn(Id::ZmodemEscapeControlChars)};
}

xmodem::Extension XmodemExtensionOf(const TransferServiceBlock& block) {
  return block.As<xmodem::Extension>(Id::XmodemExtension);
}

kermit::Options KermitOptions(const TransferServiceBlock& block) {
  return {block.Number(Id::KermitChecksum) + 1,
          block.Number(Id::KermitPacketSize),
          block.Number(Id::KermitWindowSize),
          block.As<char>(Id::KermitSendStartCharacter),
          block.As<char>(Id::KermitSendEndCharacter),
          block.As<char>(Id::KermitReceiveStartCharacter),
          block.As<char>(Id::KermitReceiveEndCharacter),
          block.sevenBitLine};
}

Status EndKermitServer(Session& session, bool logOut) {
  kermit::ServerShutdown request{session.TimeLimits(), KermitOptions(session.block), logOut};
  return session.Run(request);
}

// A server that was started for one transfer is ended after it.
Status RunKermit(Session& session, Machine& machine, bool ownServer) {
  const Status status = session.Run(machine);
  if (!ownServer || status == Status::NoResponse || status == Status::LinkFailed) return status;
  const std::string detail = session.block.detail;
  session.abortRequests = 0;
  EndKermitServer(session, false);
  return session.Fail(status, detail);
}

// Makes a session for the handle slot of an initialise call.
StatusObject* Open(Session** slot, TransferServiceBlock* block, TransferProtocol protocol, Port port = nullptr) {
  if (!slot || !block) return FailureWithoutSession(Status::InternalError);
  *slot = new (std::nothrow) Session{*block, protocol};
  if (!*slot) return FailureWithoutSession(Status::OutOfMemory);
  (*slot)->Lend(port, nullptr, 0);
  return nullptr;
}

// The Kermit session that initialise made last and finish has not ended: the one that a server command goes to.
Session* openKermit = nullptr;

}  // namespace

extern "C" {

StatusObject* WINAPI zmodemInitialize(HWND, Session** slot, TransferServiceBlock* block) {
  return Open(slot, block, TransferProtocol::Zmodem);
}
UINT_PTR WINAPI zmodemFinish(Session* session) {
  delete session;
  return 0;
}
UINT_PTR WINAPI zmodemAbort(Session* session) {
  if (session) ++session->abortRequests;
  return 0;
}
void WINAPI zmodemDefStatusProc(HWND window, StatusEvent event, const StatusReport* report) {
  ShowInProgressWindow(window, event, report);
}

StatusObject* WINAPI zmodemQueueFile(Session* session, const char* local, const char* remote) {
  return session->Outcome(QueueFiles(*session, local, remote ? remote : ""));
}

// The files go that were queued.
StatusObject* WINAPI zmodemSendFile(Port port, Session* session, StatusProcedure* procedure, UINT_PTR context) {
  session->Lend(port, procedure, context);
  if (const Status status = BeginSend(*session, "", ""); status != Status::Ok) return session->Outcome(status);
  Uploads files{*session};
  zmodem::Sender sender{files, StartHost(*session, Id::ZmodemReceiveStartupCommand), ZmodemOptions(session->block)};
  return session->Outcome(files.Outcome(session->Run(sender)));
}

StatusObject* WINAPI zmodemReceiveFile(Port port, Session* session, StatusProcedure* procedure, UINT_PTR context,
                                       const char* local, const char* remote) {
  session->Lend(port, procedure, context);
  const Status permission = session->Begin(Direction::Receive);
  if (permission != Status::Ok && !session->block.hostStarted) return session->Outcome(permission);
  Downloads files{*session, local ? local : ""};
  zmodem::Receiver receiver{files, StartHostSending(*session, Id::ZmodemSendStartupCommand, remote ? remote : ""),
                            ZmodemOptions(session->block)};
  // A sender that is already waiting has to be told.
  if (permission != Status::Ok) receiver.Fail(permission);
  return session->Outcome(files.Outcome(session->Run(receiver)));
}

StatusObject* WINAPI xymodemInitialize(Port port, HWND, Session** slot, TransferServiceBlock* block) {
  return Open(slot, block, TransferProtocol::Xmodem, port);
}
UINT_PTR WINAPI xymodemFinish(Session* session) {
  delete session;
  return 0;
}
UINT_PTR WINAPI xymodemAbort(Session* session) {
  if (session) ++session->abortRequests;
  return 0;
}
void WINAPI xymodemDefStatusProc(HWND window, StatusEvent event, const StatusReport* report) {
  ShowInProgressWindow(window, event, report);
}

// Several files go as a Ymodem batch. The host names its files itself.
StatusObject* WINAPI xymodemSendFile(Port port, Session* session, StatusProcedure* procedure, UINT_PTR context,
                                     const char* local, const char*) {
  session->Lend(port, procedure, context);
  if (const Status status = BeginSend(*session, local, ""); status != Status::Ok) return session->Outcome(status);
  Uploads files{*session};
  const bool batch = std::string_view{local}.find_first_of("*?") != std::string_view::npos;
  xmodem::Sender sender{files, session->TimeLimits(), XmodemExtensionOf(session->block), batch};
  return session->Outcome(session->Run(sender));
}

StatusObject* WINAPI xymodemReceiveFile(Port port, Session* session, StatusProcedure* procedure, UINT_PTR context,
                                        const char* local, const char*) {
  session->Lend(port, procedure, context);
  if (const Status status = session->Begin(Direction::Receive); status != Status::Ok) return session->Outcome(status);
  Downloads files{*session, local ? local : ""};
  // The user or a script has only just typed the host's command.
  Limits limits = session->TimeLimits();
  limits.hostStarting = true;
  xmodem::Receiver receiver{files, limits, XmodemExtensionOf(session->block)};
  return session->Outcome(files.Outcome(session->Run(receiver)));
}

StatusObject* WINAPI kermitInitialize(Port port, HWND, Session** slot, TransferServiceBlock* block) {
  StatusObject* const failure = Open(slot, block, TransferProtocol::Kermit, port);
  if (!failure) openKermit = *slot;
  return failure;
}
UINT_PTR WINAPI kermitFinish(Session* session, UINT_PTR) {
  if (openKermit == session) openKermit = nullptr;
  delete session;
  return 0;
}
UINT_PTR WINAPI kermitAbort(Session* session) {
  if (session) ++session->abortRequests;
  return 0;
}
void WINAPI kermitDefStatusProc(HWND window, StatusEvent event, const StatusReport* report) {
  ShowInProgressWindow(window, event, report);
}

// Starts the host's server, with the settings of the block; the trace goes through the block.
StatusObject* WINAPI kermitStartup(Port port, TransferServiceBlock* block, TraceProcedure*) {
  if (!port || !block) return FailureWithoutSession(Status::LinkFailed);
  Session session{*block, TransferProtocol::Kermit};
  session.Lend(port, nullptr, 0);
  if (session.TypeCommand(block->Text(Id::KermitServerStartupCommand))) session.Drain();
  return port->TransmitRoom() < 0 ? FailureWithoutSession(Status::LinkFailed) : nullptr;
}

// Asks the host's server to finish, or with `logOut` to log out, over the open Kermit session's settings.
StatusObject* WINAPI kermitShutdown(Port port, BOOL logOut, TraceProcedure*) {
  if (!openKermit) return FailureWithoutSession(Status::InternalError);
  Session& session = *openKermit;
  session.Lend(port, session.statusProcedure, session.statusContext);
  session.abortRequests = 0;
  const Status status = EndKermitServer(session, logOut);
  return session.Outcome(logOut && status == Status::LinkFailed ? Status::Ok : status);
}

// With KermitAutomaticServer the other side is a server: one that is running already when there is no command for it.
StatusObject* WINAPI kermitSendFile(Port port, Session* session, StatusProcedure* procedure, UINT_PTR context,
                                    const char* local, const char* remote) {
  session->Lend(port, procedure, context);
  if (const Status status = BeginSend(*session, local, remote ? remote : ""); status != Status::Ok)
    return session->Outcome(status);
  const bool server = session->block.IsOn(Id::KermitAutomaticServer);
  const Limits limits = StartHost(*session, server ? Id::KermitServerStartupCommand : Id::KermitReceiveStartupCommand);
  Uploads files{*session};
  kermit::Sender sender{files, limits, KermitOptions(session->block)};
  return session->Outcome(files.Outcome(RunKermit(*session, sender, server && limits.hostStarting)));
}

StatusObject* WINAPI kermitReceiveFile(Port port, Session* session, StatusProcedure* procedure, UINT_PTR context,
                                       const char* local, const char* remote) {
  session->Lend(port, procedure, context);
  if (!remote) remote = "";
  if (const Status status = session->Begin(Direction::Receive); status != Status::Ok) return session->Outcome(status);
  const bool server = session->block.IsOn(Id::KermitAutomaticServer) && *remote;
  const Limits limits = server ? StartHost(*session, Id::KermitServerStartupCommand)
                               : StartHostSending(*session, Id::KermitSendStartupCommand, remote);
  Downloads files{*session, local ? local : ""};
  kermit::Receiver receiver{files, limits, KermitOptions(session->block), server ? remote : ""};
  return session->Outcome(files.Outcome(RunKermit(*session, receiver, server && limits.hostStarting)));
}

}  // extern "C"

}  // namespace terminal::xfer
