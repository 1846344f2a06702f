// The resource database: every object that has an id, by owning client. One id may carry entries of
// several types. Freeing an entry calls its type's delete function, which may free others.
#pragma once

#include <functional>
#include <type_traits>
#include <vector>

#include "xserver/core/resources/ids.h"

namespace xserver {

struct ClientRec;
struct ColormapRec;
struct ColorResource;
struct CursorRec;
struct FontRec;
struct GCRec;
struct GrabRec;
struct PixmapRec;
struct WindowRec;

// A resource type whose values point to T.
template <class T>
struct ResourceType {
  TypeWord word = 0;
  constexpr operator TypeWord() const { return word; }
};

// An entry of a counted object holds one reference.
inline constexpr ResourceType<void> kNoResource{0};
inline constexpr ResourceType<WindowRec> kWindowResource{0xC0000001};
inline constexpr ResourceType<PixmapRec> kPixmapResource{0xC0000002};
inline constexpr ResourceType<GCRec> kGCResource{0x80000003};
inline constexpr ResourceType<FontRec> kFontResource{4};
inline constexpr ResourceType<CursorRec> kCursorResource{5};
inline constexpr ResourceType<ColormapRec> kColormapResource{6};
inline constexpr ResourceType<ColorResource> kColorEntryResource{7};
inline constexpr ResourceType<WindowRec> kOtherClientResource{0x20000008};
inline constexpr ResourceType<GrabRec> kPassiveGrabResource{0x20000009};

// The database without the types of the values. The templates below are the usual way in.
namespace untyped {
using DeleteFunction = std::function<void(void* value, XID id)>;
TypeWord CreateNewResourceType(DeleteFunction deleteFunction);
void SetDeleteFunction(TypeWord type, DeleteFunction deleteFunction);
bool AddResource(XID id, TypeWord type, void* value);
bool ChangeResourceValue(XID id, TypeWord type, void* value);
void* LookupIDByType(XID id, TypeWord type);
void* SecurityLookupIDByType(ClientRec& client, XID id, TypeWord type, Access access);
// Type 0 visits every entry. The visitor may free entries; those are not visited afterwards.
void FindClientResourcesByType(int clientIndex, TypeWord type, const std::function<void(void* value, XID id)>& visit);

template <class T>
DeleteFunction Erased(void (*deleteFunction)(T&, XID)) {
  if (!deleteFunction) return nullptr;
  return [deleteFunction](void* value, XID id) { deleteFunction(*static_cast<T*>(value), id); };
}
}  // namespace untyped

// A type that lasts for this server generation; its word is 0 when the numbers are used up.
template <class T>
ResourceType<T> CreateNewResourceType(void (*deleteFunction)(T&, XID), TypeWord classes = 0) {
  const TypeWord number = untyped::CreateNewResourceType(untyped::Erased(deleteFunction));
  return {number ? number | classes : 0};
}

// Gives a predefined type its delete function.
template <class T>
void SetDeleteFunction(ResourceType<T> type, void (*deleteFunction)(T&, XID)) {
  untyped::SetDeleteFunction(type, untyped::Erased(deleteFunction));
}

// A class bit for this generation, or 0.
TypeWord CreateNewResourceClass();

// When memory is short the value is deleted and the result is false.
template <class T>
bool AddResource(XID id, ResourceType<T> type, std::type_identity_t<T>* value) {
  return untyped::AddResource(id, type, value);
}

template <class T>
bool ChangeResourceValue(XID id, ResourceType<T> type, std::type_identity_t<T>* value) {
  return untyped::ChangeResourceValue(id, type, value);
}

// Removes every entry of the id, which must have one. Entries of `skipDeleteType` are not deleted.
void FreeResource(XID id, TypeWord skipDeleteType = kNoResource);
// Removes the one entry of that type, if there is one.
void FreeResourceByType(XID id, TypeWord type, bool skipDelete = false);

// For the server's own use. Whatever a client names goes through the Security lookups.
template <class T>
T* LookupIDByType(XID id, ResourceType<T> type) {
  return static_cast<T*>(untyped::LookupIDByType(id, type));
}
void* LookupIDByClass(XID id, TypeWord classes);
// Starts fetching the id's entries from memory for a lookup that is likely to follow. Any value may be given.
void PrefetchResource(XID id);

// Asks the client's access hook. A failure leaves the id as the client's error value.
template <class T>
T* SecurityLookupIDByType(ClientRec& client, XID id, ResourceType<T> type, Access access) {
  return static_cast<T*>(untyped::SecurityLookupIDByType(client, id, type, access));
}
void* SecurityLookupIDByClass(ClientRec& client, XID id, TypeWord classes, Access access);

// Calls visit(T&, XID) for the client's entries of that type.
template <class T, class Visitor>
void FindClientResourcesByType(int clientIndex, ResourceType<T> type, Visitor visit) {
  untyped::FindClientResourcesByType(clientIndex, type,
                                     [&](void* value, XID id) { visit(*static_cast<T*>(value), id); });
}

// Whether the client may give the id to a new resource. If not, the id is left as its error value.
bool LegalNewID(XID id, ClientRec& client);
// A fresh server-made id that belongs to the client; index 0 is the server.
XID FakeClientID(int clientIndex);
// The first `count` unused ids of the client's own range.
std::vector<XID> GetXIDList(const ClientRec& client, size_t count);

// Gives the client an empty table. For the server client it also forgets the last generation's types. False when
// memory ran out; the client then has no table.
bool InitClientResources(ClientRec& client);
void FreeClientNeverRetainResources(ClientRec& client);
void FreeClientResources(ClientRec& client);
void FreeAllResources();

}  // namespace xserver
