#include <algorithm>

#include "xserver/ext/xtrap/trap_state.h"

namespace xserver::xtrap {
namespace {

constexpr int kFirstInputType = static_cast<int>(EventType::KeyPress);
constexpr int kLastInputType = static_cast<int>(EventType::MotionNotify);

void AddClient(std::vector<ClientRec*>& list, ClientRec& client) {
  if (std::ranges::count(list, &client) == 0) list.push_back(&client);
}

void RemoveClient(std::vector<ClientRec*>& list, ClientRec& client) {
  const auto found = std::ranges::find(list, &client);
  if (found != list.end()) list.erase(found);
}

// Whether the configuration changes the flag, which holds a state of the client's.
bool Changes(const Environment& environment, const Configuration& configuration, Flag flag) {
  return BitOf(configuration.valid, flag) && BitOf(configuration.data, flag) != environment.Wants(flag);
}

void TakeFlag(Environment& environment, const Configuration& configuration, Flag flag) {
  SetBit(environment.current.configuration.data, static_cast<int>(flag), BitOf(configuration.data, flag));
}

int InputTypesTrapped(bool keyboard) {
  int count = 0;
  for (int type = kFirstInputType; type <= kLastInputType; ++type) {
    if (IsKeyboardEvent(type) == keyboard) count += trapState.eventCounts[type];
  }
  return count;
}

// Event types 0 and 1 cannot be trapped; a configuration that asks for them changes nothing.
bool AsksForUntrappableEvents(const Environment& environment, const Configuration& configuration) {
  if (!BitOf(configuration.valid, Flag::Event)) return false;
  const bool wanted = BitOf(configuration.data, Flag::Event);
  return std::ranges::any_of(std::array{0, 1}, [&](int type) {
    return BitOf(configuration.events, type) && wanted != environment.TrapsEvent(type);
  });
}

void ConfigureEvents(Environment& environment, const Configuration& configuration) {
  if (!BitOf(configuration.valid, Flag::Event)) return;
  const bool wanted = BitOf(configuration.data, Flag::Event);
  for (int type = kFirstInputType; type <= kLastInputType; ++type) {
    if (!BitOf(configuration.events, type) || wanted == environment.TrapsEvent(type)) continue;
    const bool keyboard = IsKeyboardEvent(type);
    const int before = InputTypesTrapped(keyboard);
    trapState.eventCounts[type] += wanted ? 1 : -1;
    const int after = InputTypesTrapped(keyboard);
    // The device stays intercepted while any of its types is trapped by anyone.
    if ((before == 0) != (after == 0)) TrapInput(keyboard ? *inputInfo.keyboard : *inputInfo.pointer, after != 0);
    SetBit(environment.current.configuration.events, type, wanted);
  }
}

Status ConfigureCommandKey(Environment& environment, const Configuration& configuration) {
  if (!Changes(environment, configuration, Flag::Cmd)) return Success;
  TakeFlag(environment, configuration, Flag::Cmd);
  if (environment.Wants(Flag::Cmd)) {
    environment.current.configuration.cmdKey = configuration.cmdKey;
    AddClient(trapState.commandKeys, *environment.client);
  } else {
    environment.current.configuration.cmdKey = 0;
    RemoveClient(trapState.commandKeys, *environment.client);
  }
  return Success;
}

Status ConfigureMaxPacket(Environment& environment, const Configuration& configuration) {
  if (!Changes(environment, configuration, Flag::MaxPacket)) return Success;
  TakeFlag(environment, configuration, Flag::MaxPacket);
  uint16_t& size = environment.current.configuration.maxPacketSize;
  if (!environment.Wants(Flag::MaxPacket)) {
    size = kNoPacketLimit;
    return Success;
  }
  if (configuration.maxPacketSize < kSmallestPacket)
    return environment.client->Fail(BadValue, configuration.maxPacketSize);
  size = configuration.maxPacketSize;
  return Success;
}

void ConfigureRequests(Environment& environment, const Configuration& configuration) {
  if (!BitOf(configuration.valid, Flag::Request)) return;
  const bool wanted = BitOf(configuration.data, Flag::Request);
  for (int major = 0; major < kOpcodeCount; ++major) {
    if (!BitOf(configuration.requests, major) || wanted == environment.TrapsRequest(static_cast<uint8_t>(major)))
      continue;
    uint16_t& count = trapState.requestCounts[major];
    count = static_cast<uint16_t>(count + (wanted ? 1 : -1));
    if (count == (wanted ? 1 : 0)) TrapRequest(static_cast<uint8_t>(major), wanted);
    SetBit(environment.current.configuration.requests, major, wanted);
  }
}

// Turning statistics off only zeroes the counters; they go on counting.
Status ConfigureStatistics(Environment& environment, const Configuration& configuration) {
  if (!Changes(environment, configuration, Flag::Statistics)) return Success;
  if (BitOf(configuration.data, Flag::Statistics)) {
    if (!environment.statistics) environment.statistics = std::make_unique<Statistics>();
    AddClient(trapState.counting, *environment.client);
    TakeFlag(environment, configuration, Flag::Statistics);
  } else if (environment.statistics) {
    environment.statistics->requests.fill(0);
    std::fill_n(environment.statistics->events.begin(), kEventTypesTrapped, 0);
  }
  return Success;
}

}  // namespace

bool IsKeyboardEvent(int type) {
  return type == static_cast<int>(EventType::KeyPress) || type == static_cast<int>(EventType::KeyRelease);
}

Status CreateEnvironment(ClientRec& client) {
  if (!inputInfo.keyboard || !inputInfo.pointer) return trapState.Error(kBadDevices);
  if (!trapState.keyboardProc) trapState.keyboardProc = inputInfo.keyboard->realInputProc;
  if (!trapState.pointerProc) trapState.pointerProc = inputInfo.pointer->realInputProc;
  auto& slot = trapState.environments[client.index];
  slot = std::make_unique<Environment>();
  slot->client = &client;
  slot->resource = FakeClientID(client.index);
  if (!AddResource(slot->resource, trapState.type, slot.get())) return BadAlloc;  // which destroyed it
  return ResetConfiguration(*slot);
}

void DestroyEnvironment(Environment& environment, XID) {
  ResetConfiguration(environment);
  RemoveClient(trapState.counting, *environment.client);
  if (trapState.commandKeys.empty()) trapState.commandKey = {};
  trapState.environments[environment.client->index].reset();
}

Status Configure(Environment& environment, const Configuration& configuration) {
  if (AsksForUntrappableEvents(environment, configuration)) return BadImplementation;
  ConfigureEvents(environment, configuration);
  if (const Status status = ConfigureCommandKey(environment, configuration); status != Success) return status;
  if (const Status status = ConfigureMaxPacket(environment, configuration); status != Success) return status;
  ConfigureRequests(environment, configuration);
  for (const Flag flag : {Flag::CmdKeyMod, Flag::Timestamp, Flag::WinXY}) {
    if (BitOf(configuration.valid, flag)) TakeFlag(environment, configuration, flag);
  }
  if (Changes(environment, configuration, Flag::GrabServer)) {
    TakeFlag(environment, configuration, Flag::GrabServer);
    trapState.suppressGrabs = environment.Wants(Flag::GrabServer);
  }
  return ConfigureStatistics(environment, configuration);
}

// Turns off all that the client had on; the server-wide grab suppression stays as it is.
Status ResetConfiguration(Environment& environment) {
  StopTrap(environment);
  Configuration everything{};
  everything.valid.fill(0xFF);
  SetBit(everything.data, static_cast<int>(Flag::GrabServer), trapState.suppressGrabs);
  everything.requests.fill(0xFF);
  everything.events.fill(0xFF);
  const Status status = Configure(environment, everything);
  environment.current.stateFlags = {};
  environment.current.configuration.maxPacketSize = kNoPacketLimit;
  return status;
}

void StartTrap(Environment& environment) {
  AddClient(trapState.trapping, *environment.client);
  environment.current.stateFlags[0] |= 1;
}

void StopTrap(Environment& environment) {
  RemoveClient(trapState.trapping, *environment.client);
  environment.current.stateFlags[0] &= static_cast<uint8_t>(~1u);
}

}  // namespace xserver::xtrap
