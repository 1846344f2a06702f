#include "xserver/core/support/callback_list.h"

#include <new>
#include <vector>

namespace xserver {
namespace {

// Every created list and the variable that holds it; the slot of a deleted list is used again.
struct ManagedList {
  CallbackListPtr record = nullptr;
  CallbackListPtr* holder = nullptr;
};

std::vector<ManagedList> listsTable;

void FreeEntries(CallbackListRec& list) {
  while (CallbackRec* entry = list.list) {
    list.list = entry->next;
    delete entry;
  }
}

// Unlinks the entries marked deleted.
void SweepDeleted(CallbackListRec& list) {
  for (CallbackRec** link = &list.list; *link;) {
    CallbackRec* const entry = *link;
    if (entry->deleted) {
      *link = entry->next;
      delete entry;
    } else {
      link = &entry->next;
    }
  }
  list.numDeleted = 0;
}

void FreeList(CallbackListPtr* holder) {
  CallbackListPtr const record = *holder;
  for (ManagedList& slot : listsTable) {
    if (slot.record == record) slot = {};
  }
  FreeEntries(*record);
  delete record;
  *holder = nullptr;
}

bool DefaultAddCallback(CallbackListPtr* list, CallbackProcPtr callback, void* data) {
  auto* const entry = new (std::nothrow) CallbackRec{callback, data, false, (*list)->list};
  if (!entry) return false;
  (*list)->list = entry;
  return true;
}

bool DefaultDeleteCallback(CallbackListPtr* list, CallbackProcPtr callback, void* data) {
  CallbackListRec& record = **list;
  for (CallbackRec** link = &record.list; *link; link = &(*link)->next) {
    CallbackRec* const entry = *link;
    if (entry->proc != callback || entry->data != data || entry->deleted) continue;
    if (record.inCallback) {
      entry->deleted = true;
      ++record.numDeleted;
    } else {
      *link = entry->next;
      delete entry;
    }
    return true;
  }
  return false;
}

void DefaultCallCallbacks(CallbackListPtr* list, void* callData) {
  CallbackListRec& record = **list;
  ++record.inCallback;
  for (CallbackRec* entry = record.list; entry; entry = entry->next) {
    if (!entry->deleted) entry->proc(list, entry->data, callData);
  }
  if (--record.inCallback > 0) return;
  if (record.deleted) return FreeList(list);
  if (record.numDeleted) SweepDeleted(record);
}

void DefaultDeleteCallbackList(CallbackListPtr* list) {
  if ((*list)->inCallback) {
    (*list)->deleted = true;
    return;
  }
  FreeList(list);
}

}  // namespace

const CallbackFuncsRec kDefaultCallbackFuncs{DefaultAddCallback, DefaultDeleteCallback, DefaultCallCallbacks,
                                             DefaultDeleteCallbackList};

bool CreateCallbackList(CallbackListPtr* list, const CallbackFuncsRec* funcs) {
  if (!list) return false;
  auto* const record = new (std::nothrow) CallbackListRec{.funcs = funcs ? *funcs : kDefaultCallbackFuncs};
  if (!record) return false;
  for (ManagedList& slot : listsTable) {
    if (!slot.record) {
      slot = {record, list};
      *list = record;
      return true;
    }
  }
  listsTable.push_back({record, list});  // grows without fail, as the allocator's no-fail form does
  *list = record;
  return true;
}

bool AddCallback(CallbackListPtr* list, CallbackProcPtr callback, void* data) {
  if (!list) return false;
  if (!*list && !CreateCallbackList(list, nullptr)) return false;
  return (*list)->funcs.AddCallback(list, callback, data);
}

bool DeleteCallback(CallbackListPtr* list, CallbackProcPtr callback, void* data) {
  if (!list || !*list) return false;
  return (*list)->funcs.DeleteCallback(list, callback, data);
}

void CallCallbacks(CallbackListPtr* list, void* callData) {
  if (!list || !*list) return;
  (*list)->funcs.CallCallbacks(list, callData);
}

void DeleteCallbackList(CallbackListPtr* list) {
  if (!list || !*list) return;
  (*list)->funcs.DeleteCallbackList(list);
}

void DeleteCallbackManager() {
  for (const ManagedList& slot : std::vector<ManagedList>(listsTable)) {
    if (slot.record && slot.holder && *slot.holder == slot.record) DeleteCallbackList(slot.holder);
  }
  listsTable.clear();
}

}  // namespace xserver
