// The record of one X client, and the table of all of them. Slot 0 is the server itself.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "xserver/core/protocol/constants.h"
#include "xserver/core/protocol/opcodes.h"
#include "xserver/core/protocol/setup.h"
#include "xserver/core/resources/ids.h"
#include "xserver/core/support/callback_list.h"
#include "xserver/core/support/dev_privates.h"
#include "xserver/core/support/hook.h"

namespace xserver {

struct AppGroupRec;
struct ClientRec;
struct DrawableRec;
struct GCRec;
struct OsCommRec;
struct WindowRec;

using RequestProc = Status (*)(ClientRec&);
using RequestVector = std::array<RequestProc, kOpcodeCount>;

enum class ClientState : uint8_t {
  Initial,
  Authenticating,
  Running,
  Retained,
  Gone,
  CheckingSecurity,
  CheckedSecurity,
};

enum class TrustLevel : uint8_t { Trusted, Untrusted };

// The kinds of window manager are numbered like the messages that name them.
enum class WmKind : int { None = 4900, Desktop, Mwm, Olwm, Twm, Vuewm, Dtwm, Dxwm, Fvwm, Unknown, Pmwm, Gwm, Local };

inline constexpr XID kNoAuthorization = 0xFFFFFFFF;

// Requests that a client may run in one turn while others are connected.
inline constexpr int kOrdinaryQuota = 64;
inline constexpr int kForegroundQuota = 256;
inline constexpr int kUnlimitedQuota = 0x40000000;

// A resolution at which a client wants its fonts: dots per inch, and the point size (in tenths) of a font whose name
// gives no size.
struct ClientFontResolution {
  int x = 0;
  int y = 0;
  int pointSize = 0;
};

struct ClientRec {
  explicit ClientRec(int clientIndex);
  ~ClientRec();

  const int index;
  const XID clientAsMask;  // the client's part of every id that it owns
  ClientState clientState = ClientState::Initial;
  CloseDownMode closeDownMode = CloseDownMode::DestroyAll;
  bool swapped = false;     // its byte order is not the server's
  bool clientGone = false;  // the connection is closed; nothing more is sent
  bool counted = false;     // it is included in clientTable.nClients
  bool closing = false;     // CloseDownClient is at work on it
  bool closeOnWakeup = false;
  bool bigRequests = false;
  bool traced = false;
  bool appGroupLeader = false;
  Status noClientException = Success;  // CloseClient once it must be closed

  // The connection.
  std::unique_ptr<OsCommRec> osPrivate;
  // Makes the next whole request current. Gives its size, 0 for none yet, or -1 to close.
  int (*readRequest)(ClientRec&) = nullptr;
  const RequestVector* requestVector = nullptr;
  Time connectTime = 0;
  int priority = 0;  // higher is served first
  int requestQuota = kOrdinaryQuota;

  // The current request, without the extended length of a big one.
  uint8_t* requestBuffer = nullptr;
  uint32_t requestLength = 0;  // in units
  uint32_t sequence = 0;
  XID errorValue = 0;
  size_t replyBytesRemaining = 0;
  // Swaps the list being written behind the current reply, for a client of the other byte order; none leaves the
  // bytes as they are. WriteSwappedDataToClient uses it.
  void (*pSwapReplyFunc)(std::span<uint8_t> bytes) = nullptr;

  // The lookup cache. A GC is held only together with a drawable that it matches.
  DrawableRec* lastDrawable = nullptr;
  XID lastDrawableID = kNone;
  GCRec* lastGC = nullptr;
  XID lastGCID = kNone;

  std::vector<WindowRec*> saveSet;
  WmKind wmKind = WmKind::None;
  uint32_t warningsLogged = 0;  // a bit for each message that is logged once per client

