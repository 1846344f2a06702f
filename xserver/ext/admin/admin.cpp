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

std::optional<Setting> NumericId(uint16_t id) {
  if (id < kFirstNumericSetting || id >= kFirstNumericSetting + kSettingsOfEachKind) return std::nullopt;
  return Setting{id};
}

std::optional<StringSetting> StringId(uint16_t id) {
  if (id < kFirstStringSetting || id >= kFirstStringSetting + kSettingsOfEachKind) return std::nullopt;
  return StringSetting{id};
}

// The text that a request of this layout carries, when its length is right.
std::optional<std::string_view> TextOfRequest(std::span<uint8_t> tail, uint16_t length) {
  return ExactText(tail, length);
}

Status ProcSetStringSetting(ClientRec& client, const TextRequest<Minor::SetStringSetting>& request,
                            std::span<uint8_t> tail) {
  const auto text = TextOfRequest(tail, request.length);
  if (!text || text->size() > kMaxSettingLength) return BadLength;
  const auto id = StringId(request.id);
  if (!id) return client.Fail(BadValue, request.id);
  StoreSetting(*id, std::string(*text));
  return Success;
}

Status ProcGetStringSetting(ClientRec& client, const GetStringSettingReq& request) {
  const auto id = StringId(request.id);
  if (!id) return client.Fail(BadValue, request.id);
  const std::string text = StoredSetting(*id);
  if (text.size() > kLongestTextRead) return BadLength;
  return SendReply(client, GetStringSettingReply{.length = static_cast<uint32_t>(text.size())}, text);
}

Status ProcSetNumericSetting(ClientRec& client, const NumericRequest<Minor::SetNumericSetting>& request) {
  const auto id = NumericId(request.id);
  if (!id) return client.Fail(BadValue, request.id);
  StoreSetting(*id, request.value);
  return Success;
}

Status ProcGetNumericSetting(ClientRec& client, const NumericRequest<Minor::GetNumericSetting>& request) {
  const auto id = NumericId(request.id);
  if (!id) return client.Fail(BadValue, request.id);
  return SendReply(client, GetNumericSettingReply{.value = static_cast<uint16_t>(StoredSetting(*id))});
}

// The server ends after this pass of its loop, without asking, whoever is connected. Ending it through the reset
// command would only start the next generation, so the command window is asked to close, with the question answered.
Status ProcShutDown(ClientRec&, const BareRequest<Minor::ShutDown>&, std::span<uint8_t>) {
  frontendState.resetConfirmed = true;
  frontendHooks.PostCloseCommand();
  return Success;
}

Status ProcNoEffect(ClientRec&, const TextRequest<Minor::NoEffect>& request, std::span<uint8_t> tail) {
  return TextOfRequest(tail, request.length) ? Success : BadLength;
}

Status ProcReloadSettings(ClientRec& client, const BareRequest<Minor::ReloadSettings>&, std::span<uint8_t>) {
  LoadServerSettings();
  return SendReply(client, ReloadSettingsReply{});
}

Status ProcApplyNumericSetting(ClientRec&, const NumericRequest<Minor::ApplyNumericSetting>& request) {
  // An id of which the running server keeps nothing changes nothing.
  if (const auto id = NumericId(request.id)) UpdateCachedSetting(*id, request.value);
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
  AddExtension({.name = "ZYV-ADMIN", .run = ProcAdminDispatch, .swap = SwapAdminRequest});
}

}  // namespace xserver
