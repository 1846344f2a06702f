#include "xserver/core/dispatch/extensions.h"

#include <algorithm>
#include <deque>
#include <new>

#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/protocol/server_requests.h"
#include "xserver/core/records/gc.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/settings/settings.h"

namespace xserver {
namespace {

constexpr int kFirstExtensionError = 128;
constexpr int kErrorCodeLimit = 255;  // the next free error code plus the count may not pass it

struct NamedProcedure {
  std::string name;
  NamedProc procedure;
};

struct Registry {
  std::deque<ExtensionEntry> extensions;
  int nextEvent = kFirstExtensionEvent;
  int nextError = kFirstExtensionError;
  std::vector<std::vector<NamedProcedure>> procedures;  // by screen number
};

Registry registry;

const RequestEntry* FindMinorRequest(std::span<const RequestEntry> requests, const ClientRec& client) {
  const auto request = std::ranges::find(requests, client.MinorOpcode(), &RequestEntry::opcode);
  return request == requests.end() ? nullptr : &*request;
}

Status RunByTable(ClientRec& client) {
  return RunMinorRequest(ExtensionOfOpcode(client.MajorOpcode())->spec.requests, client);
}

Status SwapByTable(ClientRec& client) {
  return SwapMinorRequest(ExtensionOfOpcode(client.MajorOpcode())->spec.requests, client);
}

// The first of `count` codes, or 0 when none are wanted.
uint8_t TakeCodes(int& next, int count) {
  return count == 0 ? 0 : static_cast<uint8_t>(std::exchange(next, next + count));
}

Status ProcQueryExtension(ClientRec& client, const QueryExtensionReq& request, std::span<uint8_t> tail) {
  const auto name = ExactText(tail, request.nameLength);
  if (!name) return BadLength;
  const ExtensionEntry* extension = FindExtension(*name);
  if (!extension || !ExtensionVisibleTo(*extension, client)) return SendReply(client, QueryExtensionReply{});
  return SendReply(client, QueryExtensionReply{.present = true,
                                               .majorOpcode = extension->majorOpcode,
                                               .firstEvent = extension->eventBase,
                                               .firstError = extension->errorBase});
}

Status ProcListExtensions(ClientRec& client, const ListExtensionsReq&) {
  ListExtensionsReply reply;
  std::string list;
  const auto append = [&](const std::string& name) {
    list += static_cast<char>(name.size()) + name;
    ++reply.count;
  };
  for (const ExtensionEntry& extension : registry.extensions) {
    if (!ExtensionVisibleTo(extension, client)) continue;
    append(extension.name);
    std::for_each(extension.aliases.rbegin(), extension.aliases.rend(), append);
  }
  return SendReply(client, reply, list);
}

}  // namespace

ExtensionEntry* AddExtension(const ExtensionSpec& spec) {
  const int index = static_cast<int>(registry.extensions.size());
  const bool codesLeft = kFirstExtensionOpcode + index < kOpcodeCount &&
                         registry.nextEvent + spec.eventCount <= kEventTypeCount &&
                         registry.nextError + spec.errorCount <= kErrorCodeLimit;
  const bool requestProcedures = spec.requests.empty() ? spec.run && spec.swap : !spec.run && !spec.swap;
  if (!codesLeft || !requestProcedures || !spec.closeDown || !spec.minorOpcode) return nullptr;

  try {
    ExtensionEntry& made = registry.extensions.emplace_back();
    try {
      made.name = spec.name;
    } catch (const std::bad_alloc&) {
      registry.extensions.pop_back();
      throw;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ExtensionEntry& extension = registry.extensions.back();
  extension.index = index;
  extension.majorOpcode = static_cast<uint8_t>(kFirstExtensionOpcode + index);
  extension.eventBase = TakeCodes(registry.nextEvent, spec.eventCount);
  extension.errorBase = TakeCodes(registry.nextError, spec.errorCount);
  extension.spec = spec;
  extension.spec.name = extension.name;
  SetRequestHandler(extension.majorOpcode, spec.run ? spec.run : &RunByTable, spec.swap ? spec.swap : &SwapByTable);
  lbxHooks.AddExtension(extension.name, extension.majorOpcode, extension.eventBase, extension.errorBase);
  return &extension;
}

bool AddExtensionAlias(std::string_view alias, ExtensionEntry& extension) {
  try {
    extension.aliases.emplace_back(alias);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return lbxHooks.AddExtensionAlias(extension.index, alias);
}

void DeclareExtensionSecurity(std::string_view name, bool secure) {
  lbxHooks.DeclareExtensionSecurity(name, secure);
  ExtensionEntry* extension = FindExtension(name);
  if (!extension) return;
  extension->secure = secure;
  AllowUntrustedRequests(extension->majorOpcode, secure);
}

ExtensionEntry* FindExtension(std::string_view name) {
  for (ExtensionEntry& extension : registry.extensions) {
    if (extension.name == name || std::ranges::count(extension.aliases, name) != 0) return &extension;
  }
  return nullptr;
}

ExtensionEntry* ExtensionOfOpcode(uint8_t majorOpcode) {
  const auto index = static_cast<size_t>(majorOpcode - kFirstExtensionOpcode);
  return index < registry.extensions.size() ? &registry.extensions[index] : nullptr;
}

bool ExtensionVisibleTo(const ExtensionEntry& extension, const ClientRec& client) {
  return extension.secure || (client.Trusted() && StoredSetting(Setting::HideInsecureExtensions) == 0);
}

Status RunMinorRequest(std::span<const RequestEntry> requests, ClientRec& client) {
  const RequestEntry* request = FindMinorRequest(requests, client);
  return request ? request->run(client) : BadRequest;
}

Status SwapMinorRequest(std::span<const RequestEntry> requests, ClientRec& client) {
  const RequestEntry* request = FindMinorRequest(requests, client);
  return request ? request->swap(client) : BadRequest;
}

uint16_t StandardMinorOpcode(ClientRec& client) { return client.MinorOpcode(); }

void NothingToCloseDown(ExtensionEntry&) {}

uint16_t MinorOpcodeOfRequest(ClientRec& client) {
  const ExtensionEntry* extension = ExtensionOfOpcode(client.MajorOpcode());
  return extension ? extension->spec.minorOpcode(client) : 0;
}

bool RegisterScreenProc(std::string_view name, const ScreenRec& screen, NamedProc procedure) {
  try {
    const auto number = static_cast<size_t>(screen.myNum);
    if (registry.procedures.size() <= number) registry.procedures.resize(number + 1);
    std::vector<NamedProcedure>& list = registry.procedures[number];
    const auto entry = std::ranges::find(list, name, &NamedProcedure::name);
    if (entry != list.end())
      entry->procedure = procedure;
    else
      list.push_back({std::string(name), procedure});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool RegisterProc(std::string_view name, const GCRec& gc, NamedProc procedure) {
  return RegisterScreenProc(name, *gc.screen, procedure);
}

NamedProc LookupProc(std::string_view name, const GCRec& gc) {
  const auto number = static_cast<size_t>(gc.screen->myNum);
  if (number >= registry.procedures.size()) return nullptr;
  const std::vector<NamedProcedure>& list = registry.procedures[number];
  const auto entry = std::ranges::find(list, name, &NamedProcedure::name);
  return entry == list.end() ? nullptr : entry->procedure;
}

void CloseDownExtensions() {
  lbxHooks.CloseDownExtensions();
  while (!registry.extensions.empty()) {
    ExtensionEntry& extension = registry.extensions.back();
    if (extension.spec.closeDown) extension.spec.closeDown(extension);
    SetRequestHandler(extension.majorOpcode, nullptr, nullptr);
    AllowUntrustedRequests(extension.majorOpcode, false);
    replySwapVector[extension.majorOpcode] = &NotImplemented;
    registry.extensions.pop_back();
  }
  std::fill(eventSwapVector.begin() + kFirstExtensionEvent, eventSwapVector.end(), &NotImplemented);
  registry = {};
}

void RegisterExtensionRequests() {
  static constexpr RequestEntry kRequests[] = {Handle<ProcQueryExtension>(), Handle<ProcListExtensions>()};
  RegisterRequests(kRequests);
}

}  // namespace xserver
