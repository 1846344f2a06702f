// The commands of the command language that need the terminal's services, and the services that the interpreter asks
// of the program. Each family installs its handlers.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "terminal/common/settings/settings.h"
#include "terminal/connect/files/file_request.h"

namespace terminal::ycl {

// Gives a setting a value for the length of a scope, without the change handler.
class ScopedSetting {
 public:
  ScopedSetting(SettingId id, SettingValue value) : id_(id), earlier_(GetSetting(id)) { SetSettingInternal(id, value); }
  ~ScopedSetting() { SetSettingInternal(id_, earlier_); }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  SettingId id_;
  int earlier_;
};

void InstallHostCommands();
void InstallFileCommands();
void InstallConnectionCommands();
void InstallProgramCommands();
void InstallSettingCommands();
void InstallTransferCommands();
// False, after telling the user, while a transfer server that a script started or the transfer dialog holds the
// connection: the program may not close then.
bool ConfirmNoTransferRunning();
// Disconnects and stops the transfer server that SERVER started, if one runs.
void StopTransferServer();
void InstallUtilityCommands();
void InstallKeyCommands();

// The features of ENABLE and DISABLE that a setting switches, in the order in which VERIFY lists them.
struct FeatureSetting {
  std::string_view word;
  SettingId id;
};
std::span<const FeatureSetting> FeatureSettings();

// VERIFY, which the utility commands run.
class Statement;
void Verify(Statement& s);

// Gives the file dialog that the next OpenChannel may show the title and the button text of these text ids, and the
// kind of prompt that it is; without a kind the channel's file decides.
void NameFileDialog(int titleId, int buttonId, std::optional<PromptKind> kind = std::nullopt);
// For the statements that open no channel: an empty name ("{}") is asked for in the file dialog that they name.
// False when the user cancels.
bool AskForEmptyName(std::string& name, int titleId, int buttonId, PromptKind kind);

// Pumps messages while a command waits; true when the script must stop. Without `block` it returns at once when no
// message waits.
bool PumpWhileBusy(bool block);
// Text of the host's character set in the local one.
std::string HostToLocal(std::string_view host);
// Host text shown as if the host had sent it.
void DisplayThroughEmulator(std::string_view text);
// Takes what the host has sent and passes it on to the display, or to the log alone when the display is quiet. Gives
// the number of bytes left unprocessed at the end, because the screen became held.
size_t PassOnHostBytes(std::string_view bytes);

}  // namespace terminal::ycl

namespace terminal {

// Wires the command language into the program: its hooks, its commands and the ways in.
void InstallCommandLanguage();

}  // namespace terminal
