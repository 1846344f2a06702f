// What DEC-XTRAP keeps: an environment for each client that uses it, the lists of trapping,
// counting and command-key clients, and the reference counts that keep interception installed.
#pragma once

#include <memory>
#include <vector>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/input/device.h"
#include "xserver/core/resources/resources.h"
#include "xserver/ext/xtrap/xtrap_protocol.h"

namespace xserver::xtrap {

struct Environment {
  ClientRec* client = nullptr;
  XID resource = kNone;
  CurrentState current;
  std::unique_ptr<Statistics> statistics;
  Time lastInput = 0;
  uint16_t protocol = kProtocol31;

  const Configuration& Config() const { return current.configuration; }
  bool Wants(Flag flag) const { return BitOf(current.configuration.data, flag); }
  bool TrapsRequest(uint8_t major) const { return BitOf(current.configuration.requests, major); }
  bool TrapsEvent(int type) const { return type < kEventTypesTrapped && BitOf(current.configuration.events, type); }
};

enum class NextKey : uint8_t { Clear, Echo, Other };

struct CommandKeyState {
  NextKey next = NextKey::Clear;
  bool gateClosed = false;
  bool ignoreThisKey = false;
};

struct TrapState {
  uint8_t majorOpcode = 0;
  uint8_t eventBase = 0;
  uint8_t errorBase = 0;
  ResourceType<Environment> type;
  std::array<std::unique_ptr<Environment>, kMaxClients> environments;
  std::vector<ClientRec*> trapping;  // in the order that they started
  std::vector<ClientRec*> counting;
  std::vector<ClientRec*> commandKeys;
  std::array<uint16_t, kOpcodeCount> requestCounts{};
  std::array<uint16_t, kEventTypesTrapped> eventCounts{};
  bool suppressGrabs = false;
  CommandKeyState commandKey;
  Point lastSimulated{};
  // The devices' own procedures, which interception passes events on to.
  InputProc keyboardProc = nullptr;
  InputProc pointerProc = nullptr;

  Environment* Of(const ClientRec& client) const { return environments[client.index].get(); }
  Status Error(int number) const { return Status(errorBase + number); }
};

inline TrapState trapState;

// Makes the client's environment and resets it.
Status CreateEnvironment(ClientRec& client);
void DestroyEnvironment(Environment& environment, XID);

Status Configure(Environment& environment, const Configuration& configuration);
Status ResetConfiguration(Environment& environment);
void StartTrap(Environment& environment);
void StopTrap(Environment& environment);

// Interception, installed and removed by reference counts.
void TrapRequest(uint8_t major, bool on);
void TrapInput(DeviceIntRec& device, bool on);
bool IsKeyboardEvent(int type);

}  // namespace xserver::xtrap
