// The control connection: login and commands. Transfers are in client_transfers.cpp.
#include "protocols/ftp/client.h"

#include "protocols/ftp/words.h"

namespace ftp {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// After Stop, a reply that is on its way is still taken, so that the connection stays usable.
constexpr Patience kGraceAfterStop{1500ms, false};
constexpr int kMostPreliminaryReplies = 64;
constexpr std::size_t kReplyBlock = 4096;
constexpr std::string_view kLineBreakers{"\r\n\0", 3};

std::string WithPort(const std::string& host, char separator, std::uint16_t port) {
  return port == kFtpPort ? host : host + separator + std::to_string(port);
}

}  // namespace

Status Client::Connect(const ConnectOptions& options) {
  Disconnect();
  options_ = options;
  replies_ = {};
  banner_.clear();
  serverType_.reset();

  auto connection = OpenControl();
  if (!connection) return connection.Outcome();
  control_ = std::move(*connection);
  Status status = Greet();
  if (status) status = options_.passthrough ? LogInThroughGateway(*options_.passthrough) : LogIn(options_.login);
  if (!status) control_.reset();
  return status;
}

void Client::Disconnect() {
  if (Connected() && Send("QUIT")) Receive(kGraceAfterStop);
  control_.reset();
}

Result<std::unique_ptr<Connection>> Client::OpenControl() {
  const Patience patience{options_.connectTimeout};
  const auto& gateway = options_.passthrough;
  const std::string& host = gateway ? gateway->host : options_.host;
  const std::uint16_t port = gateway ? gateway->port : options_.port;
  if (host.empty()) return Status{Error::InvalidRequest, "No server address was given."};
  if (options_.socks) return ConnectThroughSocks(network_, *options_.socks, host, port, patience);
  const auto address = network_.Resolve(host, patience);
  if (!address) return address.Outcome();
  return network_.Connect({*address, port}, patience);
}

Status Client::Greet() {
  const auto greeting = ReceiveFinal({options_.connectTimeout});
  if (!greeting) return greeting.Outcome();
  if (!greeting->Completed()) return Refusal(*greeting);
  banner_ = greeting->Message();
  return {};
}

Status Client::LogInThroughGateway(const Passthrough& gateway) {
  if (gateway.login) {
    if (Status status = LogIn(*gateway.login); !status) return status;
  }
  Credentials login = options_.login;
  if (gateway.style == Passthrough::Style::UserAtServer) {
    login.user += '@' + WithPort(options_.host, ':', options_.port);
  } else if (const auto reply = Command("SITE " + WithPort(options_.host, ' ', options_.port)); !reply) {
    return reply.Outcome();
  }
  return LogIn(login);
}

Status Client::LogIn(const Credentials& login) {
  auto reply = Ask("USER " + login.user);
  if (reply && reply->code == ReplyCode::NeedPassword) reply = Ask("PASS " + login.password);
  if (reply && reply->code == ReplyCode::NeedAccount && !login.account.empty()) reply = Ask("ACCT " + login.account);
  if (!reply) return reply.Outcome();
  return reply->Completed() ? Status{} : Refusal(*reply, Error::LoginRefused);
}

Status Client::Drop(Status reason) {
  control_.reset();
  return reason;
}

Status Client::Send(std::string_view line) {
  if (!Connected()) return {Error::Network, "Not connected."};
  const std::string wire = hooks_.toServer ? hooks_.toServer(line) : std::string{line};
  if (wire.find_first_of(kLineBreakers) != wire.npos)
    return {Error::InvalidRequest, "A name or command cannot contain a line break."};
  if (hooks_.commandSent) hooks_.commandSent(MaskSecrets(line));
  const Status sent = control_->Write(wire + std::string{kLineEnd}, SessionPatience());
  return sent ? sent : Drop(sent);
}

// The limit holds for the reply as a whole, so that a trickle of bytes does not extend it.
Result<Reply> Client::Receive(Patience patience) {
  if (!Connected()) return Status{Error::Network, "Not connected."};
  auto deadline = Clock::now() + patience.limit;
  std::optional<Reply> reply;
  while (!(reply = replies_.Next())) {
    if (replies_.Failed()) return Drop({Error::Protocol, "The server sent an invalid or endless reply."});
    if (patience.limit != 0ms) {
      patience.limit = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (patience.limit <= 0ms) return Drop({Error::TimedOut, "The server did not answer in time."});
    }
    char bytes[kReplyBlock];
    const auto count = control_->Read(bytes, patience);
    if (count.Outcome().Kind() == Error::Stopped) {
      patience = kGraceAfterStop;
      deadline = Clock::now() + patience.limit;
      continue;
    }
    if (!count) return Drop(network_.Stopped() ? StoppedByUser() : count.Outcome());
    if (*count == 0) return Drop({Error::Network, "The server closed the connection."});
    replies_.Feed({bytes, *count});
  }
  if (hooks_.fromServer) reply->text = hooks_.fromServer(reply->text);
  if (hooks_.replyReceived) hooks_.replyReceived(*reply);
  if (reply->code == ReplyCode::ServiceClosing) return Drop(Refusal(*reply));
  return *std::move(reply);
}

Result<Reply> Client::ReceiveFinal(Patience patience) {
  for (int i = 0; i < kMostPreliminaryReplies; ++i) {
    auto reply = Receive(patience);
    if (!reply || !reply->Preliminary()) return reply;
  }
  return Drop({Error::Protocol, "The server never finished its reply."});
}

Result<Reply> Client::Ask(std::string_view line) {
  if (network_.Stopped()) return StoppedByUser();
  if (Status sent = Send(line); !sent) return sent;
  return ReceiveFinal(SessionPatience());
}

Result<Reply> Client::Command(std::string_view line) {
  if (base::EqualsIgnoringCase(base::Trim(line).substr(0, 4), "TYPE")) serverType_.reset();
  auto reply = Ask(line);
  if (reply && !reply->Completed() && !reply->Intermediate()) return Refusal(*reply);
  return reply;
}

Status Client::Simple(const std::string& line) {
  const auto reply = Ask(line);
  return reply && !reply->Completed() ? Refusal(*reply) : reply.Outcome();
}

Result<std::string> Client::SystemType() {
  const auto reply = Command("SYST");
  if (!reply) return reply.Outcome();
  return reply->Message();
}

Result<std::string> Client::CurrentDirectory() {
  const auto reply = Command("PWD");
  if (!reply) return reply.Outcome();
  if (auto path = ParseQuotedPath(reply->text)) return *std::move(path);
  return Status{Error::Protocol, "The server did not name its current directory."};
}

Status Client::Rename(const std::string& from, const std::string& to) {
  const auto reply = Command("RNFR " + from);
  return reply ? Simple("RNTO " + to) : reply.Outcome();
}

Result<std::uint64_t> Client::Size(const std::string& path) {
  if (Status status = SelectType(DataType::Binary); !status) return status;
  const auto reply = Command("SIZE " + path);
  if (!reply) return reply.Outcome();
  if (const auto size = base::ParseNumber<std::uint64_t>(base::Trim(reply->Message()))) return *size;
  return Refusal(*reply);
}

}  // namespace ftp
