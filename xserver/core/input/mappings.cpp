#include "xserver/core/input/mappings.h"

#include <algorithm>
#include <ranges>

#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/window_hooks.h"

namespace xserver {
namespace {

KeyClassRec& Keys() { return *inputInfo.keyboard->key; }

bool MayRemap(ClientRec& client) { return securityHooks.CheckDeviceAccess(client, *inputInfo.keyboard, true); }

ModifierMap ModifierMapOf(std::span<const KeyCode> rows) {
  ModifierMap map{};
  for (size_t at = 0; at < rows.size(); ++at) {
    if (rows[at] != 0) map[rows[at]] |= static_cast<uint8_t>(1 << (at / (rows.size() / kModifierCount)));
  }
  return map;
}

MappingStatus CheckModifierMap(const ModifierMap& wanted) {
  for (const KeyCode code : std::views::iota(0, kKeyCodeCount)) {
    if (Keys().down.Test(code) && wanted[code] != Keys().modifierMap[code]) return MappingStatus::Busy;
  }
  for (const KeyCode code : std::views::iota(0, kKeyCodeCount)) {
    if (wanted[code] != 0 && !desktopHooks.LegalModifier(code, *inputInfo.keyboard)) return MappingStatus::Failed;
  }
  return MappingStatus::Success;
}

Status ProcSetModifierMapping(ClientRec& client, const SetModifierMappingReq& request, std::span<KeyCode> rows) {
  if (rows.size() != size_t{request.keysPerModifier} * kModifierCount) return BadLength;
  for (auto code = rows.rbegin(); code != rows.rend(); ++code) {
    if (*code != 0 && !Keys().curKeySyms.Contains(*code)) return client.Fail(BadValue, *code);
  }
  if (!MayRemap(client)) return BadAccess;

  lbxHooks.FlushModifierMapTag();
  const ModifierMap wanted = ModifierMapOf(rows);
  const MappingStatus status = CheckModifierMap(wanted);
  if (status == MappingStatus::Success) {
    Keys().modifierKeyMap.assign(rows.begin(), rows.end());
    Keys().maxKeysPerModifier = request.keysPerModifier;
    Keys().modifierMap = wanted;
    SendMappingNotify(MappingKind::Modifier);
  }
  return SendReply(client, SetModifierMappingReply{.status = status});
}

Status ProcGetModifierMapping(ClientRec& client, const GetModifierMappingReq&) {
  return SendReply(client, GetModifierMappingReply{.keysPerModifier = Keys().maxKeysPerModifier},
                   Keys().modifierKeyMap);
}

Status ProcChangeKeyboardMapping(ClientRec& client, const ChangeKeyboardMappingReq& request,
                                 std::span<KeySym> symbols) {
  if (symbols.size() != size_t{request.keyCodes} * request.keySymsPerKeyCode) return BadLength;
  KeySymsRec& current = Keys().curKeySyms;
  const int last = request.firstKeyCode + request.keyCodes - 1;
  if (!current.Contains(request.firstKeyCode)) return client.Fail(BadValue, request.firstKeyCode);
  if (last > current.maxKeyCode || request.keySymsPerKeyCode == 0)
    return client.Fail(BadValue, request.keySymsPerKeyCode);
  if (!MayRemap(client)) return BadAccess;

  SetKeySymsMap(
      current,
      {{symbols.begin(), symbols.end()}, request.firstKeyCode, static_cast<KeyCode>(last), request.keySymsPerKeyCode});
  lbxHooks.FlushKeyboardMapTag();
  SendMappingNotify(MappingKind::Keyboard, request.firstKeyCode, request.keyCodes);
  return Success;
}

Status ProcGetKeyboardMapping(ClientRec& client, const GetKeyboardMappingReq& request) {
  const KeySymsRec& current = Keys().curKeySyms;
  if (!current.Contains(request.firstKeyCode)) return client.Fail(BadValue, request.firstKeyCode);
  if (request.firstKeyCode + request.count - 1 > current.maxKeyCode) return client.Fail(BadValue, request.count);
  return SendReply(client, GetKeyboardMappingReply{.keySymsPerKeyCode = static_cast<uint8_t>(current.mapWidth)},
                   std::span{current.Row(request.firstKeyCode).data(), request.count * current.mapWidth});
}

Status ProcSetPointerMapping(ClientRec& client, const SetPointerMappingReq& request, std::span<uint8_t> tail) {
  if (tail.size() != PadToUnit<size_t>(request.count)) return BadLength;
  ButtonClassRec& buttons = *inputInfo.pointer->button;
  if (request.count != buttons.numButtons) return client.Fail(BadValue, request.count);
  const std::span<const uint8_t> map = tail.first(request.count);
  for (const uint8_t button : map) {
    if (button != 0 && std::ranges::count(map, button) > 1) return client.Fail(BadValue, button);
  }

  for (size_t physical = 1; physical <= map.size(); ++physical) {
    if (buttons.map[physical] != map[physical - 1] && buttons.down.Test(static_cast<uint8_t>(physical))) {
      return SendReply(client, SetPointerMappingReply{.status = MappingStatus::Busy});
    }
  }
  std::ranges::copy(map, &buttons.map[1]);
  SendMappingNotify(MappingKind::Pointer);
  return SendReply(client, SetPointerMappingReply{.status = MappingStatus::Success});
}

Status ProcGetPointerMapping(ClientRec& client, const GetPointerMappingReq&) {
  const ButtonClassRec& buttons = *inputInfo.pointer->button;
  return SendReply(client, GetPointerMappingReply{.count = buttons.numButtons},
                   std::span{&buttons.map[1], buttons.numButtons});
}

constexpr RequestEntry kRequests[] = {
    Handle<ProcSetModifierMapping>(), Handle<ProcGetModifierMapping>(), Handle<ProcChangeKeyboardMapping>(),
    Handle<ProcGetKeyboardMapping>(), Handle<ProcSetPointerMapping>(),  Handle<ProcGetPointerMapping>(),
};

}  // namespace

void SetKeySymsMap(KeySymsRec& destination, const KeySymsRec& source) {
  if (source.mapWidth > destination.mapWidth) {
    destination.Widen(source.mapWidth);
    windowHooks.KeySymsWidened(source.mapWidth);
  }
  for (int code = source.minKeyCode; code <= source.maxKeyCode; ++code) {
    const std::span<KeySym> row = destination.Row(code);
    std::fill(std::ranges::copy(source.Row(code), row.begin()).out, row.end(), kNoSymbol);
  }
}

void InitModMap(KeyClassRec& keys) {
  std::array<std::vector<KeyCode>, kModifierCount> rows;
  size_t width = 0;
  for (size_t modifier = 0; modifier < rows.size(); ++modifier) {
    for (const KeyCode code : std::views::iota(0, kKeyCodeCount)) {
      if (keys.modifierMap[code] >> modifier & 1) rows[modifier].push_back(code);
    }
    width = std::max(width, rows[modifier].size());
  }
  keys.maxKeysPerModifier = static_cast<uint8_t>(width);
  keys.modifierKeyMap.clear();
  for (std::vector<KeyCode>& row : rows) {
    row.resize(width);
    keys.modifierKeyMap.insert(keys.modifierKeyMap.end(), row.begin(), row.end());
  }
}

void SendMappingNotify(MappingKind kind, int firstKeyCode, int count) {
  MappingNotifyEvent event{.request = kind};
  if (kind == MappingKind::Keyboard) {
    event.firstKeyCode = static_cast<KeyCode>(firstKeyCode);
    event.count = static_cast<uint8_t>(count);
  }
  ForEachClient([&](ClientRec& client) {
    if (client.clientState == ClientState::Running) SendEventToClient(client, event);
  });
}

void RegisterMappingRequests() { RegisterRequests(kRequests); }

}  // namespace xserver
