#include "xserver/ext/admin/admin.h"

#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/settings/settings.h"

namespace xserver {
namespace admin {
namespace {

constexpr std::string_view kLoopbackAddress = "127.0.0.1";
constexpr uint32_t kMajorVersion = 1;
constexpr uint32_t kMinorVersion = 1;
// A setting's text is read into a buffer of 261 characters and a terminator; a longer one is refused.
constexpr size_t kLongestTextRead = kMaxSettingLength + 1;

enum class Minor : uint8_t {
  SetStringSetting,
  GetStringSetting,
  SetNumericSetting,
  GetNumericSetting,
  ShutDown,
  NoEffect,
  ReloadSettings,
  ApplyNumericSetting,
  QueryVersion,
};

template <Minor Opcode>
struct TextRequest {
  static constexpr Minor kOpcode = Opcode;
  using Tail = uint8_t;
  RequestHeader header;
  uint16_t id;
  uint16_t length;
};

template <Minor Opcode>
struct NumericRequest {
  static constexpr Minor kOpcode = Opcode;
  RequestHeader header;
  uint16_t id;
  uint16_t value;
};

struct GetStringSettingReq {
  static constexpr Minor kOpcode = Minor::GetStringSetting;
  RequestHeader header;
  uint16_t id;
  Pad<2> unused;
};

template <Minor Opcode>
struct BareRequest {
  static constexpr Minor kOpcode = Opcode;
  using Tail = uint8_t;
  RequestHeader header;
};

struct QueryVersionReq {
  static constexpr Minor kOpcode = Minor::QueryVersion;
  RequestHeader header;
};

struct GetStringSettingReply {
  ReplyHeader header{};
  uint32_t length{};
  Pad<20> unused{};
};

struct GetNumericSettingReply {
  ReplyHeader header{};
  uint16_t value{};
  Pad<22> unused{};
};

struct ReloadSettingsReply {
  ReplyHeader header{.data = static_cast<uint8_t>(Minor::ReloadSettings)};
  Pad<24> unused{};
};

struct QueryVersionReply {
  ReplyHeader header{.data = static_cast<uint8_t>(Minor::QueryVersion)};
  uint32_t majorVersion = kMajorVersion;
  uint32_t minorVersion = kMinorVersion;
  Pad<16> unused{};
};

bool IsLocal(const ClientRec& client) {
  const std::optional<std::string> peer = ClientPeerAddress(client);
  if (!peer) return false;
  const std::string host = GetServerHostAddress();
  return *peer == kLoopbackAddress || (!host.empty() && *peer == host);
}

// Ids go to the store as they are: one that names no setting of the kind is not stored, and reads as 0 or as no
// text. Nor does the store's refusal of a text longer than a setting holds reach the client.
Setting NumericId(uint16_t id) { return Setting{id}; }
StringSetting StringId(uint16_t id) { return StringSetting{id}; }

Status ProcSetStringSetting(ClientRec&, const TextRequest<Minor::SetStringSetting>& request, std::span<uint8_t> tail) {
  const auto text = ExactText(tail, request.length);
  if (!text) return BadLength;
  StoreSetting(StringId(request.id), std::string(*text));
  return Success;
}

Status ProcGetStringSetting(ClientRec& client, const GetStringSettingReq& request) {
  const std::string text = StoredSetting(StringId(request.id));
  if (text.size() > kLongestTextRead) return BadLength;
  return SendReply(client, GetStringSettingReply{.length = static_cast<uint32_t>(text.size())}, text);
}

Status ProcSetNumericSetting(ClientRec&, const NumericRequest<Minor::SetNumericSetting>& request) {
  StoreSetting(NumericId(request.id), request.value);
  return Success;
}

Status ProcGetNumericSetting(ClientRec& client, const NumericRequest<Minor::GetNumericSetting>& request) {
  return SendReply(client,
                   GetNumericSettingReply{.value = static_cast<uint16_t>(StoredSetting(NumericId(request.id)))});
}

// The server ends after this pass of its loop, without asking, whoever is connected and whatever the settings say
// of ending it. Ending it through the reset command would only start the next generation, so the command window is
// asked to close, with every question answered.
Status ProcShutDown(ClientRec&, const BareRequest<Minor::ShutDown>&, std::span<uint8_t>) {
  frontendState.resetConfirmed = true;
  frontendState.shutDownRequested = true;
  frontendHooks.PostCloseCommand();
  return Success;
}

Status ProcNoEffect(ClientRec&, const TextRequest<Minor::NoEffect>& request, std::span<uint8_t> tail) {
  return ExactText(tail, request.length) ? Success : BadLength;
}

Status ProcReloadSettings(ClientRec& client, const BareRequest<Minor::ReloadSettings>&, std::span<uint8_t>) {
  LoadServerSettings();
  return SendReply(client, ReloadSettingsReply{});
}

Status ProcApplyNumericSetting(ClientRec&, const NumericRequest<Minor::ApplyNumericSetting>& request) {
  // An id of which the running server keeps nothing changes nothing.
  UpdateCachedSetting(NumericId(request.id), request.value);
  return Success;
}

Status ProcQueryVersion(ClientRec& client, const QueryVersionReq&) { return SendReply(client, QueryVersionReply{}); }

constexpr RequestEntry kRequests[] = {Handle<ProcSetStringSetting>(),  Handle<ProcGetStringSetting>(),
                                      Handle<ProcSetNumericSetting>(), Handle<ProcGetNumericSetting>(),
                                      Handle<ProcShutDown>(),          Handle<ProcNoEffect>(),
                                      Handle<ProcReloadSettings>(),    Handle<ProcApplyNumericSetting>(),
                                      Handle<ProcQueryVersion>()};

Status ProcAdminDispatch(ClientRec& client) {
  if (!IsLocal(client)) return BadAccess;
  return RunMinorRequest(kRequests, client);
}

Status SwapAdminRequest(ClientRec& client) {
  if (!IsLocal(client)) return BadAccess;
  return SwapMinorRequest(kRequests, client);
}

}  // namespace
}  // namespace admin

void AdminExtensionInit() {
  using namespace admin;
  AddExtension({.name = "ZYV-ADMIN",
                .run = ProcAdminDispatch,
                .swap = SwapAdminRequest,
                .closeDown = NothingToCloseDown,
                .minorOpcode = StandardMinorOpcode});
}

}  // namespace xserver
