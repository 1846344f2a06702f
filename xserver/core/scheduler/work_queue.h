// Work that the select thread runs at the top of each of its cycles, and clients that sleep until
// such work is done.
#pragma once

#include <functional>

#include "xserver/core/support/hook.h"

namespace xserver {

struct ClientRec;

// Gives true when it is done; otherwise it is called again later.
using WorkProc = std::function<bool(ClientRec*)>;

// The client may be null. When it is closed, its procedures run one last time. False when there is no memory for it.
bool QueueWorkProc(WorkProc procedure, ClientRec* client = nullptr);
bool WorkPending();
void ProcessWorkQueue();
void ProcessWorkQueueZombies();

// Stops reading from the client. `resume` is what ClientSignal queues; it ends with ClientWakeup. False when there is
// no memory for it; the client is then read as before.
bool ClientSleep(ClientRec& client, WorkProc resume);
// False when the client is not asleep, or its procedure could not be queued.
bool ClientSignal(ClientRec& client);
// Reads from the client again, or frees it when it went away meanwhile.
void ClientWakeup(ClientRec& client);
bool ClientIsAsleep(const ClientRec& client);
// CloseDownClient, which the select thread leaves to the main thread.
void CloseDownClientOnMainThread(ClientRec& client);

// Work procedures run on the select thread, but closing a client may destroy its windows, which belong to the main
// thread. Such work waits there for the end of the main thread's next pass.
inline Hook<bool()> OnSelectThread;
void QueueMainThreadWork(std::function<void()> work);
void ProcessMainThreadWork();

// Forgets all work and all sleepers, at the end of a generation.
void ResetWorkQueue();

}  // namespace xserver
