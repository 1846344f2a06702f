#include "xserver/xie/protocol/resources.h"

#include <algorithm>
#include <new>

#include "xserver/xie/protocol/photoflo_execution.h"
#include "xserver/xie/protocol/requests.h"

namespace xserver::xie {
namespace {

using base::ByteReader;

uint32_t IdOf(std::span<uint8_t> request) { return ByteReader{request.subspan(4), kServerOrder}.U32(); }

struct KindRow {
  Minor create;
  Minor destroy;
  ResourceKind kind;
  XieError error;
};

constexpr KindRow kKinds[] = {
    {Minor::CreateColorList, Minor::DestroyColorList, ResourceKind::ColorList, XieError::ColorList},
    {Minor::CreateLUT, Minor::DestroyLUT, ResourceKind::LUT, XieError::LUT},
    {Minor::CreatePhotomap, Minor::DestroyPhotomap, ResourceKind::Photomap, XieError::Photomap},
    {Minor::CreateROI, Minor::DestroyROI, ResourceKind::ROI, XieError::ROI},
    {Minor::CreatePhotospace, Minor::DestroyPhotospace, ResourceKind::Photospace, XieError::Photospace},
};

const KindRow* RowOf(uint8_t minor) {
  for (const KindRow& row : kKinds)
    if (static_cast<uint8_t>(row.create) == minor || static_cast<uint8_t>(row.destroy) == minor) return &row;
  return nullptr;
}

template <class Record>
Record* NewRecord(uint32_t id) {
  auto* record = new (std::nothrow) Record{};
  if (record) record->id = id;
  return record;
}

void* NewResource(ResourceKind kind, uint32_t id) {
  switch (kind) {
    case ResourceKind::ColorList:
      return NewRecord<ColorListRec>(id);
    case ResourceKind::LUT:
      return NewRecord<LUTRec>(id);
    case ResourceKind::Photomap:
      return NewRecord<PhotomapRec>(id);
    case ResourceKind::ROI:
      return NewRecord<ROIRec>(id);
    case ResourceKind::Photospace:
      return NewRecord<PhotospaceRec>(id);
    default:
      return nullptr;
  }
}

// Frees a counted record when its last reference goes.
template <class Record>
void DropCounted(void* value) {
  auto* record = static_cast<Record*>(value);
  if (record->refCount-- == 1) delete record;
}

void DeletePhotospace(PhotospaceRec* space) {
  while (!space->flos.empty()) AbortQuietly(*space->flos.front());
  delete space;
}

void DeleteColorList(ColorListRec* list) {
  if (list->refCount-- != 1) return;
  void* colormap = list->colormapId ? Core().LookupColormap(list->colormapId) : nullptr;
  ResetColorList(*list, colormap == list->colormap ? colormap : nullptr);
  delete list;
}

std::vector<ColorListRec*> colorLists;

}  // namespace

ColorListRec::ColorListRec() { colorLists.push_back(this); }
ColorListRec::~ColorListRec() { std::erase(colorLists, this); }

void ForgetColorListClient(const CoreClient& client) {
  for (ColorListRec* list : colorLists)
    if (list->client == &client) ResetColorList(*list, nullptr);
}

FloDef* LookupImmediateFlo(uint32_t nameSpace, uint32_t id, PhotospaceRec** spaceOut) {
  auto* space = static_cast<PhotospaceRec*>(Core().LookupResource(nameSpace, ResourceKind::Photospace));
  if (spaceOut) *spaceOut = space;
  if (!space) return nullptr;
  const auto found = std::find_if(space->flos.begin(), space->flos.end(), [&](FloDef* flo) { return flo->id == id; });
  return found == space->flos.end() ? nullptr : *found;
}

ColorListRec* LookupColorList(uint32_t id) {
  auto* list = static_cast<ColorListRec*>(Core().LookupResource(id, ResourceKind::ColorList));
  if (list && list->colormapId && Core().LookupColormap(list->colormapId) != list->colormap)
    ResetColorList(*list, nullptr);  // the colormap has gone, and its cells with it
  return list;
}

void ResetColorList(ColorListRec& list, void* colormap) {
  if (!list.cells.empty() && colormap && list.client && !Core().Gone(*list.client))
    Core().FreeColors(colormap, *list.client, list.cells);
  list.client = nullptr;
  list.colormapId = 0;
  list.colormap = nullptr;
  list.cells.clear();
}

void DeleteResource(ResourceKind kind, void* value, uint32_t id) {
  switch (kind) {
    case ResourceKind::ColorList:
      return DeleteColorList(static_cast<ColorListRec*>(value));
    case ResourceKind::LUT:
      return DropCounted<LUTRec>(value);
    case ResourceKind::Photomap:
      return DropCounted<PhotomapRec>(value);
    case ResourceKind::ROI:
      return DropCounted<ROIRec>(value);
    case ResourceKind::Photospace:
      return DeletePhotospace(static_cast<PhotospaceRec*>(value));
    case ResourceKind::Photoflo:
      return DeletePhotoflo(static_cast<FloDef*>(value), id);
    case ResourceKind::ClientState:
      return DeleteXieClientState(id);
  }
}

void ReleaseReference(ResourceKind kind, uint32_t id, uint32_t& refCount, void* value) {
  if (refCount >= 2) {
    --refCount;
    return;
  }
  // The element held the last reference: the client has destroyed the resource.
  if (Core().LookupResource(id, kind) == value)
    Core().FreeResource(id, kind);
  else
    DeleteResource(kind, value, id);
}

XStatus ProcCreateResource(CoreClient& client, std::span<uint8_t> request) {
  const KindRow& row = *RowOf(request[1]);
  const uint32_t id = IdOf(request);
  if (!Core().LegalNewId(client, id)) {
    Core().SetErrorValue(client, id);
    return XStatus::BadIDChoice;
  }
  void* record = NewResource(row.kind, id);
  if (!record || !Core().AddResource(id, row.kind, record)) {
    Core().SetErrorValue(client, id);
    return XStatus::BadAlloc;
  }
  return XStatus::Success;
}

XStatus ProcDestroyResource(CoreClient& client, std::span<uint8_t> request) {
  const KindRow& row = *RowOf(request[1]);
  const uint32_t id = IdOf(request);
  const bool found = row.kind == ResourceKind::ColorList ? LookupColorList(id) != nullptr
                                                         : Core().LookupResource(id, row.kind) != nullptr;
  if (!found) return SendResourceError(client, row.error, id);
  Core().FreeResource(id, row.kind);
  return XStatus::Success;
}

XStatus ProcPurgeColorList(CoreClient& client, std::span<uint8_t> request) {
  const uint32_t id = IdOf(request);
  ColorListRec* list = LookupColorList(id);
  if (!list) return SendResourceError(client, XieError::ColorList, id);
  ResetColorList(*list, list->colormap);
  return XStatus::Success;
}

XStatus ProcQueryColorList(CoreClient& client, std::span<uint8_t> request) {
  const uint32_t id = IdOf(request);
  ColorListRec* list = LookupColorList(id);
  if (!list) return SendResourceError(client, XieError::ColorList, id);
  const auto count = static_cast<uint32_t>(list->cells.size());
  SendToClient(client, TracedAs::Reply, [&](base::ByteWriter& out) {
    out.U8(1).U8(0).U16(Core().Sequence(client)).U32(count).U32(list->colormapId).Zeros(20);
  });
  if (count != 0) {
    SendToClient(client, TracedAs::ReplyData, [&](base::ByteWriter& out) {
      for (uint32_t cell : list->cells) out.U32(cell);
    });
  }
  return XStatus::Success;
}

XStatus ProcQueryPhotomap(CoreClient& client, std::span<uint8_t> request) {
  constexpr uint32_t kReplyWords = 4;
  const uint32_t id = IdOf(request);
  auto* map = static_cast<PhotomapRec*>(Core().LookupResource(id, ResourceKind::Photomap));
  if (!map) return SendResourceError(client, XieError::Photomap, id);
  const bool populated = map->bandCount != 0;
  const int bands = !populated ? 0 : map->dataClass == static_cast<uint8_t>(PhotoClass::TripleBand) ? 3 : 1;
  SendToClient(client, TracedAs::Reply, [&](base::ByteWriter& out) {
    out.U8(1).U8(populated).U16(Core().Sequence(client)).U32(kReplyWords);
    if (!populated) {
      out.Zeros(40);
      return;
    }
    out.U8(map->dataClass).U8(map->dataType).U16(map->decodeTechnique);
    for (int b = 0; b < 3; ++b) out.U32(b < bands ? map->format[b].width : 0);
    for (int b = 0; b < 3; ++b) out.U32(b < bands ? map->format[b].height : 0);
    for (int b = 0; b < 3; ++b) out.U32(b < bands ? map->format[b].levels : 0);
  });
  return XStatus::Success;
}

}  // namespace xserver::xie
