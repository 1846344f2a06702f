// The handlers of the core requests about fonts, the font path and text.
#pragma once

namespace xserver {

void RegisterFontRequests();

}  // namespace xserver
