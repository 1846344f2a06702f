// Modems on serial lines, driven with the standard Hayes commands. A request talks to the modem on the port that the
// connection has open. While it waits for the modem's answers windows are repainted, and the Escape key cancels.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "terminal/companions/vcomNGx/connection.h"

namespace terminal::vcom {

enum class SpeakerMode { Off = 0, UntilConnected = 1, AlwaysOn = 2 };  // the digit of ATM
enum class SpeakerVolume { Low = 0, Medium = 1, High = 2 };

// What a caller gives for a request; what is left out takes the modem's own or the library's default.
struct ModemCall {
  Connection* connection = nullptr;
  HWND owner = nullptr;  // told the errors, when there is one
  std::string number;
  std::string initText;  // with or without its leading "AT"; without one the modem is reset with ATZ
  std::string description;
  std::optional<int> answerTimeoutSeconds;
  std::optional<int> retries;
  std::optional<int> retryIntervalSeconds;
  std::optional<SpeakerVolume> volume;
  std::optional<SpeakerMode> speakerMode;
  bool speakerOffAfterRedial = false;
  bool ignoreModemErrors = false;  // the modem's ERROR to the set-up commands does not stop the request
};

// The library's own defaults for what a request leaves out, which the modem dialog sets and the connection directory
// keeps across runs. What none has set is the modem's own.
struct ModemDefaults {
  std::string initText;
  std::optional<int> answerTimeoutSeconds;
  std::optional<int> retries;
  std::optional<int> retryIntervalSeconds;
  std::optional<SpeakerVolume> volume;
  std::optional<SpeakerMode> speakerMode;
  bool speakerOffAfterRedial = false;
  bool ignoreModemErrors = false;

  bool operator==(const ModemDefaults&) const = default;
};

inline constexpr int kLongestModemSeconds = 3600;
inline constexpr int kMostModemRetries = 99;
inline constexpr size_t kLongestInitText = 80;

// No line end or other control can hide a further command in a text that reaches the modem as it stands.
bool IsModemCommandText(std::string_view text);

ModemDefaults ReadModemDefaults();
bool SaveModemDefaults(const ModemDefaults& defaults);
// What the call gives, with the defaults in the places that it leaves out.
ModemCall WithModemDefaults(ModemCall call, const ModemDefaults& defaults);

// Dials the number and waits until the modem reports the connection, redialling a busy or silent line as asked.
Error Dial(const ModemCall& call);
// Waits for the phone to ring and answers the call.
Error WaitForCall(const ModemCall& call);
// Puts the modem on hook, from the command state or back from the online state.
Error HangUpModem(const ModemCall& call);

// Serial lines may have a modem on them; network connections have none.
bool IsModemTransport(const Connection& connection);

// False while a request is talking to the modem, so that a nested one cannot break in.
bool IsModemLineFree();

}  // namespace terminal::vcom
