/*
 * Fills the hooks through which the emulator sends bytes and starts Zmodem transfers, and the
 * setting store checks extension lists. The hooks hold no state, so they can run whenever the
 * emulator or the store calls them.
 */
#include "terminal/connect/install.h"

#include "terminal/common/app_state.h"
#include "terminal/common/settings/setting_hooks.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/library_transfer/transfer_commands.h"
#include "terminal/connect/library_transfer/transfer_options.h"
#include "terminal/engine/emulator.h"

namespace terminal {

void InstallConnect() {
  Engine().hooks.Transmit = [](std::string_view bytes) {
    HostChannelWrite(bytes);
    FlushChannel(kHostChannel);
  };
  // Ignored while a transfer runs, so a start sequence within its data opens no second one.
  Engine().hooks.ZmodemAutoStart = [] {
    if (App().state.Has(AppState::Transfer)) return;
    DiscardHostInput();
    RunHostStartedTransfer(false, true);
  };
  SettingStoreHooks().RefusesExtensionList = [](SettingId id, std::string_view list) {
    return !MatchTransferFileType(list, id);
  };
}

}  // namespace terminal
