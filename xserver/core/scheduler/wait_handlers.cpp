/*
 * Keeps the registered pairs of handlers in a list and calls them around each wait. Removal only
 * marks an entry; it is erased once no handler is running, so a handler can remove itself or
 * another while the list is being walked.
 */
#include "xserver/core/scheduler/wait_handlers.h"

#include <list>

#include "xserver/core/records/screen.h"

namespace xserver {
namespace {

struct Handlers {
  WaitHandlerId id;
  BlockProc block;
  WakeupProc wakeup;
  bool deleted = false;
};

std::list<Handlers> handlers;
unsigned lastId = 0;
// Counts calls within calls, so that only the outermost one erases entries.
int callDepth = 0;

void DropDeleted() {
  if (callDepth == 0) handlers.remove_if([](const Handlers& entry) { return entry.deleted; });
}

}  // namespace

WaitHandlerId RegisterBlockAndWakeupHandlers(BlockProc block, WakeupProc wakeup) {
  try {
    handlers.push_back({WaitHandlerId{++lastId}, std::move(block), std::move(wakeup)});
  } catch (const std::bad_alloc&) {
    return WaitHandlerId::None;
  }
  InterruptWait();
  return handlers.back().id;
}

void RemoveBlockAndWakeupHandlers(WaitHandlerId id) {
  for (Handlers& entry : handlers) entry.deleted |= entry.id == id;
  DropDeleted();
}

void InitBlockAndWakeupHandlers() {
  for (Handlers& entry : handlers) entry.deleted = true;
  DropDeleted();
}

void BlockHandler(WaitRequest& wait) {
  ++callDepth;
  if (ScreenRec* screen = screenInfo.screen) screen->BlockHandler(*screen, screen->blockData, wait);
  // A handler registered during this walk joins the end of the list and is still called in it.
  for (const Handlers& entry : handlers) {
    if (!entry.deleted && entry.block) entry.block(wait);
  }
  --callDepth;
  DropDeleted();
}

void WakeupHandler(int result, SocketSet& readable) {
  ++callDepth;
  // Not a reverse iterator: that would lose its place when a handler registers another.
  for (auto entry = handlers.end(); entry != handlers.begin();) {
    // Going backwards, the walk does not reach a handler registered meanwhile; its first wakeup is
    // in a later call.
    --entry;
    if (!entry->deleted && entry->wakeup) entry->wakeup(result, readable);
  }
  if (ScreenRec* screen = screenInfo.screen) screen->WakeupHandler(*screen, screen->wakeupData, result, readable);
  --callDepth;
  DropDeleted();
}

}  // namespace xserver
