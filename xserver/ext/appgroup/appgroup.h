// XC-APPGROUP: application groups, whose members connect with an authorization that names the
// group and are shown the group's own root, visual and colormap; and X windows that stand for
// the windows of other programs.
#pragma once

namespace xserver {

void XagExtensionInit();

}  // namespace xserver
