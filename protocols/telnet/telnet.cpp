#include "protocols/telnet/telnet.h"

#include <cstring>
#include <utility>

namespace telnet {
namespace {

constexpr char kEscape = static_cast<char>(Command::InterpretAsCommand);
constexpr char kTerminalTypeIs = 0;
constexpr char kTerminalTypeSend = 1;
constexpr std::size_t kLongestSubnegotiation = 64;

}  // namespace

Client::Client(Preferences preferences) { SetPreferences(std::move(preferences)); }

void Client::SetPreferences(Preferences preferences) {
  const Preferences before = std::exchange(preferences_, std::move(preferences));
  if (preferences_.binary != before.binary) {
    Request(local_, Option::Binary, preferences_.binary);
    Request(host_, Option::Binary, preferences_.binary);
  }
  if (preferences_.initiate && !before.initiate) {
    Request(host_, Option::SuppressGoAhead, true);
    Request(host_, Option::Echo, true);
    Request(local_, Option::TerminalType, true);
    Request(local_, Option::WindowSize, preferences_.reportWindowSize);
  }
  if (preferences_.reportWindowSize != before.reportWindowSize) {
    Request(local_, Option::WindowSize, preferences_.reportWindowSize);
  }
}

void Client::SetWindowSize(std::uint16_t columns, std::uint16_t rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  SendWindowSize();
}

std::size_t Client::Decode(std::span<char> bytes) {
  std::size_t kept = 0;
  std::size_t next = 0;
  while (next < bytes.size()) {
    if (state_ == State::Data) {
      const std::size_t start = next;
      while (next < bytes.size() && bytes[next] != kEscape && bytes[next] != '\r') ++next;
      if (kept != start) std::memmove(&bytes[kept], &bytes[start], next - start);
      kept += next - start;
      if (next == bytes.size()) break;
    }
    const char byte = bytes[next++];
    if (Step(byte)) bytes[kept++] = byte;
  }
  return kept;
}

// Gives true when the byte is data.
bool Client::Step(char byte) {
  switch (state_) {
    case State::AfterReturn:
      state_ = State::Data;
      if (byte == '\0') return false;
      [[fallthrough]];
    case State::Data:
      if (byte == kEscape) state_ = State::Command;
      if (byte == '\r' && !Enabled(host_, Option::Binary)) state_ = State::AfterReturn;
      return byte != kEscape;
    case State::Command:
      return StepCommand(static_cast<Command>(byte));
    case State::Verb:
      state_ = State::Data;
      Negotiate(verb_ == Command::Will || verb_ == Command::Wont ? host_ : local_, static_cast<Option>(byte),
                verb_ == Command::Will || verb_ == Command::Do);
      return false;
    case State::Subnegotiation:
      if (byte == kEscape) {
        state_ = State::SubnegotiationCommand;
      } else if (subnegotiation_.size() < kLongestSubnegotiation) {
        subnegotiation_ += byte;
      }
      return false;
    case State::SubnegotiationCommand:
      if (byte == kEscape) {
        state_ = State::Subnegotiation;
        return false;
      }
      // Any command ends the parameters, so that a host that forgets the end cannot mute us.
      FinishSubnegotiation();
      return StepCommand(static_cast<Command>(byte));
  }
  return false;
}

bool Client::StepCommand(Command command) {
  state_ = State::Data;
  if (command == Command::BeginSubnegotiation) {
    subnegotiation_.clear();
    state_ = State::Subnegotiation;
  } else if (command >= Command::Will && command <= Command::Dont) {
    verb_ = command;
    state_ = State::Verb;
  }
  return command == Command::InterpretAsCommand;
}

void Client::FinishSubnegotiation() {
  const std::string request{static_cast<char>(Option::TerminalType), kTerminalTypeSend};
  if (subnegotiation_ == request && Enabled(local_, Option::TerminalType)) {
    SendSubnegotiation(Option::TerminalType, kTerminalTypeIs + preferences_.terminalType);
  }
}

bool Client::Enabled(const Side& side, Option option) {
  return side.options[static_cast<std::size_t>(option)] == Agreement::Yes;
}

bool Client::Acceptable(const Side& side, Option option) const {
  if (option == Option::Binary || option == Option::SuppressGoAhead) return true;
  if (&side == &host_) return option == Option::Echo;
  if (option == Option::WindowSize) return preferences_.reportWindowSize;
  return option == Option::TerminalType;
}

void Client::Request(Side& side, Option option, bool enable) {
  Agreement& agreement = side.options[static_cast<std::size_t>(option)];
  if (agreement != (enable ? Agreement::No : Agreement::Yes)) return;
  agreement = enable ? Agreement::WantYes : Agreement::WantNo;
  SendVerb(enable ? side.accept : side.refuse, option);
}

// Only a request that changes something is answered, which keeps both ends out of a loop.
void Client::Negotiate(Side& side, Option option, bool enable) {
  Agreement& agreement = side.options[static_cast<std::size_t>(option)];
  const Agreement before = agreement;
  const bool agreed = enable && before != Agreement::WantNo && Acceptable(side, option);
  agreement = agreed ? Agreement::Yes : Agreement::No;
  if (before == (enable ? Agreement::No : Agreement::Yes)) {
    SendVerb(agreed ? side.accept : side.refuse, option);
  }
  if (agreed && before != Agreement::Yes && option == Option::WindowSize) SendWindowSize();
}

void Client::Send(std::string_view data, Payload payload) {
  const bool padReturns = !Enabled(local_, Option::Binary);
  const bool text = payload == Payload::Text;
  for (std::size_t i = 0; i < data.size(); ++i) {
    outgoing_ += data[i];
    if (data[i] == kEscape) outgoing_ += kEscape;
    if (data[i] != '\r' || !padReturns) continue;
    if (text && data.substr(i + 1).starts_with('\n')) continue;
    outgoing_ += text && preferences_.lineFeedAfterReturn ? '\n' : '\0';
  }
}

void Client::Send(Command command) {
  outgoing_ += kEscape;
  outgoing_ += static_cast<char>(command);
}

void Client::SendVerb(Command verb, Option option) {
  Send(verb);
  outgoing_ += static_cast<char>(option);
}

void Client::SendSubnegotiation(Option option, std::string_view parameters) {
  SendVerb(Command::BeginSubnegotiation, option);
  for (const char byte : parameters) outgoing_.append(byte == kEscape ? 2 : 1, byte);
  Send(Command::EndSubnegotiation);
}

void Client::SendWindowSize() {
  if (!Enabled(local_, Option::WindowSize)) return;
  const std::string size{static_cast<char>(columns_ >> 8), static_cast<char>(columns_), static_cast<char>(rows_ >> 8),
                         static_cast<char>(rows_)};
  SendSubnegotiation(Option::WindowSize, size);
}

}  // namespace telnet
