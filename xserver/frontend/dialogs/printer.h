// The printer that capture output goes to: the one in the settings, or the default printer in its place.
#pragma once

namespace xserver {

// True when the configured printer can be reached. With `useDefault`, a printer that cannot be reached is replaced by
// the default printer, whose names are stored in the settings.
bool CheckConfiguredPrinter(bool useDefault);

}  // namespace xserver
