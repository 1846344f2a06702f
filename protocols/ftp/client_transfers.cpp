// Data connections: files and listings.
#include "protocols/ftp/client.h"

namespace ftp {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kBlockSize = 512 * 1024;
constexpr std::size_t kLongestListing = 64 * 1024 * 1024;
constexpr int kMostStrangers = 16;
// How long the server gets to acknowledge a transfer that was broken off.
constexpr Patience kAfterBreak{3s, false};

const char* TypeCommand(DataType type) {
  if (type == DataType::Ascii) return "TYPE A";
  return type == DataType::Binary ? "TYPE I" : "TYPE L 8";
}

struct ListingSink final : ByteSink {
  Status Write(std::string_view bytes) override {
    if (text.size() + bytes.size() > kLongestListing) return {Error::Protocol, "The server's listing has no end."};
    text += bytes;
    return {};
  }

  std::string text;
};

}  // namespace

std::span<char> Client::Block() {
  block_.resize(kBlockSize);
  return block_;
}

Status Client::SelectType(DataType type) {
  if (serverType_ == type) return {};
  Status status = Simple(TypeCommand(type));
  if (status) serverType_ = type;
  return status;
}

// Only the port is taken from the reply: a server must not send us to another computer.
Result<std::unique_ptr<Connection>> Client::OpenPassive() {
  const auto reply = Command("PASV");
  if (!reply) return reply.Outcome();
  const auto port = ParsePassivePort(reply->Message());
  if (!port) return Status{Error::Protocol, "The server's passive-mode reply names no port."};
  const Patience patience{options_.connectTimeout};
  if (!options_.socks) return network_.Connect({control_->Peer().address, *port}, patience);
  const std::string& host = options_.passthrough ? options_.passthrough->host : options_.host;
  return ConnectThroughSocks(network_, *options_.socks, host, *port, patience);
}

Result<std::unique_ptr<Listener>> Client::OpenActive() {
  auto listener = network_.Listen(control_->Local().address);
  if (!listener) return listener;
  const Endpoint local = (*listener)->Local();
  const std::string port = std::to_string(local.port >> 8) + ',' + std::to_string(local.port & 0xFF);
  if (Status status = Simple("PORT " + ToText(local.address, ',') + ',' + port); !status) return status;
  return listener;
}

Result<std::unique_ptr<Connection>> Client::AcceptFromServer(Listener& listener) {
  for (int i = 0; i < kMostStrangers; ++i) {
    auto connection = listener.Accept(SessionPatience());
    if (!connection || (*connection)->Peer().address == control_->Peer().address) return connection;
  }
  return Status{Error::Protocol, "The data connection does not come from the server."};
}

Result<Client::Transfer> Client::BeginTransfer(const std::string& command, DataType type) {
  if (!Connected()) return Status{Error::Network, "Not connected."};
  if (Status status = SelectType(type); !status) return status;

  Transfer transfer;
  Result<std::unique_ptr<Listener>> listener{nullptr};
  if (options_.passive || options_.socks) {
    auto connection = OpenPassive();
    if (!connection) return connection.Outcome();
    transfer.connection = std::move(*connection);
  } else if (!(listener = OpenActive())) {
    return listener.Outcome();
  }

  if (network_.Stopped()) return StoppedByUser();
  if (Status sent = Send(command); !sent) return sent;
  const auto reply = Receive(SessionPatience());
  if (!reply) return reply.Outcome();
  if (reply->Completed()) return Transfer{};
  if (!reply->Preliminary()) return Refusal(*reply);
  transfer.announcedSize = ParseAnnouncedSize(reply->Message());

  if (*listener) {
    auto connection = AcceptFromServer(**listener);
    (*listener).reset();
    if (!connection) return EndTransfer(transfer, connection.Outcome());
    transfer.connection = std::move(*connection);
  }
  return transfer;
}

// Closes the data connection and takes the one reply that the server still owes.
Status Client::EndTransfer(Transfer& transfer, Status outcome) {
  if (!outcome && transfer.connection) transfer.connection->Abandon();
  transfer.connection.reset();
  const auto reply = ReceiveFinal(outcome ? SessionPatience() : kAfterBreak);
  // The server's own reason for a broken connection says more than the socket's.
  const bool serverKnowsBest = outcome || outcome.Kind() == Error::Network;
  if (reply && !reply->Completed() && serverKnowsBest) return Refusal(*reply);
  return outcome ? reply.Outcome() : outcome;
}

Result<std::uint64_t> Client::ReceiveData(Transfer& transfer, ByteSink& sink, bool reportProgress) {
  const std::span<char> block = Block();
  std::uint64_t done = 0;
  Status status;
  while (status) {
    const auto count = transfer.connection->Read(block, SessionPatience());
    status = count.Outcome();
    if (!count || *count == 0) break;
    status = sink.Write({block.data(), *count});
    done += *count;
    if (reportProgress && hooks_.progress) hooks_.progress(done, transfer.announcedSize);
  }
  if (status = EndTransfer(transfer, status); !status) return status;
  return done;
}

Result<std::uint64_t> Client::SendData(Transfer& transfer, ByteSource& source) {
  const std::span<char> block = Block();
  std::uint64_t done = 0;
  Status status;
  while (status) {
    const auto count = source.Read(block);
    status = count.Outcome();
    if (!count || *count == 0) break;
    status =
        network_.Stopped() ? StoppedByUser() : transfer.connection->Write({block.data(), *count}, SessionPatience());
    done += *count;
    if (hooks_.progress) hooks_.progress(done, std::nullopt);
  }
  if (status = EndTransfer(transfer, status); !status) return status;
  return done;
}

Result<std::string> Client::Listing(const std::string& verb, const std::string& argument) {
  auto transfer = BeginTransfer(argument.empty() ? verb : verb + ' ' + argument, DataType::Ascii);
  if (!transfer) return transfer.Outcome();
  ListingSink listing;
  if (transfer->connection) {
    if (const auto received = ReceiveData(*transfer, listing, false); !received) return received.Outcome();
  }
  return hooks_.fromServer ? hooks_.fromServer(listing.text) : std::move(listing.text);
}

Result<std::uint64_t> Client::Download(const std::string& path, DataType type, ByteSink& file,
                                       std::optional<std::uint64_t> expectedSize) {
  auto transfer = BeginTransfer("RETR " + path, type);
  if (!transfer) return transfer.Outcome();
  if (!transfer->connection) return Status{Error::Protocol, "The server did not send the file."};
  // The server's word at the start of the transfer is the latest.
  if (!transfer->announcedSize) transfer->announcedSize = expectedSize;
  const auto received = ReceiveData(*transfer, file, true);
  // A text's size on the server says nothing about its size on the wire. A server may end the data
  // connection early and still report success.
  const std::uint64_t announced = transfer->announcedSize.value_or(0);
  if (received && type != DataType::Ascii && *received < announced)
    return Status{Error::Protocol, "The server sent only a part of the file: " + std::to_string(*received) + " of " +
                                       std::to_string(announced) + " bytes."};
  return received;
}

Result<std::uint64_t> Client::Upload(const std::string& path, DataType type, StoreMode mode, ByteSource& file) {
  auto transfer = BeginTransfer((mode == StoreMode::Append ? "APPE " : "STOR ") + path, type);
  if (!transfer) return transfer.Outcome();
  if (!transfer->connection) return Status{Error::Protocol, "The server did not take the file."};
  return SendData(*transfer, file);
}

}  // namespace ftp
