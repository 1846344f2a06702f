#include "xserver/ext/extensions.h"

#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/settings/settings.h"
#include "xserver/ext/admin/admin.h"
#include "xserver/ext/appgroup/appgroup.h"
#include "xserver/ext/bigreq/big_requests.h"
#include "xserver/ext/glx/glx.h"
#include "xserver/ext/lbx/extension_record.h"
#include "xserver/ext/lbx/lbx.h"
#include "xserver/ext/mbuf/mbuf.h"
#include "xserver/ext/print/print.h"
#include "xserver/ext/security/security.h"
#include "xserver/ext/shape/shape.h"
#include "xserver/ext/sundry/sundry.h"
#include "xserver/ext/sync/sync.h"
#include "xserver/ext/xtest/xtest.h"
#include "xserver/ext/xtrap/xtrap.h"
#include "xserver/xie/server/xie_server.h"

namespace xserver {
namespace {

// The order fixes the opcodes, events and errors that each extension gets.
void StartExtensions() {
  if (SettingOn(Setting::EnableAdminExtension)) AdminExtensionInit();
  XPrintExtensionInit();
  ShapeExtensionInit();
  MultibufferExtensionInit();

  XTestExtensionInit();
  BigReqExtensionInit();
  MITMiscExtensionInit();
  if (frontendState.trapExtension) DEC_XTRAPInit();
  if (SettingOn(Setting::EnableXie)) XieInit();

  SyncExtensionInit();
  LbxExtensionInit();
  if (SettingOn(Setting::EnableGlx)) GlxExtensionInit();

  // Only where the desktop manages the top-level windows.
  if (ActiveSetting(Setting::ScreenWindowMode) == 0) XagExtensionInit();

  SecurityExtensionInit();  // last, since untrusted clients may use only what was declared secure before it
}

}  // namespace

void InstallExtensions() {
  InitExtensions = StartExtensions;
  lbx::LbxInstallExtensionRecord();  // it hears of every extension, those before LBX too
}

}  // namespace xserver
