/*
 * Gives the desktop state its single definition.
 */
#include "xserver/gdi/desktop_link.h"

namespace xserver {

DesktopWindowState desktopState;

}  // namespace xserver
