// A server generation needs a font path, a default font and a root cursor. Until it has them the user is sent to the
// font settings, or may give up.
#pragma once

#include <cstdint>
#include <string_view>

#include "xserver/core/support/hook.h"

namespace xserver {

// The root cursor is this glyph of this font.
inline constexpr std::string_view kCursorFontName = "cursor";
inline constexpr uint16_t kRootCursorGlyph = 68;

// Shows the font page of the settings dialog and returns when that has closed. The front end supplies it.
inline Hook<void()> OpenFontSettingsPage;

void ApplyFontSettings();

// Stores the default font cache folder when none is configured.
void EnsureFontCacheFolderSetting();

// Each gives true when it has succeeded. Otherwise it asks the user, and gives false when the settings are to be
// changed; it ends the server when they are not.
bool OpenDefaultFontOrAsk();
bool MakeRootCursorOrAsk();

}  // namespace xserver
