#include "xserver/ext/lbx/tags.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/request_reader.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/input/device.h"
#include "xserver/core/input/device_classes.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/records/gc.h"
#include "xserver/core/records/property.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/ext/lbx/proxy.h"
#include "xserver/fonts/layer/query_font.h"

namespace xserver::lbx {
namespace {

// A tag is a resource of the server. Its data are the keyboard's modifier map or key symbols, a PropertyRec or a
// FontTagInfo, which the tag owns.
struct LbxTag {
  uint32_t id = 0;
  TagType type = TagType::None;
  std::bitset<kMaxProxies + 1> holders;  // by proxy id; bit 0 is never set
  uint32_t size = 0;                     // bytes of the data
  void* data = nullptr;
  uint32_t* owner = nullptr;  // where the owner keeps the tag's id, which becomes 0 when the tag goes
};

// A font's information as the proxies get it: the core QueryFont reply after its header, with the character
// infos packed into a word each when they fit.
struct FontTagInfo {
  uint32_t tag = 0;
  const FontRec* font = nullptr;
  FontDescription description;
  std::vector<uint32_t> packed;
  bool compressed = false;

  size_t Size() const {
    constexpr size_t kInfoSize = sizeof(QueryFontReply) - sizeof(ReplyHeader);
    const size_t perChar = compressed ? sizeof(uint32_t) : sizeof(CharInfoWire);
    return kInfoSize + sizeof(FontPropertyWire) * description.properties.size() +
           perChar * description.charInfos.size();
  }
};

struct TagStore {
  ResourceType<LbxTag> tagType;
  std::map<const FontRec*, FontTagInfo*> fonts;         // each font's LBX slot: the information that its tag owns
  std::map<uint32_t, std::vector<ClientRec*>> waiting;  // for a property value that a proxy holds
  uint32_t modifierMapTag = 0;
  uint32_t keyboardMapTag = 0;
};

TagStore store;

constexpr uint32_t kLargestPropertyUnits = 0x3FFFFFF9;

// The resource's delete function.
void TagFreeData(LbxTag& tag, XID) {
  // An owner that has taken another tag meanwhile keeps it.
  if (tag.owner && *tag.owner == tag.id) *tag.owner = 0;
  if (tag.type == TagType::Font && tag.data) {
    auto* info = static_cast<FontTagInfo*>(tag.data);
    if (const auto slot = store.fonts.find(info->font); slot != store.fonts.end() && slot->second == info)
      store.fonts.erase(slot);
    delete info;
  }
  delete &tag;
}

// A new tag, without holders, whose id the owner keeps; 0, and 0 in the owner's place, when none could be made.
// The data of a font tag are its own from then on.
uint32_t TagSaveTag(TagType type, size_t size, void* data, uint32_t& owner) {
  owner = 0;
  const uint32_t id = store.tagType ? FakeClientID(0) : 0;
  if (id == 0) return 0;
  auto* tag = new (std::nothrow) LbxTag{.id = id, .type = type, .size = static_cast<uint32_t>(size)};
  if (!tag || !AddResource(id, store.tagType, tag)) return 0;
  tag->data = data;
  tag->owner = &owner;
  owner = id;
  return id;
}

LbxTag* TagGetTag(uint32_t id) { return id != 0 && store.tagType ? LookupIDByType(id, store.tagType) : nullptr; }

bool FlushQueriedTag(uint32_t tag) {
  const auto found = store.waiting.find(tag);
  if (found == store.waiting.end()) return false;
  const std::vector<ClientRec*> clients = std::move(found->second);
  store.waiting.erase(found);
  for (ClientRec* client : clients) AttendClient(*client);
  return true;
}

void TagDeleteTag(uint32_t id) {
  LbxTag* tag = TagGetTag(id);
  if (!tag) return;
  for (int proxyId = 1; proxyId <= kMaxProxies; ++proxyId) {
    if (!tag->holders.test(proxyId)) continue;
    // A proxy that is ending has no own client left, while the properties of its carried clients go.
    LbxProxy* proxy = LbxFindProxy(proxyId);
    if (proxy && proxy->HasOwnClient()) {
      proxy->SendEvent(EventKind::InvalidateTag, {id, static_cast<uint32_t>(tag->type)});
      proxy->ForceOutput();
    }
  }
  tag->holders.reset();
  if (tag->type == TagType::Property && FlushQueriedTag(id)) {
    // A later TagData finds no owner and ends the tag.
    if (tag->owner && *tag->owner == id) *tag->owner = 0;
    tag->owner = nullptr;
    tag->data = nullptr;
    return;
  }
  FreeResource(id);
}

void FlushTag(uint32_t& tag) {
  if (tag != 0) TagDeleteTag(std::exchange(tag, 0));
}

// The reply rule of tagged data: a tag for the data, and the data for a proxy that does not hold the tag yet.
struct TagDecision {
  uint32_t tag = 0;
  bool send = true;
};

template <class T>
TagDecision Decide(const LbxProxy& proxy, uint32_t& globalTag, TagType type, bool taggable, std::vector<T>& data) {
  if (!proxy.Options().useTags || !taggable) return {};
  if (globalTag == 0) TagSaveTag(type, data.size() * sizeof(T), data.data(), globalTag);
  LbxTag* tag = TagGetTag(globalTag);
  if (!tag) return {};
  const bool known = tag->holders.test(proxy.ProxyId());
  tag->holders.set(proxy.ProxyId());
  return {globalTag, !known};
}

KeyClassRec* Keyboard() {
  DeviceIntRec* keyboard = inputInfo.keyboard;
  return keyboard && keyboard->key ? &*keyboard->key : nullptr;
}

void QueryTagData(ClientRec& client, int ownerProxy, uint32_t tag) {
  std::vector<ClientRec*>& clients = store.waiting[tag];
  clients.push_back(&client);
  if (clients.size() > 1) return;
  if (LbxProxy* proxy = LbxFindProxy(ownerProxy)) {
    proxy->SendEvent(EventKind::SendTagData, {tag, static_cast<uint32_t>(TagType::Property)});
    proxy->ForceOutput();
  }
}

// The request runs again once the proxy has sent the value, or has gone.
void StallPropRequest(ClientRec& client, PropertyRec& property) {
  QueryTagData(client, property.ownerProxy, property.tagId);
  SuspendCurrentRequest(client);
}

bool SavePropertyTag(ClientRec& client, PropertyRec& property, uint64_t bytes) {
  LbxProxy* proxy = ProxyOfRequester(client);
  // A value that could not come back in one request is refused.
  if (!proxy || bytes > uint64_t{kMaxBigRequestLength} * kUnitSize) return false;
  const uint32_t tag = TagSaveTag(TagType::Property, bytes, &property, property.tagId);
  if (tag == 0) return false;
  TagGetTag(tag)->holders.set(proxy->ProxyId());
  property.ownerProxy = static_cast<uint16_t>(proxy->ProxyId());
  return true;
}

void RemoveClosedClients() {
  for (auto& [tag, clients] : store.waiting)
    std::erase_if(clients, [](const ClientRec* client) { return client->clientGone || client->closing; });
}

std::optional<Status> PropertyRefusal(ClientRec& client, WindowRec& window, Atom name, Access access) {
  switch (securityHooks.CheckPropertyAccess(client, window, name, access)) {
    case PropertyVerdict::Ignore:
      return Success;
    case PropertyVerdict::Error:
      return client.Fail(BadAtom, name);
    default:
      return std::nullopt;
  }
}

void SwapUnits(std::span<uint8_t> data, uint8_t format) {
  const size_t unit = format / 8;
  if (unit < 2) return;
  for (size_t start = 0; start + unit <= data.size(); start += unit)
    std::reverse(data.begin() + static_cast<ptrdiff_t>(start), data.begin() + static_cast<ptrdiff_t>(start + unit));
}

// The number of bits that a signed field needs for the value.
int BitsFor(int value) {
  if (value == 0) return 1;
  return 1 + std::bit_width(static_cast<unsigned>(value < 0 ? -value : value));
}

struct PackedField {
  int16_t CharInfoWire::*field;
  int bits;
  int shift;
};

constexpr PackedField kPackedFields[] = {
    {&CharInfoWire::width, 6, 26}, {&CharInfoWire::leftBearing, 6, 20}, {&CharInfoWire::rightBearing, 7, 13},
    {&CharInfoWire::ascent, 6, 7}, {&CharInfoWire::descent, 7, 0},
};

// Packs the character infos into one word each, when every field fits and the attributes are the same throughout.
void CompressFontInfo(FontTagInfo& info) {
  const FontInfoWire& bounds = info.description.reply.info;
  if (info.description.charInfos.empty() || bounds.minBounds.attributes != bounds.maxBounds.attributes) return;
  for (const PackedField& packed : kPackedFields) {
    if (std::max(BitsFor(bounds.minBounds.*packed.field), BitsFor(bounds.maxBounds.*packed.field)) > packed.bits)
      return;
  }
  for (const CharInfoWire& character : info.description.charInfos) {
    uint32_t word = 0;
    for (const PackedField& packed : kPackedFields)
      word |= (static_cast<uint32_t>(character.*packed.field) & ((1u << packed.bits) - 1)) << packed.shift;
    info.packed.push_back(word);
  }
  info.compressed = true;
}

bool SameInk(const CharMetrics& first, const CharMetrics& second) {
  return first.leftBearing == second.leftBearing && first.rightBearing == second.rightBearing &&
         first.width == second.width && first.ascent == second.ascent && first.descent == second.descent;
}

// The core reply, except that a font whose characters all have the same ink is told by its bounds alone.
FontDescription DescribeFont(const FontRec& font) {
  return QueryFont(font, SameInk(font.info.inkMinBounds, font.info.inkMaxBounds) ? 0 : font.info.CellCount());
}

void WriteFontInfo(base::ByteWriter& out, const FontTagInfo& info, bool swapped) {
  const auto put = [&](auto record) {
    if (swapped) record = Swapped(record);
    out.Bytes(BytesOf(record));
  };
  QueryFontReply reply = info.description.reply;
  if (swapped) reply = Swapped(reply);
  out.Bytes(BytesOf(reply).subspan(sizeof(ReplyHeader)));
  for (const FontPropertyWire& property : info.description.properties) put(property);
  if (info.compressed) {
    for (const uint32_t word : info.packed) out.U32(word);
  } else {
    for (const CharInfoWire& character : info.description.charInfos) put(character);
  }
}

void FontClosed(FontRec& font) {
  const auto found = store.fonts.find(&font);
  if (found != store.fonts.end()) TagDeleteTag(found->second->tag);
}

}  // namespace

void LbxInitTagsAndFonts() {
  store.tagType = CreateNewResourceType(&TagFreeData);
  lbxHooks.FontClosed = &FontClosed;
  lbxHooks.DeleteTag = &TagDeleteTag;
  lbxHooks.FlushModifierMapTag = [] { FlushTag(store.modifierMapTag); };
  lbxHooks.FlushKeyboardMapTag = [] { FlushTag(store.keyboardMapTag); };
  lbxHooks.StallPropRequest = &StallPropRequest;
  lbxHooks.SavePropertyTag = &SavePropertyTag;
  lbxHooks.RemoveClosedClients = &RemoveClosedClients;
  lbxHooks.NotePendingRequest = &LbxNotePendingRequest;
}

// The tags themselves go with the server's resources.
void LbxResetTags() {
  store.modifierMapTag = 0;
  store.keyboardMapTag = 0;
  store.waiting.clear();
}

void LbxFlushProxyTags(int proxyId) {
  if (!store.tagType) return;
  FindClientResourcesByType(ServerClient().index, store.tagType, [&](LbxTag& tag, XID id) {
    auto* property = tag.type == TagType::Property ? static_cast<PropertyRec*>(tag.data) : nullptr;
    if (property && property->tagId == id && property->ownerProxy == proxyId) {
      FlushQueriedTag(id);
      property->size = 0;
      property->data.clear();
      property->ownerProxy = 0;
      return FreeResource(id);
    }
    tag.holders.reset(proxyId);
    if (tag.holders.none() && !store.waiting.contains(id)) FreeResource(id);
  });
}

Status ProcLbxGetModifierMapping(ClientRec& client) {
  LbxProxy* proxy = ProxyOfRequester(client);
  if (!proxy) return lbxState.badLbxClient;
  if (client.requestLength != 1) return BadLength;
  KeyClassRec* keys = Keyboard();
  if (!keys) return BadImplementation;
  const TagDecision decision = Decide(*proxy, store.modifierMapTag, TagType::ModifierMap, true, keys->modifierKeyMap);
  LbxReply reply = ReplyWriter(client, keys->maxKeysPerModifier);
  reply.U32(decision.tag).Zeros(20);
  if (decision.send) reply.Bytes(keys->modifierKeyMap);
  return FinishReply(client, reply);
}

Status ProcLbxGetKeyboardMapping(ClientRec& client) {
  LbxProxy* proxy = ProxyOfRequester(client);
  if (!proxy) return lbxState.badLbxClient;
  if (client.requestLength != 2) return BadLength;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  const uint8_t first = in.U8();
  const uint8_t count = in.U8();
  KeyClassRec* keys = Keyboard();
  if (!keys) return BadImplementation;
  KeySymsRec& symbols = keys->curKeySyms;
  if (!symbols.Contains(first)) return client.Fail(BadValue, first);
  if (first + count > symbols.maxKeyCode + 1) return client.Fail(BadValue, count);
  // A tag stands for the whole map only.
  const bool whole = first == symbols.minKeyCode && count == symbols.KeyCount();
  const TagDecision decision = Decide(*proxy, store.keyboardMapTag, TagType::KeyboardMap, whole, symbols.map);
  LbxReply reply = ReplyWriter(client, static_cast<uint8_t>(symbols.mapWidth));
  reply.U32(decision.tag).Zeros(20);
  if (decision.send) {
    for (int key = first; key < first + count; ++key) {
      for (const KeySym symbol : symbols.Row(key)) reply.U32(symbol);
    }
  }
  return FinishReply(client, reply);
}

Status ProcLbxQueryFont(ClientRec& client) {
  LbxProxy* proxy = ProxyOfRequester(client);
  if (!proxy) return lbxState.badLbxClient;
  if (client.requestLength != 2) return BadLength;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  const XID id = in.U32();
  FontRec* font = SecurityLookupIDByType(client, id, kFontResource, Access::Read);
  if (!font) {
    const GCRec* gc = SecurityLookupIDByType(client, id, kGCResource, Access::Read);
    font = gc ? gc->font.get() : nullptr;
  }
  if (!font) return client.Fail(BadFont, id);

  const bool useTags = proxy->Options().useTags;
  const auto slot = store.fonts.find(font);
  FontTagInfo* tagged = slot != store.fonts.end() ? slot->second : nullptr;
  // Information that gets no tag is made for this reply only.
  std::unique_ptr<FontTagInfo> untagged;
  if (!tagged) {
    auto made = std::make_unique<FontTagInfo>(FontTagInfo{.font = font, .description = DescribeFont(*font)});
    CompressFontInfo(*made);
    if (useTags && TagSaveTag(TagType::Font, made->Size(), made.get(), made->tag) != 0) {
      tagged = made.release();
      store.fonts[font] = tagged;
    } else {
      untagged = std::move(made);
    }
  }
  const FontTagInfo& info = tagged ? *tagged : *untagged;
  LbxTag* tag = useTags ? TagGetTag(info.tag) : nullptr;
  const bool send = !tag || !tag->holders.test(proxy->ProxyId());
  if (tag) tag->holders.set(proxy->ProxyId());

  LbxReply reply = ReplyWriter(client, info.compressed);
  reply.U32(tag ? info.tag : 0).Zeros(20);
  if (send) {
    WriteFontInfo(reply.Wire(), info, client.swapped);
    if (reply.Tracing()) WriteFontInfo(reply.Trace(), info, false);
  }
  return FinishReply(client, reply);
}

Status ProcLbxInvalidateTag(ClientRec& client) {
  --client.sequence;
  LbxProxy* proxy = ProxyOfRequester(client);
  if (!proxy) return lbxState.badLbxClient;
  if (client.requestLength != 2) return BadLength;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  if (LbxTag* tag = TagGetTag(in.U32())) tag->holders.reset(proxy->ProxyId());
  return Success;
}

Status ProcLbxTagData(ClientRec& client) {
  --client.sequence;
  LbxProxy* proxy = ProxyOfRequester(client);
  if (!proxy) return lbxState.badLbxClient;
  if (client.requestLength <= 2) return BadLength;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  const uint32_t id = in.U32();
  const uint32_t length = in.U32();
  const base::ByteSpan carried = in.Rest();
  LbxTag* tag = TagGetTag(id);
  if (!tag || tag->type != TagType::Property || length > carried.size()) return Success;
  if (!tag->owner) {
    FlushQueriedTag(id);
    FreeResource(id);
    return Success;
  }
  auto* property = static_cast<PropertyRec*>(tag->data);
  FlushQueriedTag(id);
  if (property->tagId != id || property->ownerProxy != proxy->ProxyId()) return Success;
  property->ownerProxy = 0;
  property->data.assign(carried.begin(), carried.begin() + length);
  // The value is in the order of the client that sends it, as its fields are, which may differ from the proxy's.
  if (client.swapped) SwapUnits(property->data, property->format);
  property->data.resize(property->data.size() / (property->format / 8) * (property->format / 8));
  property->size = static_cast<uint32_t>(property->data.size() / (property->format / 8));
  return Success;
}

Status ProcLbxChangeProperty(ClientRec& client) {
  LbxProxy* proxy = ProxyOfRequester(client);
  if (!proxy) return lbxState.badLbxClient;
  if (client.requestLength != 6) return BadLength;
  UpdateCurrentTime();
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  const XID windowId = in.U32();
  const Atom name = in.U32();
  const Atom type = in.U32();
  const uint8_t format = in.U8();
  const uint8_t mode = in.U8();
  in.Skip(2);
  const uint32_t units = in.U32();
  if (mode > static_cast<uint8_t>(PropertyMode::Append)) return client.Fail(BadValue, mode);
  if (format != 8 && format != 16 && format != 32) return client.Fail(BadValue, format);
  if (units > kLargestPropertyUnits) return BadLength;
  WindowRec* window = SecurityLookupWindow(windowId, client, Access::Write);
  if (!window) return BadWindow;
  if (!ValidAtom(name)) return client.Fail(BadAtom, name);
  if (!ValidAtom(type)) return client.Fail(BadAtom, type);
  if (const auto status = PropertyRefusal(client, *window, name, Access::Write)) return *status;
  // Prepending or appending nothing leaves the value as it is; only Replace hands the value to the proxy.
  PropertyChange change{.name = name, .type = type, .format = format, .mode = PropertyMode(mode)};
  if (change.mode == PropertyMode::Replace) change.unitsHeldByProxy = units;
  const PropertyChangeResult result = LbxChangeWindowProperty(&client, *window, change);
  if (result.status != Success || result.stalled) return result.status;
  LbxReply reply = ReplyWriter(client);
  reply.U32(result.tag);
  return FinishReply(client, reply);
}

Status ProcLbxGetProperty(ClientRec& client) {
  LbxProxy* proxy = ProxyOfRequester(client);
  if (!proxy) return lbxState.badLbxClient;
  if (client.requestLength != 7) return BadLength;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  const XID windowId = in.U32();
  const Atom name = in.U32();
  const Atom type = in.U32();
  const uint8_t remove = in.U8();
  in.Skip(3);
  const uint32_t longOffset = in.U32();
  const uint32_t longLength = in.U32();
  if (remove) UpdateCurrentTime();
  WindowRec* window = SecurityLookupWindow(windowId, client, Access::Read);
  if (!window) return BadWindow;
  if (!ValidAtom(name)) return client.Fail(BadAtom, name);
  if (remove > 1) return client.Fail(BadValue, remove);
  if (type != kAnyPropertyType && !ValidAtom(type)) return client.Fail(BadAtom, type);

  PropertyRec* property = FindProperty(*window, name);
  LbxReply reply = ReplyWriter(client);
  if (!property) return FinishReply(client, reply);
  const Access access = remove ? Access::Read | Access::Destroy : Access::Read;
  if (const auto status = PropertyRefusal(client, *window, name, access)) {
    if (*status != Success) return *status;
    reply = ReplyWriter(client, property->format);
    reply.Zeros(4).U32(property->type);
    return FinishReply(client, reply);
  }
  if (type != kAnyPropertyType && type != property->type) {
    reply = ReplyWriter(client, property->format);
    reply.U32(property->type).U32(property->size).Zeros(8);  // bytes after, in units as stored
    return FinishReply(client, reply);
  }
  const uint64_t n = uint64_t{property->size} * (property->format / 8);
  const uint64_t start = uint64_t{longOffset} * 4;
  if (n < start) return client.Fail(BadValue, longOffset);
  if (property->HeldByProxy()) {
    StallPropRequest(client, *property);
    return Success;
  }
  uint64_t length = std::min(n - start, uint64_t{longLength} * 4);
  const uint64_t after = n - (start + length);
  bool send = true;
  const bool useTags = proxy->Options().useTags;
  if (property->tagId != 0 && useTags) {
    send = !TagGetTag(property->tagId) || !TagGetTag(property->tagId)->holders.test(proxy->ProxyId());
  } else if (n > 0 && (!remove || after > 0) && useTags) {
    TagSaveTag(TagType::Property, n, property, property->tagId);
  }
  // A proxy that does without tags gets the slice it asked for, with tag 0.
  LbxTag* tag = useTags ? TagGetTag(property->tagId) : nullptr;
  if (tag && send) tag->holders.set(proxy->ProxyId());
  uint64_t from = start;
  if (!send) {
    length = 0;
  } else if (tag) {
    from = 0;  // the proxy caches the whole value
    length = n;
  }
  const size_t unit = property->format / 8;
  reply = ReplyWriter(client, property->format);
  reply.U32(property->type).U32(static_cast<uint32_t>(after)).U32(static_cast<uint32_t>(length / unit));
  reply.U32(tag ? property->tagId : 0).Zeros(8);
  base::ByteVector value(property->data.begin() + static_cast<ptrdiff_t>(from),
                         property->data.begin() + static_cast<ptrdiff_t>(from + length));
  if (reply.Tracing()) reply.Trace().Bytes(value);
  if (client.swapped) SwapUnits(value, property->format);
  reply.Wire().Bytes(value);
  const bool deleting = remove && after == 0;
  if (deleting) SendPropertyNotify(*window, name, PropertyState::Deleted);
  const Status status = FinishReply(client, reply);
  if (deleting) DeleteProperty(*window, name, false);
  return status;
}

}  // namespace xserver::lbx
