#include "terminal/connect/install.h"

#include "terminal/connect/channels/channels.h"
#include "terminal/engine/emulator.h"

namespace terminal {

void InstallConnect() {
  Engine().hooks.Transmit = [](std::string_view bytes) {
    HostChannelWrite(bytes);
    FlushChannel(kHostChannel);
  };
}

}  // namespace terminal
