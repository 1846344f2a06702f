#include "xserver/ext/appgroup/appgroup.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "xserver/core/connection/setup.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/settings/settings.h"
#include "xserver/ext/appgroup/appgroup_protocol.h"
#include "xserver/ext/security/authorizations.h"
#include "xserver/ext/support/desktop_link.h"

namespace xserver {

struct AppGroupRec {
  XID id = kNone;
  std::vector<ClientRec*> members;  // in joining order
  ClientRec* leader = nullptr;
  bool singleScreen = false;
  XID defaultRoot = kNone;
  VisualID rootVisual = kNone;
  XID defaultColormap = kNone;
  Pixel blackPixel = kAllPlanes;
  Pixel whitePixel = kAllPlanes;
};

namespace appgroup {
namespace {

// Where the fields of the connection block lie that a single-screen group shows in its own way.
constexpr size_t kScreenCountOffset = 20;
constexpr size_t kVendorLengthOffset = 16;
constexpr size_t kFormatCountOffset = 21;
constexpr size_t kFixedBlockSize = 32;
constexpr size_t kFormatSize = 8;
constexpr size_t kScreenColormapOffset = 4;
constexpr size_t kScreenWhitePixelOffset = 8;
constexpr size_t kScreenBlackPixelOffset = 12;
constexpr size_t kScreenRootVisualOffset = 32;

struct State {
  ResourceType<AppGroupRec> type;
  uint8_t errorBase = 0;
  std::vector<AppGroupRec*> groups;  // newest first
};

State state;

AppGroupRec* GroupOf(const ClientRec& client) { return client.appgroup; }

void Join(ClientRec& client, AppGroupRec& group) {
  if (std::ranges::count(group.members, &client) == 0) group.members.push_back(&client);
  client.appgroup = &group;
}

void Leave(ClientRec& client) {
  if (AppGroupRec* group = std::exchange(client.appgroup, nullptr)) std::erase(group->members, &client);
}

// The group that the client's authorization names.
AppGroupRec* GroupOfAuthorization(ClientRec& client) {
  const XID authId = AuthorizationIDOfClient(client);
  if (authId == kNone || authId == kNoAuthorization) return nullptr;
  const auto* authorization = LookupIDByType(authId, security::authorizationTypes.authorization);
  if (!authorization) return nullptr;
  const auto group = std::ranges::find(state.groups, authorization->group, &AppGroupRec::id);
  return group == state.groups.end() ? nullptr : *group;
}

void ClientStateChanged(ClientRec& client) {
  switch (client.clientState) {
    case ClientState::Initial:
    case ClientState::CheckedSecurity:
      if (AppGroupRec* group = client.appgroup ? client.appgroup : GroupOfAuthorization(client)) Join(client, *group);
      return;
    case ClientState::Retained:
    case ClientState::Gone:
      return Leave(client);
    default:
      return;
  }
}

void NoteClientState(CallbackListPtr*, void*, void* callData) {
  ClientStateChanged(*static_cast<NewClientInfoRec*>(callData)->client);
}

void AuthorizationDecided(ClientRec& client) {
  if (!state.groups.empty()) {
    if (AppGroupRec* group = GroupOfAuthorization(client)) Join(client, *group);
  }
}

// Members are detached in every case, so that none keeps a pointer to the group; they are closed
// too when the group has a leader, unless the settings keep them.
void FreeAppGroup(AppGroupRec& group, XID) {
  const std::vector<ClientRec*> members = std::exchange(group.members, {});
  for (ClientRec* member : members) member->appgroup = nullptr;
  if (group.leader && !SettingOn(Setting::KeepApplicationGroupMembers)) {
    for (ClientRec* member : members) CloseDownClient(*member);
  }
  std::erase(state.groups, &group);
  if (state.groups.empty()) {
    DeleteCallback(&ClientStateCallback, NoteClientState, nullptr);
  }
  delete &group;
}

// The block up to the screens, with one screen, the one of the group's root, shown the group's way.
void SingleScreenConnectionInfo(const AppGroupRec& group, std::vector<uint8_t>& block) {
  if (block.size() < kFixedBlockSize) return;
  uint16_t vendorLength;
  std::memcpy(&vendorLength, &block[kVendorLengthOffset], sizeof vendorLength);
  const size_t firstScreen = kFixedBlockSize + PadToUnit(vendorLength) + block[kFormatCountOffset] * kFormatSize;
  if (block.size() < firstScreen + kScreenRootVisualOffset + sizeof(VisualID)) return;
  block[kScreenCountOffset] = 1;
  const auto put = [&](size_t offset, uint32_t value) { std::memcpy(&block[firstScreen + offset], &value, 4); };
  if (group.defaultColormap != kNone) {
    put(kScreenColormapOffset, group.defaultColormap);
    put(kScreenWhitePixelOffset, group.whitePixel);
    put(kScreenBlackPixelOffset, group.blackPixel);
  }
  if (group.rootVisual != kNone) put(kScreenRootVisualOffset, group.rootVisual);
}

void ConnectionInfo(ClientRec& client, std::vector<uint8_t>& block) {
  if (const AppGroupRec* group = GroupOf(client); group && group->singleScreen)
    SingleScreenConnectionInfo(*group, block);
}

VisualID RootVisual(ClientRec& client) {
  const AppGroupRec* group = GroupOf(client);
  return group ? group->rootVisual : kNone;
}

XID DefaultColormap(ClientRec& client) {
  const AppGroupRec* group = GroupOf(client);
  return group ? group->defaultColormap : kNone;
}

ClientRec* Leader(ClientRec& client) {
  const AppGroupRec* group = GroupOf(client);
  return group ? group->leader : nullptr;
}

bool IsControlledRoot(ClientRec& client, WindowRec& window) {
  const AppGroupRec* group = GroupOf(client);
  return group && ((group->singleScreen && window.id == group->defaultRoot) || !window.parent);
}

XID GroupId(ClientRec& client) {
  const AppGroupRec* group = GroupOf(client);
  return group ? group->id : kNone;
}

// The group's own values as they stand, with 0 for a root visual or colormap it was not given.
GroupDeltaInfo GetDeltaInfo(ClientRec& client) {
  const AppGroupRec* group = GroupOf(client);
  if (!group) return {};
  return {group->defaultRoot, group->rootVisual, group->defaultColormap, group->blackPixel, group->whitePixel};
}

Status ProcXagQueryVersion(ClientRec& client, const QueryVersionReq&) { return SendReply(client, QueryVersionReply{}); }

void TakeAttributes(ClientRec& client, AppGroupRec& group, Mask mask, std::span<const uint32_t> values) {
  auto next = values.begin();
  if (mask & GroupAttribute::SingleScreen) group.singleScreen = *next++ != 0;
  if (mask & GroupAttribute::DefaultRoot) group.defaultRoot = *next++;
  if (mask & GroupAttribute::RootVisual) group.rootVisual = *next++;
  if (mask & GroupAttribute::DefaultColormap) group.defaultColormap = *next++;
  if (mask & GroupAttribute::BlackPixel) group.blackPixel = *next++;
  if (mask & GroupAttribute::WhitePixel) group.whitePixel = *next++;
  if (mask & GroupAttribute::AppGroupLeader) group.leader = &client;
}

bool ScreenHasVisual(const ScreenRec& screen, VisualID visual) {
  return std::ranges::any_of(
      screen.allowedDepths, [visual](const DepthRec& depth) { return std::ranges::count(depth.visuals, visual) != 0; });
}

Status Validate(ClientRec& client, const AppGroupRec& group) {
  const ScreenRec& screen = TheScreen();
  if (group.defaultRoot != RootWindowOf(screen)->id) return client.Fail(BadWindow, group.defaultRoot);
  if (group.rootVisual != kNone && !ScreenHasVisual(screen, group.rootVisual))
    return client.Fail(BadMatch, group.rootVisual);
  if (group.defaultColormap == kNone) return Success;
  const ColormapRec* colormap = LookupIDByType(group.defaultColormap, kColormapResource);
  if (!colormap || colormap->screen != &screen) return client.Fail(BadColor, group.defaultColormap);
  const VisualID wanted = group.rootVisual != kNone ? group.rootVisual : screen.rootVisual;
  if (!colormap->visual || colormap->visual->id != wanted) return client.Fail(BadMatch, group.defaultColormap);
  return Success;
}

Status ProcXagCreate(ClientRec& client, const CreateReq& request, std::span<uint32_t> values) {
  if (values.size() < static_cast<size_t>(std::popcount(request.mask & GroupAttribute::All))) return BadLength;
  if (!LegalNewID(request.group, client)) return BadIDChoice;
  auto group = std::make_unique<AppGroupRec>();
  group->id = request.group;
  TakeAttributes(client, *group, request.mask, values);
  if (const Status status = Validate(client, *group); status != Success) return status;
  client.appGroupLeader = true;  // marks the creator, whose going does not end the server

  AppGroupRec* made = group.release();
  state.groups.insert(state.groups.begin(), made);
  if (!AddResource(made->id, state.type, made)) return BadAlloc;  // which freed it
  if (state.groups.size() == 1)
    if (!AddCallback(&ClientStateCallback, NoteClientState, nullptr)) return BadAlloc;
  return Success;
}

Status LookupGroup(ClientRec& client, XID id, AppGroupRec*& group) {
  group = SecurityLookupIDByType(client, id, state.type, Access::Read);
  return group ? Success : client.Fail(Status(state.errorBase + kBadAppGroup), id);
}

Status ProcXagDestroy(ClientRec& client, const IdRequest<Minor::Destroy>& request) {
  AppGroupRec* group;
  if (const Status status = LookupGroup(client, request.id, group); status != Success) return status;
  FreeResource(request.id);
  return Success;
}

Status ProcXagGetAttr(ClientRec& client, const IdRequest<Minor::GetAttr>& request) {
  AppGroupRec* group;
  if (const Status status = LookupGroup(client, request.id, group); status != Success) return status;
  return SendReply(client, GetAttrReply{.defaultRoot = group->defaultRoot,
                                        .rootVisual = group->rootVisual,
                                        .defaultColormap = group->defaultColormap,
                                        .singleScreen = group->singleScreen,
                                        .appGroupLeader = group->leader != nullptr});
}

Status ProcXagQuery(ClientRec& client, const IdRequest<Minor::Query>& request) {
  const ClientRec* owner = ClientOf(request.id);
  const auto group = std::ranges::find_if(
      state.groups, [owner](const AppGroupRec* each) { return std::ranges::count(each->members, owner) != 0; });
  if (!owner || group == state.groups.end()) return client.Fail(BadMatch, request.id);
  return SendReply(client, QueryReply{.group = (*group)->id});
}

// A handle has 32 significant bits, also in a 64-bit process, and is sign-extended.
HWND HandleOf(uint32_t systemWindow) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(systemWindow)));
}

