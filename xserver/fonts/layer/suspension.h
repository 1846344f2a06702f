// Requests that may have to wait for a font server. The client sleeps meanwhile, and other clients are served.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "xserver/core/scheduler/work_queue.h"
#include "xserver/fonts/element/font_path_element.h"

namespace xserver {

enum class Progress { Done, Suspended };

// `operation.Resume()` is called each time the client is signalled, even when it has gone, until it gives Done.
template <class Operation>
void SleepUntilDone(ClientRec& client, Operation operation) {
  const auto waiting = std::make_shared<std::optional<Operation>>(std::move(operation));
  ClientSleep(client, [waiting, &client](ClientRec*) {
    if (*waiting && (*waiting)->Resume() == Progress::Done) {
      waiting->reset();
      ClientWakeup(client);
    }
    return true;
  });
}

template <class Operation>
void RunOrSleep(ClientRec& client, Operation operation) {
  if (operation.Resume() == Progress::Suspended) SleepUntilDone(client, std::move(operation));
}

}  // namespace xserver
