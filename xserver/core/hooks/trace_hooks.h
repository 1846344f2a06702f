// Where the protocol trace listens. The data is in the server's byte order.
#pragma once

#include <span>

#include "xserver/core/protocol/events.h"
#include "xserver/core/support/hook.h"

namespace xserver {

struct ClientRec;

struct TraceHooks {
  using Bytes = std::span<const uint8_t>;

  Hook<void(ClientRec&)> InitClientTrace;
  Hook<void(ClientRec&)> TraceClientGone;
  Hook<void()> EndProtocolTrace;
  Hook<void()> ValidateGC;

  // The rest is called only while this is set, for every client, traced or not.
  bool traceRunning = false;
  Hook<void(ClientRec&, Bytes request)> TraceConnectionOpen;  // the authorization data is masked
  Hook<void(ClientRec&, Bytes prefixOrReason)> TraceConnSetupRefused;
  Hook<void(ClientRec&, Bytes prefix, Bytes block)> TraceConnSetup;
  Hook<bool(ClientRec&, Bytes fixedPart)> TraceReply;        // true when written
  Hook<void(ClientRec&, Bytes data)> TraceMessageData;       // without its padding
  Hook<void(ClientRec&, const EventRec&)> TraceClientEvent;  // errors too
};

inline TraceHooks traceHooks;

}  // namespace xserver
