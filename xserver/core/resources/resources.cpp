/*
 * Keeps a resource table for each client slot in use, and one registry of type numbers, class bits
 * and delete functions that they share. The client bits of an id choose the table, so most calls
 * need no client index. Entries come in through AddResource and leave through Remove, which takes
 * them out of the table before their delete function runs. That function may free or add other
 * entries, so the loops look each entry up afresh. InitClientResources must have run for a client
 * before ids are made, checked or added for it.
 */
#include "xserver/core/resources/resources.h"

#include <algorithm>
#include <deque>
#include <new>
#include <optional>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/resources/resource_table.h"

namespace xserver {
namespace {

// The number of kPassiveGrabResource without its class bit. A further predefined type must raise
// it, or CreateNewResourceType would hand out the same number.
constexpr TypeWord kLastPredefinedType = 9;
constexpr XID kFirstServerId = 32;  // the lower ones have meanings in requests, such as PointerRoot
constexpr XID kEmergencyIdBits = 0x60000000;

struct IdRange {
  XID next = 0;
  XID end = 0;  // one past the last
};

struct ClientResources {
  ResourceTable table;
  IdRange serverMadeIds;
  XID expectedId = 0;  // above every id that the client has chosen
};

// A type word holds a number in its low bits and class bits above. Numbers grow upwards and class
// bits are taken downwards, so the two must not meet.
struct TypeRegistry {
  TypeWord lastClass = ResourceClass::NeverRetain;
  std::deque<untyped::DeleteFunction> deleteFunctions{kLastPredefinedType + 1};

