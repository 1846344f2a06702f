#include "xserver/core/scheduler/work_queue.h"

#include <algorithm>
#include <list>
#include <map>
#include <vector>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/scheduler/wait_handlers.h"

namespace xserver {
namespace {

struct Work {
  WorkProc procedure;
  ClientRec* client;
  bool running = false;  // a procedure can lead to another pass over the queue
  bool resumesSleeper = false;
};

std::list<Work> queue;
std::map<const ClientRec*, WorkProc> sleepers;
std::vector<std::function<void()>> mainThreadWork;

bool IsZombie(const Work& work) { return work.client && work.client->clientGone; }

void RunWork(bool onlyZombies) {
  for (auto work = queue.begin(); work != queue.end();) {
    if (work->running || (onlyZombies && !IsZombie(*work))) {
      ++work;
      continue;
    }
    work->running = true;
    const bool done = work->procedure(work->client) || onlyZombies;
    work->running = false;
    work = done ? queue.erase(work) : std::next(work);
  }
}

}  // namespace

bool QueueWorkProc(WorkProc procedure, ClientRec* client) {
  try {
    queue.push_back({std::move(procedure), client});
  } catch (const std::bad_alloc&) {
    return false;
  }
  InterruptWait();
  return true;
}

bool WorkPending() { return !queue.empty(); }

void ProcessWorkQueue() { RunWork(false); }

void ProcessWorkQueueZombies() { RunWork(true); }

bool ClientSleep(ClientRec& client, WorkProc resume) {
  try {
    sleepers[&client] = std::move(resume);
  } catch (const std::bad_alloc&) {
    return false;
  }
  IgnoreClient(client);
  return true;
}

bool ClientSignal(ClientRec& client) {
  const auto sleeper = sleepers.find(&client);
  if (sleeper == sleepers.end()) return false;
  // A second entry would resume a client that the first has woken, and perhaps freed.
  const bool queued = std::ranges::any_of(
      queue, [&](const Work& work) { return work.client == &client && work.resumesSleeper && !work.running; });
  if (queued) return true;
  if (!QueueWorkProc(sleeper->second, &client)) return false;
  queue.back().resumesSleeper = true;
  return true;
}

void ClientWakeup(ClientRec& client) {
  if (sleepers.erase(&client) == 0) return;
  std::erase_if(queue,
                [&](const Work& work) { return work.client == &client && work.resumesSleeper && !work.running; });
  if (!client.clientGone)
    AttendClient(client);
  else if (client.closeOnWakeup && !dispatchState.Ending())
    CloseDownClientOnMainThread(client);
}

void CloseDownClientOnMainThread(ClientRec& client) {
  if (!OnSelectThread()) return CloseDownClient(client);
  QueueMainThreadWork([&client, index = client.index] {
    const bool stillGone = clientTable.slots[index] == &client && client.clientGone && !ClientIsAsleep(client);
    if (stillGone && !dispatchState.Ending()) CloseDownClient(client);
  });
}

void QueueMainThreadWork(std::function<void()> work) { mainThreadWork.push_back(std::move(work)); }

void ProcessMainThreadWork() {
  for (const std::function<void()>& work : std::exchange(mainThreadWork, {})) work();
}

bool ClientIsAsleep(const ClientRec& client) { return sleepers.contains(&client); }

void ResetWorkQueue() {
  queue.clear();
  sleepers.clear();
  mainThreadWork.clear();
}

}  // namespace xserver
