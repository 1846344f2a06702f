// Modems on serial lines, driven with the standard Hayes commands. A request talks to the modem on the port that the
// connection has open. While it waits for the modem's answers windows are repainted, and the Escape key cancels.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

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

// What the library takes for the parts of a request that its caller leaves out; the user sets them in the modem
// dialog. A volume or speaker mode left out here is the modem's own.
struct ModemDefaults {
  std::string initText;
  int answerTimeoutSeconds = 60;
  int retries = 0;
  int retryIntervalSeconds = 5;
  std::optional<SpeakerVolume> volume;
  std::optional<SpeakerMode> speakerMode;

  bool operator==(const ModemDefaults&) const = default;
};

struct ModemLimits {
  int lowest;
  int highest;
};
inline constexpr ModemLimits kAnswerTimeoutLimits{1, 255};
inline constexpr ModemLimits kRetryLimits{0, 99};
inline constexpr ModemLimits kRetryIntervalLimits{0, 255};

ModemDefaults LoadModemDefaults();
// False when a value is out of its limits or the initialisation text holds a control character; nothing is stored.
bool SaveModemDefaults(const ModemDefaults& defaults);
// Fills what the call leaves out from the defaults.
ModemCall WithModemDefaults(ModemCall call, const ModemDefaults& defaults);
bool IsModemCommandText(std::string_view text);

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

// The modems that Windows has installed, by their names of at most 63 characters.
std::vector<std::string> InstalledModems();
// A modem device for a connection of the transport "Modem": the only one installed, or, when there are several and
// `ask` allows it, the one that the user chooses (else the first). 1 with the name, 0 when none was chosen, negative
// when the installed modems cannot be read.
int ChooseModemDevice(HWND owner, bool ask, std::string& name);

}  // namespace terminal::vcom