  XID authId = kNone;
  // Its authorization failed, and it came from this host itself; SECURITY's access modes count it as local.
  bool admittedAsLocal = false;
  TrustLevel trustLevel = TrustLevel::Trusted;
  // Whether the client may use a resource that a lookup found. `type` may be a class mask.
  bool (*CheckAccess)(ClientRec&, XID id, TypeWord type, Access access, void* value) = nullptr;
  AppGroupRec* appgroup = nullptr;
  // The resolutions at which the client wants its fonts; without it, fonts are made for the screen.
  std::vector<ClientFontResolution> (*fontResolutions)(const ClientRec&) = nullptr;

  // One word for each client private index, behind the record; the server's client has them in a block of its own.
  DevUnion* devPrivates = nullptr;
  int privateLen = 0;
  struct BlockDeleter {
    void operator()(void* block) const { ::operator delete(block); }
  };
  std::unique_ptr<void, BlockDeleter> separatePrivates;

  // The record may have its private areas behind it in the same block.
  static void operator delete(void* block) { ::operator delete(block); }

  bool IsServer() const { return index == 0; }
  bool Trusted() const { return trustLevel == TrustLevel::Trusted; }
  uint8_t MajorOpcode() const { return requestBuffer[0]; }
  uint8_t MinorOpcode() const { return requestBuffer[1]; }
  std::span<uint8_t> Request() const { return {requestBuffer, requestLength * kUnitSize}; }

  // For `return client.Fail(BadValue, request.mode);`.
  template <class Value>
  Status Fail(Status error, Value value) {
    errorValue = static_cast<XID>(value);
    return error;
  }
};

struct ClientTable {
  std::array<ClientRec*, kMaxClients> slots{};
  int currentMaxClients = 1;  // one more than the highest used slot
  int nClients = 0;           // clients that completed set-up and are still connected
  ClientRec* requestingClient = nullptr;
};

inline ClientTable clientTable;

inline ClientRec& ServerClient() { return *clientTable.slots[0]; }

// The client to whose range the id belongs, or null.
inline ClientRec* ClientOf(XID id) { return clientTable.slots[ClientIndexOf(id)]; }

// Calls visit(ClientRec&) for every client but the server. The visitor may close clients.
template <class Visitor>
void ForEachClient(Visitor visit) {
  for (int index = 1; index < clientTable.currentMaxClients; ++index) {
    if (ClientRec* client = clientTable.slots[index]) visit(*client);
  }
}

// What a client that starts to run was sent: the set-up prefix and the connection block, in the server's byte order.
struct ConnectionAnswer {
  std::span<const uint8_t> prefix;
  std::span<const uint8_t> block;
};

// What ClientStateCallback is called with: the client, and the answer when it starts to run, none otherwise.
struct NewClientInfoRec {
  ClientRec* client;
  const ConnectionAnswer* answer;
};

// Told of every change of a client's state.
inline CallbackListPtr ClientStateCallback = nullptr;

inline void TellClientState(ClientRec& client, const ConnectionAnswer* answer = nullptr) {
  NewClientInfoRec info{&client, answer};
  CallCallbacks(&ClientStateCallback, &info);
}

// What the window and input code does for a departing client.
struct ClientCleanupHooks {
  Hook<void(ClientRec&)> ReleaseHolds;  // its server grab, selections and active grabs
  Hook<void(ClientRec&)> HandleSaveSet;
};

inline ClientCleanupHooks clientCleanupHooks;

// Gives the connection a client slot, or null when all are taken.
ClientRec* NextAvailableClient(std::unique_ptr<OsCommRec> connection);
// Closes the connection, and frees the record unless the client's resources are to be retained.
void CloseDownClient(ClientRec& client);
void KillAllClients();
void CloseDownRetainedResources();

// Has the dispatcher close the client.
void MarkClientException(ClientRec& client);

void CreateServerClient();
// Frees the records of retained clients, whose resources are gone, at the end of a generation.
void FreeRetainedClients();
void FreeServerClient();

// KillClient, SetCloseDownMode and NoOperation.
void RegisterClientRequests();

}  // namespace xserver
