// The exports of the protocols that run over the terminal's own connection.

#include "terminal/companions/xfrk6x/protocol/kermit.h"
#include "terminal/companions/xfrk6x/protocol/xmodem.h"
#include "terminal/companions/xfrk6x/protocol/zmodem.h"
#include "terminal/companions/xfrk6x/support/downloads.h"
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

}  // namespace

extern "C" {

Session* WINAPI zmodemInitialize(TransferServiceBlock* block) { return new Session{*block, TransferProtocol::Zmodem}; }
void WINAPI zmodemFinish(Session* session) { delete session; }
void WINAPI zmodemAbort(Session* session) { ++session->abortRequests; }

Status WINAPI zmodemQueueFile(Session* session, const char* local, const char* remote) {
  return QueueFiles(*session, local, remote);
}

Status WINAPI zmodemSendFile(Session* session, const char* local, const char* remote) {
  if (const Status status = BeginSend(*session, local, remote); status != Status::Ok) return status;
  Uploads files{*session};
  zmodem::Sender sender{files, StartHost(*session, Id::ZmodemReceiveStartupCommand), ZmodemOptions(session->block)};
  return files.Outcome(session->Run(sender));
}

Status WINAPI zmodemReceiveFile(Session* session, const char* local, const char* remote) {
  const Status permission = session->Begin(Direction::Receive);
  if (permission != Status::Ok && !session->block.hostStarted) return permission;
  Downloads files{*session, local};
  zmodem::Receiver receiver{files, StartHostSending(*session, Id::ZmodemSendStartupCommand, remote),
                            ZmodemOptions(session->block)};
  // A sender that is already waiting has to be told.
  if (permission != Status::Ok) receiver.Fail(permission);
  return files.Outcome(session->Run(receiver));
}

Session* WINAPI xymodemInitialize(TransferServiceBlock* block) { return new Session{*block, TransferProtocol::Xmodem}; }
void WINAPI xymodemFinish(Session* session) { delete session; }
void WINAPI xymodemAbort(Session* session) { ++session->abortRequests; }

// Several files go as a Ymodem batch.
Status WINAPI xymodemSendFile(Session* session, const char* local, const char* remote) {
  if (const Status status = BeginSend(*session, local, remote); status != Status::Ok) return status;
  Uploads files{*session};
  const bool batch = std::string_view{local}.find_first_of("*?") != std::string_view::npos;
  xmodem::Sender sender{files, session->TimeLimits(), XmodemExtensionOf(session->block), batch};
  return session->Run(sender);
}

Status WINAPI xymodemReceiveFile(Session* session, const char* local, const char*) {
  if (const Status status = session->Begin(Direction::Receive); status != Status::Ok) return status;
  Downloads files{*session, local};
  // The user or a script has only just typed the host's command.
  Limits limits = session->TimeLimits();
  limits.hostStarting = true;
  xmodem::Receiver receiver{files, limits, XmodemExtensionOf(session->block)};
  return files.Outcome(session->Run(receiver));
}

Session* WINAPI kermitInitialize(TransferServiceBlock* block) { return new Session{*block, TransferProtocol::Kermit}; }
void WINAPI kermitFinish(Session* session) { delete session; }
void WINAPI kermitAbort(Session* session) { ++session->abortRequests; }

Status WINAPI kermitStartup(Session* session) {
  if (session->TypeCommand(session->block.Text(Id::KermitServerStartupCommand))) session->Drain();
  return session->block.line->TransmitRoom() < 0 ? Status::LinkFailed : Status::Ok;
}

Status WINAPI kermitShutdown(Session* session, BOOL logOut) {
  session->abortRequests = 0;
  const Status status = EndKermitServer(*session, logOut);
  return logOut && status == Status::LinkFailed ? Status::Ok : status;
}

// With KermitAutomaticServer the other side is a server: one that is running already when there is no command for it.
Status WINAPI kermitSendFile(Session* session, const char* local, const char* remote) {
  if (const Status status = BeginSend(*session, local, remote); status != Status::Ok) return status;
  const bool server = session->block.IsOn(Id::KermitAutomaticServer);
  const Limits limits = StartHost(*session, server ? Id::KermitServerStartupCommand : Id::KermitReceiveStartupCommand);
  Uploads files{*session};
  kermit::Sender sender{files, limits, KermitOptions(session->block)};
  return files.Outcome(RunKermit(*session, sender, server && limits.hostStarting));
}

Status WINAPI kermitReceiveFile(Session* session, const char* local, const char* remote) {
  if (const Status status = session->Begin(Direction::Receive); status != Status::Ok) return status;
  const bool server = session->block.IsOn(Id::KermitAutomaticServer) && *remote;
  const Limits limits = server ? StartHost(*session, Id::KermitServerStartupCommand)
                               : StartHostSending(*session, Id::KermitSendStartupCommand, remote);
  Downloads files{*session, local};
  kermit::Receiver receiver{files, limits, KermitOptions(session->block), server ? remote : ""};
  return files.Outcome(RunKermit(*session, receiver, server && limits.hostStarting));
}

}  // extern "C"

}  // namespace terminal::xfer
