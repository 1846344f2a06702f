// The client side of the Telnet protocol (RFC 854) with the options a terminal needs: binary,
// echo, suppress go-ahead, terminal type and window size. It does no I/O: the owner feeds it what
// the socket delivered and sends what collects in Outgoing().
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace telnet {

constexpr std::uint16_t kDefaultPort = 23;

enum class Command : std::uint8_t {
  EndSubnegotiation = 240,
  NoOperation = 241,
  DataMark = 242,
  Break = 243,
  InterruptProcess = 244,
  AbortOutput = 245,
  AreYouThere = 246,
  GoAhead = 249,
  BeginSubnegotiation = 250,
  Will = 251,
  Wont = 252,
  Do = 253,
  Dont = 254,
  InterpretAsCommand = 255,
};

enum class Option : std::uint8_t {
  Binary = 0,
  Echo = 1,
  SuppressGoAhead = 3,
  TerminalType = 24,
  WindowSize = 31,
};

struct Preferences {
  std::string terminalType = "vt100";
  bool initiate = false;             // offer the options instead of waiting for the host to ask
  bool binary = false;               // ask for binary transmission in both directions
  bool reportWindowSize = true;      // agree to the window-size option
  bool lineFeedAfterReturn = false;  // a lone CR travels as CR LF rather than CR NUL
};

// Typed text follows the host's line-end convention; file data must arrive byte for byte.
enum class Payload { Text, Exact };

class Client {
 public:
  explicit Client(Preferences preferences = {});

  // Takes changed preferences and negotiates the difference.
  void SetPreferences(Preferences preferences);
  void SetWindowSize(std::uint16_t columns, std::uint16_t rows);

  // Removes the protocol from received bytes, in place, and gives the length of the data left.
  // A command may be split anywhere between calls.
  std::size_t Decode(std::span<char> bytes);

  void Send(std::string_view data, Payload payload = Payload::Text);
  void Send(Command command);

  // What must go to the socket; the owner erases what it has sent.
  std::string& Outgoing() { return outgoing_; }

  bool HostEchoes() const { return Enabled(host_, Option::Echo); }

 private:
  enum class State { Data, AfterReturn, Command, Verb, Subnegotiation, SubnegotiationCommand };
  enum class Agreement : std::uint8_t { No, Yes, WantYes, WantNo };

  // The options of one end of the connection, and the verbs with which we speak about them.
  struct Side {
    Command accept;
    Command refuse;
    std::array<Agreement, 256> options{};
  };

  static bool Enabled(const Side& side, Option option);
  bool Acceptable(const Side& side, Option option) const;
  void Request(Side& side, Option option, bool enable);
  void Negotiate(Side& side, Option option, bool enable);
  void SendVerb(Command verb, Option option);
  void SendSubnegotiation(Option option, std::string_view parameters);
  void SendWindowSize();
  void FinishSubnegotiation();
  bool Step(char byte);
  bool StepCommand(Command command);

  Preferences preferences_;
  Side local_{Command::Will, Command::Wont};
  Side host_{Command::Do, Command::Dont};
  State state_ = State::Data;
  Command verb_ = Command::NoOperation;
  std::string subnegotiation_;
  std::string outgoing_;
  std::uint16_t columns_ = 80;
  std::uint16_t rows_ = 24;
};

}  // namespace telnet
