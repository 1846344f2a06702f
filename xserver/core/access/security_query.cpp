#include "xserver/core/access/security_query.h"

#include <algorithm>
#include <utility>

#include "base/byte_reader.h"
#include "xserver/core/access/hosts.h"
#include "xserver/core/connection/setup.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/report/report.h"

namespace xserver {
namespace {

constexpr uint8_t kExtensionPolicy = 1;
constexpr uint8_t kSitePolicy = 2;

// Each check gives its objection, if it has one.
std::optional<Message> AuthCheckSitePolicy(base::ByteReader& in) {
  const bool permit = in.U8() == 0;
  const std::vector<std::string> own = securityHooks.GetSitePolicyStrings();
  bool matched = false;
  for (int count = in.U8(); count > 0; --count) matched |= std::ranges::count(own, in.Text(in.U8())) != 0;
  if (!in) return Message::InvalidPolicySpecification;
  if (matched != permit) return Message::PolicyViolation;
  return std::nullopt;
}

std::optional<Message> CheckPolicy(std::span<const uint8_t> data) {
  base::ByteReader in{data};
  const uint8_t policies = in.U8();
  if (in.Remaining() == 1) return Message::InvalidPolicySpecification;
  if (policies & kExtensionPolicy) return Message::SecurityPolicyNotImplemented;
  if (policies & kSitePolicy) {
    if (const std::optional<Message> objection = AuthCheckSitePolicy(in)) return objection;
  }
  if (!in.AtEnd()) return Message::InvalidPolicySpecification;
  return std::nullopt;
}

std::optional<Message> Objection(std::span<const uint8_t> data, const ClientRec& client) {
  if (client.clientState == ClientState::CheckedSecurity) return Message::RepeatedSecurityCheck;
  if (!data.empty()) return CheckPolicy(data);
  if (!GetAccessControl()) return Message::HostAccessControlDisabled;
  return std::nullopt;
}

}  // namespace

bool AuthSecurityCheck(std::span<const uint8_t> data, ClientRec& client) {
  if (const std::optional<Message> objection = Objection(data, client)) {
    LogInformationMessage(*objection);
    return false;
  }
  const ClientState before = std::exchange(client.clientState, ClientState::CheckingSecurity);
  WriteConnSetupPrefix(client, {.result = SetupResult::Authenticate});
  if (ExpectConnectionPrefix(client)) return true;
  // An internal error: the client is not authorized, and its set-up goes on as for any refused check.
  client.clientState = before;
  return false;
}

}  // namespace xserver
