// The session's colours as documents, schemes and the session's own colour settings hold them.
#pragma once

#include "terminal/settings/format/section_contents.h"

namespace terminal {

ColorContents TakeColors();
void PutColors(const ColorContents& contents);

// Writes the colours into the three settings that keep them as texts.
void SaveModeValuesSetting();
// Loads the colours that ColorSchemeName names: the default ones, a scheme of the profile, or those three settings.
void ApplyColorSchemeName();
void UseBuiltInColors();

}  // namespace terminal
