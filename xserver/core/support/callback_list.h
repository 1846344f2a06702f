// Lists of procedures that are told of an event, newest first, such as the list that hears of every change of a
// client's state. A procedure may add and delete entries, its own included, while the list is being called; an entry
// deleted during a call is not called after that, since the data it was given may be gone.
//
// Every list is recorded with the manager, which deletes them all at the end of each generation.
#pragma once

namespace xserver {

struct CallbackListRec;
using CallbackListPtr = CallbackListRec*;

using CallbackProcPtr = void (*)(CallbackListPtr* list, void* data, void* callData);

// The operations of a list; a creator may give its own in place of the usual ones.
struct CallbackFuncsRec {
  bool (*AddCallback)(CallbackListPtr* list, CallbackProcPtr callback, void* data);
  bool (*DeleteCallback)(CallbackListPtr* list, CallbackProcPtr callback, void* data);
  void (*CallCallbacks)(CallbackListPtr* list, void* callData);
  void (*DeleteCallbackList)(CallbackListPtr* list);
};

struct CallbackRec {
  CallbackProcPtr proc = nullptr;
  void* data = nullptr;
  bool deleted = false;
  CallbackRec* next = nullptr;
};

struct CallbackListRec {
  CallbackFuncsRec funcs{};
  int inCallback = 0;           // the depth of calls in progress
  bool deleted = false;         // the list is to be deleted when the calls are over
  int numDeleted = 0;           // entries marked deleted during the calls
  CallbackRec* list = nullptr;  // newest first
};

// The usual operations.
extern const CallbackFuncsRec kDefaultCallbackFuncs;

// Makes the list and records it with the manager; `funcs` null takes the usual operations. False when there is no
// memory.
bool CreateCallbackList(CallbackListPtr* list, const CallbackFuncsRec* funcs);
// Makes the list at the first use. False when there is no memory.
bool AddCallback(CallbackListPtr* list, CallbackProcPtr callback, void* data);
// False when the list has no such entry.
bool DeleteCallback(CallbackListPtr* list, CallbackProcPtr callback, void* data);
void CallCallbacks(CallbackListPtr* list, void* callData);
// Empties the caller's variable; during a call the list goes when the call is over.
void DeleteCallbackList(CallbackListPtr* list);
// Deletes every recorded list.
void DeleteCallbackManager();

}  // namespace xserver
