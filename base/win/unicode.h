// Conversion between the suite's ANSI text and the wide text of COM and a few Win32 functions.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace win {

std::wstring ToWide(std::string_view text, UINT codePage = CP_ACP);
std::string ToAnsi(std::wstring_view text, UINT codePage = CP_ACP);
// The first byte of a double-byte character of the system code page.
bool IsAnsiLeadByte(unsigned char byte);

}  // namespace win