  TypeWord LastType() const { return static_cast<TypeWord>(deleteFunctions.size() - 1); }
  // The mask strips lastClass and all bits above it: 0xC0000001 gives slot 1.
  untyped::DeleteFunction& DeleteFunctionOf(TypeWord type) { return deleteFunctions[type & (lastClass - 1)]; }
};

TypeRegistry types;
std::array<std::optional<ClientResources>, kMaxClients> clientResources;

ResourceTable* TableOf(XID id) {
  std::optional<ClientResources>& resources = clientResources[ClientIndexOf(id)];
  return resources ? &resources->table : nullptr;
}

ResourceRec* FindExact(XID id, TypeWord type) {
  ResourceTable* table = TableOf(id);
  return table ? table->FindExact(id, type) : nullptr;
}

ResourceRec* FindAny(XID id) {
  ResourceTable* table = TableOf(id);
  return table ? table->FindAny(id) : nullptr;
}

void DeleteValue(const ResourceRec& entry) {
  // A type without a delete function leaves its value alone. The reference survives the creation
  // of a type, because a deque growing at its end moves no element.
  if (const untyped::DeleteFunction& function = types.DeleteFunctionOf(entry.type)) function(entry.value, entry.id);
}

// The entry leaves the table first, because its delete function may use the table.
void Remove(ResourceRec& found, bool skipDelete) {
  const ResourceRec entry = TableOf(found.id)->Take(found);
  if (entry.type & ResourceClass::Cached) FlushClientCaches(entry.id);
  if (!skipDelete) DeleteValue(entry);
}

// Visits those of the client's present entries that still exist when their turn comes.
template <class Visitor>
void ForEachEntry(int clientIndex, Visitor visit) {
  if (!clientResources[clientIndex]) return;
  for (const ResourceRec& entry : clientResources[clientIndex]->table.Entries()) {
    if (ResourceRec* current = FindExact(entry.id, entry.type)) visit(*current);
  }
}

IdRange WholeServerMadeRange(int clientIndex) {
  const XID first = clientIndex == 0 ? kFirstServerId : XID(clientIndex) << kClientIdShift | kServerIdBit;
  return {first, (first | kResourceIdMask) + 1};
}

// The longest run of unused ids among those that the server makes for the client.
IdRange LongestFreeRange(int clientIndex) {
  const IdRange whole = WholeServerMadeRange(clientIndex);
  // The end stands in as a last used id, so that the run after the highest entry is counted too.
  std::vector<XID> used{whole.end};
  for (const ResourceRec& entry : clientResources[clientIndex]->table.Entries()) {
    if (entry.id >= whole.next && entry.id < whole.end) used.push_back(entry.id);
  }
  std::ranges::sort(used);
  IdRange longest;
  XID start = whole.next;
  for (const XID id : used) {
    // An id with several types is listed several times; the first test skips the repeats, where
    // the subtraction would wrap. From 32 to 50 with 34, 34 and 40 used, the runs are 2, 5 and 9
    // long, and {41, 50} wins.
    if (id > start && id - start > longest.end - longest.next) longest = {start, id};
    start = id + 1;
  }
  return longest;
}

IdRange NextServerMadeRange(int clientIndex) {
  const IdRange range = LongestFreeRange(clientIndex);
  if (range.next != range.end) return range;
  if (clientIndex == 0) ReportServerFatalError(Message::ServerIdsExhausted);
  MarkClientException(*clientTable.slots[clientIndex]);
  const XID first = XID(clientIndex) << kClientIdShift | kEmergencyIdBits;
  return {first, (first | kResourceIdMask) + 1};
}

void* CheckedValue(ClientRec& client, XID id, TypeWord type, Access access, void* value) {
  // Without a hook, any value found is granted. Absent and refused look the same to the caller:
  // null, with the id as the error value.
  if (value && (!client.CheckAccess || client.CheckAccess(client, id, type, access, value))) return value;
  client.errorValue = id;
  return nullptr;
}

}  // namespace

namespace untyped {

TypeWord CreateNewResourceType(DeleteFunction deleteFunction) {
  const TypeWord next = types.LastType() + 1;
  if (next & types.lastClass) return 0;
  try {
    types.deleteFunctions.push_back(std::move(deleteFunction));
  } catch (const std::bad_alloc&) {
    return 0;  // the table could not grow
  }
  return next;
}

void SetDeleteFunction(TypeWord type, DeleteFunction deleteFunction) {
  types.DeleteFunctionOf(type) = std::move(deleteFunction);
}

bool AddResource(XID id, TypeWord type, void* value) {
  std::optional<ClientResources>& resources = clientResources[ClientIndexOf(id)];
  if (!resources) {
    ReportServerWarning(Message::ResourceWithoutClient, id, type, reinterpret_cast<uintptr_t>(value),
                        ClientIndexOf(id));
    ReportServerFatalError(Message::ClientNotInUse);
  }
  try {
    resources->table.Add({id, type, value});
  } catch (const std::bad_alloc&) {
    // The delete function has had the value by the time the caller sees false, so the caller must
    // not free it again.
    DeleteValue({id, type, value});
    return false;
  }
  // Freeing does not lower this mark. Once the client's base + 5 is added it stands at base + 6,
  // and LegalNewID accepts the client's ids from there up without a lookup.
  if (!(id & kServerIdBit) && id >= resources->expectedId) resources->expectedId = id + 1;
  return true;
}

bool ChangeResourceValue(XID id, TypeWord type, void* value) {
  ResourceRec* entry = FindExact(id, type);
  if (!entry) return false;
  if (type & ResourceClass::Cached) FlushClientCaches(id);
  // The old value gets no delete function call; releasing it is up to the caller.
  entry->value = value;
  return true;
}

void* LookupIDByType(XID id, TypeWord type) {
  const ResourceRec* entry = FindExact(id, type);
  return entry ? entry->value : nullptr;
}

void* SecurityLookupIDByType(ClientRec& client, XID id, TypeWord type, Access access) {
  return CheckedValue(client, id, type, access, LookupIDByType(id, type));
}

void FindClientResourcesByType(int clientIndex, TypeWord type, const std::function<void(void*, XID)>& visit) {
  ForEachEntry(clientIndex, [&](const ResourceRec& entry) {
    // The whole word is compared, class bits included: 3 does not match 0x80000003.
    if (type == kNoResource || entry.type == type) visit(entry.value, entry.id);
  });
}

}  // namespace untyped

TypeWord CreateNewResourceClass() {
  const TypeWord next = types.lastClass >> 1;
  // Numbers in use must stay below the new bit. With 9 as the last number, 16 can still become a
  // class but 8 cannot.
  if (next <= types.LastType()) return 0;
  return types.lastClass = next;
}

void FreeResource(XID id, TypeWord skipDeleteType) {
  // Absence is fatal only before the first removal. Later a delete function may have freed the
  // id's other entries, which just ends the loop.
  if (!FindAny(id)) ReportServerFatalError(Message::FreeingAbsentResource, id);
  while (ResourceRec* entry = FindAny(id)) Remove(*entry, entry->type == skipDeleteType);
}

void FreeResourceByType(XID id, TypeWord type, bool skipDelete) {
  if (ResourceRec* entry = FindExact(id, type)) Remove(*entry, skipDelete);
}

void* LookupIDByClass(XID id, TypeWord classes) {
  ResourceTable* table = TableOf(id);
  const ResourceRec* entry = table ? table->Find(id, [classes](TypeWord type) { return type & classes; }) : nullptr;
  return entry ? entry->value : nullptr;
}

void PrefetchResource(XID id) {
  if (const ResourceTable* table = TableOf(id)) table->Prefetch(id);
}

void* SecurityLookupIDByClass(ClientRec& client, XID id, TypeWord classes, Access access) {
  return CheckedValue(client, id, classes, access, LookupIDByClass(id, classes));
}

bool LegalNewID(XID id, ClientRec& client) {
  const bool own = (id & ~kResourceIdMask) == client.clientAsMask;
  if (own && (id >= clientResources[client.index]->expectedId || !FindAny(id))) return true;
  client.errorValue = id;
  return false;
}

XID FakeClientID(int clientIndex) {
  IdRange& range = clientResources[clientIndex]->serverMadeIds;
  // The table is searched only when the range is used up: {41, 50} serves nine calls, 41 to 49.
  if (range.next == range.end) range = NextServerMadeRange(clientIndex);
  return range.next++;
}

std::vector<XID> GetXIDList(const ClientRec& client, size_t count) {
  std::vector<XID> ids;
  // Nothing is reserved, so a second call gives the same ids until some are added. Fewer than
  // `count` come back when the range runs short.
  for (XID number = 0; number <= kResourceIdMask && ids.size() < count; ++number) {
    if (!FindAny(client.clientAsMask | number)) ids.push_back(client.clientAsMask | number);
  }
  return ids;
}

bool InitClientResources(ClientRec& client) {
  try {
    // This empties the registry, so delete functions and new types must be registered after it.
    if (client.IsServer()) types = {};
    clientResources[client.index] = {{}, WholeServerMadeRange(client.index), client.clientAsMask};
  } catch (const std::bad_alloc&) {
    clientResources[client.index].reset();
    return false;
  }
  return true;
}

void FreeClientNeverRetainResources(ClientRec& client) {
  ForEachEntry(client.index, [](ResourceRec& entry) {
    if (entry.type & ResourceClass::NeverRetain) Remove(entry, false);
  });
}

void FreeClientResources(ClientRec& client) {
  std::optional<ClientResources>& resources = clientResources[client.index];
  if (!resources) return;
  clientCleanupHooks.HandleSaveSet(client);
  // A delete function may add entries.
  while (!resources->table.Empty()) ForEachEntry(client.index, [](ResourceRec& entry) { Remove(entry, false); });
  // Comes last, since a delete function that calls AddResource needs the table to exist.
  resources.reset();
}

void FreeAllResources() {
  // Downwards, so that the server's own resources, at index 0, outlive those of the clients.
  for (int index = clientTable.currentMaxClients - 1; index >= 0; --index) {
    if (ClientRec* client = clientTable.slots[index]) FreeClientResources(*client);
  }
}

}  // namespace xserver
