#include "xserver/ext/support/sleep_until.h"

#include "xserver/core/connection/client_io.h"
#include "xserver/core/scheduler/timer.h"

namespace xserver {
namespace {

const PrivateKey<ClientRec, Timer> wakeTimerKey;

}  // namespace

void ClientSleepFor(ClientRec& client, uint32_t delay) {
  if (delay == 0) return;
  IgnoreClient(client);
  wakeTimerKey.GetOrEmplace(client).Set(delay, [&client](Time) {
    if (!client.clientGone) AttendClient(client);
    return 0u;
  });
}

}  // namespace xserver
