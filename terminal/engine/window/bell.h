// The terminal's warning bell.
#pragma once

namespace terminal {

// Nothing while the bell is off. Bells that follow each other closely are heard as one.
void TerminalBeep();

}  // namespace terminal