Status ProcXagCreateAssoc(ClientRec& client, const CreateAssocReq& request) {
  if (request.windowType != SystemWindowType::Win32 || request.window == kNone)
    return client.Fail(BadMatch, request.window);
  if (!LegalNewID(request.window, client)) return BadIDChoice;
  return extensionDesktopLink.CreateWindowsForHwndChain(request.window, client, HandleOf(request.systemWindow));
}

Status ProcXagDestroyAssoc(ClientRec& client, const IdRequest<Minor::DestroyAssoc>& request) {
  WindowRec* window = SecurityLookupWindow(request.id, client, Access::Destroy);
  if (!window) return BadWindow;
  if (window->parent) FreeResource(request.id);
  return Success;
}

constexpr RequestEntry kRequests[] = {
    Handle<ProcXagQueryVersion>(), Handle<ProcXagCreate>(),      Handle<ProcXagDestroy>(),     Handle<ProcXagGetAttr>(),
    Handle<ProcXagQuery>(),        Handle<ProcXagCreateAssoc>(), Handle<ProcXagDestroyAssoc>()};

void XagReset(ExtensionEntry&) {
  // Each group goes through its resource, so that none stays behind for the sweep of the retained clients.
  for (const AppGroupRec* group : std::vector(state.groups)) FreeResource(group->id);
  DeleteCallback(&ClientStateCallback, NoteClientState, nullptr);
  appGroupHooks = {};
  state = {};
}

}  // namespace
}  // namespace appgroup

void XagExtensionInit() {
  using namespace appgroup;
  const ExtensionEntry* entry = AddExtension({.name = "XC-APPGROUP",
                                              .errorCount = kErrorCount,
                                              .requests = kRequests,
                                              .closeDown = XagReset,
                                              .minorOpcode = StandardMinorOpcode});
  if (!entry) return;
  state.errorBase = entry->errorBase;
  state.type = CreateNewResourceType(&FreeAppGroup);
  appGroupHooks.ConnectionInfo = &ConnectionInfo;
  appGroupHooks.AuthorizationDecided = &AuthorizationDecided;
  appGroupHooks.RootVisual = &RootVisual;
  appGroupHooks.DefaultColormap = &DefaultColormap;
  appGroupHooks.Leader = &Leader;
  appGroupHooks.IsControlledRoot = &IsControlledRoot;
  appGroupHooks.Id = &GroupId;
  appGroupHooks.GetDeltaInfo = &GetDeltaInfo;
}

}  // namespace xserver
