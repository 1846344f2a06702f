// Small text routines that several parts of the terminal share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace terminal {

// Tells the first byte of a double-byte character in the text's code page.
using LeadBytePredicate = bool (*)(unsigned char byte);

// The text before the first occurrence of the character; the second byte of a double-byte character never counts.
std::string_view TruncateAtChar(std::string_view text, char character, LeadBytePredicate leadByte = nullptr);
// Line feeds become blanks and carriage returns go.
std::string FlattenLineBreaks(std::string_view text);
// Removes the marks of menu and button mnemonics; "&&" stands for one ampersand.
std::string StripAmpersands(std::string_view text);

// An optional minus and the digits after it; 0 when there are none.
int ParseSignedDecimal(std::string_view text);

// "[h:]mm:ss"
std::string FormatElapsed(int seconds);
int MillisecondsOfDay();
std::string FormatDate();  // today, as "mm-dd-yyyy"
std::string FormatTime();  // now, as "hh:mm:ss.cc"

// Bytes as the command language reads them back inside quotes: "^M", "^(200)", doubled quotes and so on.
std::string EscapeControlChars(std::string_view bytes, char escapeCharacter);
// One character as BASIC's C-style strings read it back. Double-byte text takes hexadecimal escapes, not octal ones.
std::string EscapeCharC(char character, bool doubleByte);

// Shortens a path with more than three backslashes to first\...\last.
std::string AbbreviatePath(std::string_view path);

// Matches a name against "*", "?" and bracketed sets. Gives nothing for a pattern that is malformed or too complex.
std::optional<bool> MatchWildcardPattern(std::string_view pattern, std::string_view name);

}  // namespace terminal
