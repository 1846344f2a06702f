// Conversions between automation values and the core's ANSI texts, which live in the support library's memory so
// that the core may keep or free them.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <optional>

#include "hostsession/shell/core/core.h"

namespace hostsession::automation {

using shell::Core;

// Null gives null. The text is converted whole, however many bytes its characters take.
BSTR AnsiToBstr(const char* text);
// Count 0 gives null; without a text the BSTR is zero-filled.
BSTR AnsiToBstrLen(const char* text, size_t count);
char* BstrToAnsi(Core& core, BSTR text);
// A zero-filled buffer of count + 1 bytes holding as much of the text as fits in count bytes.
char* BstrToAnsiLen(Core& core, BSTR text, size_t count);
char* DupAnsi(Core& core, const char* text);
char* DupAnsiLen(Core& core, const char* text, size_t count);
char* ResizeAnsi(Core& core, char* text, size_t count);
void FreeAnsi(Core& core, char* text);
// Stores the converted text in the variable, then frees the text and the BSTR the variable held.
void SetBstrFromAnsi(Core& core, BSTR& variable, char* text, size_t count);
void SetBstrFromAnsiZ(Core& core, BSTR& variable, char* text);

// An omitted optional argument gives a copy of the default; nullopt when the value cannot be converted.
std::optional<char*> VariantToAnsi(Core& core, const VARIANT& value, const char* fallback);
std::optional<short> VariantToShort(const VARIANT& value, short fallback);

// The core's default file filter: a list of zero-terminated items.
char* SplitCoreList(Core& core);
// Turns each comma of the held text into a terminator; false without a text.
bool SplitAtCommas(Core& core, char*& text);

}  // namespace hostsession::automation
