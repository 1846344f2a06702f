// How text that the program shows itself reaches the emulator.
#pragma once

namespace terminal {

// Input: as if the host had sent it. Parser: raw bytes skip the input step (double-byte pairing, the printer and
// control roads) and go straight to the parser. ParserButLineFeeds: the same, but a line feed takes the input step.
enum class LocalRoad { Input, Parser, ParserButLineFeeds };

}  // namespace terminal
