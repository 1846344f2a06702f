// Waiting for sockets. Sockets of different libraries cannot wait together, so those are polled in turn.
#include <algorithm>
#include <atomic>
#include <utility>

#include "xserver/core/platform/platform.h"
#include "xserver/core/transport/socket_table.h"

namespace xserver {
namespace {

using Handle = SocketLibrary::Handle;
using HandleSets = SocketLibrary::HandleSets;

// Polling starts eagerly and slows down as the wait goes on.
constexpr uint32_t kEagerPollMillis = 1;
constexpr uint32_t kIdlePollMillis = 100;
constexpr uint32_t kLowerPriorityAfterMillis = 100;
constexpr uint32_t kIdleAfterMillis = 1000;

constexpr std::pair<SocketSet SelectSets::*, std::vector<Handle> HandleSets::*> kKinds[] = {
    {&SelectSets::read, &HandleSets::read},
    {&SelectSets::write, &HandleSets::write},
    {&SelectSets::except, &HandleSets::except},
};

// Sockets that one call can wait for.
struct Group {
  SocketLibrary* library;
  bool apart;
  SocketSet sockets;
  HandleSets handles;
};

struct Wait {
  std::vector<Group> groups;
  std::array<Handle, kMaxSockets> handleOf{};
  unsigned changeCount = 0;
};

std::atomic<bool> interrupted = false;
thread_local bool lastPollTimedOut = false;

Group& GroupOf(const SocketEntry& entry, std::vector<Group>& groups) {
  const bool apart = entry.library->SelectsApart(entry.transport);
  for (Group& group : groups) {
    if (group.library == entry.library && group.apart == apart) return group;
  }
  return groups.emplace_back(Group{entry.library, apart});
}

// Sockets that are not open are left out.
Wait Translate(const SelectSets& sets) {
  const std::scoped_lock lock{socketTable.mutex};
  Wait wait{.changeCount = socketTable.changeCount};
  for (const auto& [sockets, handles] : kKinds) {
    for (const int socket : sets.*sockets) {
      const SocketEntry& entry = socketTable.entries[socket];
      if (!entry.library) continue;
      Group& group = GroupOf(entry, wait.groups);
      group.sockets.Add(socket);
      (group.handles.*handles).push_back(entry.handle);
      wait.handleOf[socket] = entry.handle;
    }
  }
  return wait;
}

// After an open or a close an index may mean another socket, so the results are of no use. The table is locked.
bool IsStale(const Wait& wait) { return socketTable.changeCount != wait.changeCount; }

// Puts the group's ready sockets into the sets, walking the open sockets. The table is locked.
void NoteReady(const Wait& wait, const Group& group, const HandleSets& result, SelectSets& ready) {
  for (const auto& [sockets, handles] : kKinds) {
    if ((result.*handles).empty()) continue;
    for (const int socket : socketTable.openSockets) {
      if (group.sockets.Has(socket))
        (ready.*sockets).Set(socket, std::ranges::count(result.*handles, wait.handleOf[socket]) != 0);
    }
  }
}

bool SelectGroup(const Group& group, std::optional<uint32_t> timeout, bool interruptible, HandleSets& result) {
  result = group.handles;
  if (group.library->Select(result, timeout, interruptible)) return true;
  SetTransLastError(group.library->LastError());
  return false;
}

// One library waits by itself, outside the lock.
bool SelectOne(const Wait& wait, std::optional<uint32_t> timeout, bool interruptible, SelectSets& ready) {
  HandleSets result;
  if (!SelectGroup(wait.groups[0], timeout, interruptible, result)) return false;
  const std::scoped_lock lock{socketTable.mutex};
  if (!IsStale(wait)) NoteReady(wait, wait.groups[0], result, ready);
  return true;
}

// Several libraries are polled in turn, under the lock, which is left only to sleep between the rounds.
bool Poll(const Wait& wait, std::optional<uint32_t> timeout, bool interruptible, SelectSets& ready) {
  const uint32_t start = SystemTickCount();
  const bool idle = std::exchange(lastPollTimedOut, false);
  std::unique_lock lock{socketTable.mutex};
  while (!IsStale(wait)) {
    for (const Group& group : wait.groups) {
      HandleSets result;
      if (!SelectGroup(group, 0, false, result)) return false;
      NoteReady(wait, group, result, ready);
    }
    if (ready.Count() != 0 || timeout == 0u || (interruptible && interrupted)) return true;
    const uint32_t waited = SystemTickCount() - start;
    lastPollTimedOut = timeout && waited >= *timeout;
    if (lastPollTimedOut) return true;
    const bool slow = idle || waited >= kIdleAfterMillis;
    lock.unlock();
    SleepMillis(slow ? kIdlePollMillis : kEagerPollMillis, !slow && waited >= kLowerPriorityAfterMillis);
    lock.lock();
  }
  return true;
}

int Select(SelectSets& sets, std::optional<uint32_t> timeout, bool interruptible) {
  const Wait wait = Translate(std::exchange(sets, {}));
  if (wait.groups.empty() && !interruptible) {
    SetTransLastError(SocketError::BadSocket);
    return -1;
  }
  const bool oneCall = wait.groups.size() == 1 && (!interruptible || wait.groups[0].library->CanInterruptSelect());
  const bool succeeded =
      oneCall ? SelectOne(wait, timeout, interruptible, sets) : Poll(wait, timeout, interruptible, sets);
  return succeeded ? sets.Count() : -1;
}

}  // namespace

int TransSelect(SelectSets& sets, std::optional<uint32_t> timeoutMillis) {
  const int result = Select(sets, timeoutMillis, false);
  if (result < 0) FailSocketOperation(TransLastError(), SocketOperation::Select);
  return result;
}

int TransSelectInterruptible(SelectSets& sets, uint32_t timeoutMillis) {
  const int result = Select(sets, timeoutMillis, true);
  interrupted = false;
  return result;
}

void TransInterruptSelect() {
  interrupted = true;
  SocketLibrary* last = nullptr;
  for (const Transport transport : {Transport::Tcp, Transport::Loopback, Transport::DECnet}) {
    SocketLibrary* library = socketTable.LibraryOf(transport);
    if (library && library != std::exchange(last, library)) library->InterruptSelect();
  }
}

}  // namespace xserver
