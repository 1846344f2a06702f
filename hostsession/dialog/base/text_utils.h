// Text, number and comparison routines on 8-bit text in the system code page. Every scan steps over double-byte
// characters, so a trail byte is never matched on its own.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace q7dlg {

enum class ParseResult : int { Ok = 0, BadCharacter = 1, Overflow = 2 };

// width 8, 16 or 32; radix 0 (from the text), 8, 10 or 16.
ParseResult ParseNumber(int width, int radix, bool isSigned, std::string_view text, DWORD& result);
int RadixOfText(std::string_view text);
bool IsHexDigit(char c);
bool IsNumberChar(char c, bool signsAllowed);

// The bytes of the double-byte character that starts at i: 2 for a lead byte with a trail, else 1.
size_t CharacterSize(std::string_view text, size_t i);
const char* FindChar(const char* text, char c);
const char* FindLastChar(const char* text, char c);
std::string ExpandTabs(std::string_view text, size_t length, int tabWidth);

int LocaleCompare(std::string_view a, std::string_view b);
int NaturalCompare(std::string_view a, std::string_view b, bool natural);
int MenuTextCompare(std::string_view a, std::string_view b, bool natural);

// A keyless, reversible change of a text in place; direction 0 scrambles, 1 restores. Lengths do not change and no
// byte becomes 0.
void ScrambleString(int direction, char* text);

// The value of a switch in a command line, removed with its value from the line.
bool GetSwitchValue(char* commandLine, char* value, size_t valueSize, const char* switchText, const char* separators,
                    bool stripPath);

}  // namespace q7dlg
