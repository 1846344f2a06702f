/*
 * Lets clients read and change one server-wide switch, the PermitOldBugs setting. Both handlers
 * work straight on the active settings, so neither has to pass anything to the other.
 * MITMiscExtensionInit registers them; they keep no state per client, so there is nothing to close
 * down.
 */
#include "xserver/ext/sundry/sundry.h"

#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/settings/settings.h"

namespace xserver {
namespace {

struct SetBugModeReq {
  static constexpr uint8_t kOpcode = 0;
  RequestHeader header;
  uint8_t on;
  Pad<3> unused;
};

struct GetBugModeReq {
  static constexpr uint8_t kOpcode = 1;
  RequestHeader header;
};

struct GetBugModeReply {
  ReplyHeader header{};  // its data byte is the mode
  Pad<24> unused{};
};

// The mode holds for all clients, until the settings are loaded again.
Status ProcMITSetBugMode(ClientRec& client, const SetBugModeReq& request) {
  // Refused before the setting is written, so a bad value leaves the mode as it was.
  if (request.on > 1) return client.Fail(BadValue, request.on);
  ActiveSetting(Setting::PermitOldBugs) = request.on;
  return Success;
}

Status ProcMITGetBugMode(ClientRec& client, const GetBugModeReq&) {
  return SendReply(client, GetBugModeReply{{.data = SettingOn(Setting::PermitOldBugs)}});
}

}  // namespace

void MITMiscExtensionInit() {
  static constexpr RequestEntry kRequests[] = {Handle<ProcMITSetBugMode>(), Handle<ProcMITGetBugMode>()};
  AddExtension({.name = "MIT-SUNDRY-NONSTANDARD",
                .requests = kRequests,
                .closeDown = NothingToCloseDown,
                .minorOpcode = StandardMinorOpcode});
}

}  // namespace xserver
