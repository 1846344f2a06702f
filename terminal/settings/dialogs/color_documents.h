// Choosing a colour document to open or to save the session's colours in.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "terminal/settings/format/section_contents.h"

namespace terminal {

// The path of the document that was loaded; nothing when the user cancelled or the load failed, which it reports.
std::optional<std::string> OpenColorFile(HWND owner);
// Writes these colours; the path when they were written.
std::optional<std::string> SaveColorFile(HWND owner, const ColorContents& colors);

// What a colour document saved from the ANSI colours holds: those colours with the built-in attribute colours and the
// options that go with them. The session's own attribute colours and options stay as they are.
ColorContents AnsiColorsToSave();

// The session's colours are no longer those of a linked document, and the display sheet's caption says so.
void UnlinkColors(HWND sheet);

}  // namespace terminal
