// The selected text of the terminal. It keeps to its lines while they scroll.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "terminal/engine/screen/text_range.h"

namespace terminal {

// Also kept in the HaveSelection setting.
std::optional<TextRange> CurrentSelection();
void SetSelection(const TextRange& range);
void CancelSelection();
// Whether it has been copied to the clipboard since it was made.
bool IsSelectionCopied();
void MarkSelectionCopied();

// The rows of the display page that the screen shows, without the scrollback.
void SelectAllPage();
// The visible rows, or the scrolling region when one is set.
void SelectAllVisible();
void SelectWordAtCursor(POINT point);
// Follows the mouse from a point until its button is released, scrolling when it leaves the window.
void TrackMouseSelection(POINT start, bool extend, bool rectangular);
// For the display window, which reports the mouse while that lasts.
bool IsTrackingMouseSelection();
void ExtendSelectionToMouse(POINT point);
void EndMouseSelection();

// With CR LF between the lines, and without the blanks at their ends.
std::string SelectionToText();
// Empty on a blank.
std::string WordAt(POINT point);

enum class CharacterClass { Blank = 1, Word = 2, Other = 4 };
// Of a character of local text, by the two word boundary settings.
CharacterClass CharClass(char character);

}  // namespace terminal
