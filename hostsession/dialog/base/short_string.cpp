// The operations of the growable string. Each one that answers a length answers the resulting length, 0 for no text.
#include "hostsession/dialog/base/short_string.h"

#include <cstring>

#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/dialog/base/text_utils.h"

namespace q7dlg {

namespace {

UINT LengthOf(const ShortString* string) { return string && string->text ? UINT(strlen(string->text)) : 0; }

// A fresh copy of the text from the framework's allocator, or null when there is no room.
char* Copy(const char* text, size_t length) {
  auto* copy = static_cast<char*>(q7::MiscAllocate(UINT(length + 1), FALSE));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

void Release(ShortString* string) {
  if (string->text) q7::MiscFree(string->text);
  string->text = nullptr;
}

}  // namespace

extern "C" {

void WINAPI shortStringInit(ShortString* string) {
  if (string) *string = ShortString{nullptr, 0};
}

void WINAPI shortStringInitCapacity(ShortString* string, UINT capacity) {
  if (string) *string = ShortString{nullptr, capacity};
}

UINT WINAPI shortStringAssign(ShortString* string, const char* text);

UINT WINAPI shortStringInitText(ShortString* string, const char* text) {
  shortStringInit(string);
  return shortStringAssign(string, text);
}

void WINAPI shortStringFree(ShortString* string) {
  if (string) Release(string);
}

// Forgets the text without freeing it: for a caller that has taken the text over.
void WINAPI shortStringClear(ShortString* string) {
  if (string) string->text = nullptr;
}

// With a capacity, a text that is not shorter than it is refused and the old text kept.
UINT WINAPI shortStringAssign(ShortString* string, const char* text) {
  if (!string) return 0;
  const size_t length = text ? strlen(text) : 0;
  if (string->capacity && length >= string->capacity) return LengthOf(string);
  char* copy = Copy(text ? text : "", length);
  if (!copy) return LengthOf(string);
  Release(string);
  string->text = copy;
  return UINT(length);
}

// Frees the text and makes room for the given number of characters; a capacity becomes that size.
UINT WINAPI shortStringReserve(ShortString* string, UINT size) {
  if (!string) return 0;
  Release(string);
  string->text = static_cast<char*>(q7::MiscAllocate(size + 1, TRUE));
  if (string->capacity) string->capacity = size;
  return 0;
}

// With a capacity, an append that would reach it is refused.
UINT WINAPI shortStringAppend(ShortString* string, const char* text) {
  if (!string) return 0;
  const UINT length = LengthOf(string);
  if (!string->text || length == 0) return shortStringAssign(string, text);
  const size_t added = text ? strlen(text) : 0;
  if (added == 0) return length;
  if (string->capacity && length + added >= string->capacity) return length;
  auto* grown = static_cast<char*>(q7::MiscResize(string->text, UINT(length + added + 1)));
  if (!grown) return length;
  std::memcpy(grown + length, text, added + 1);
  string->text = grown;
  return UINT(length + added);
}

// Cut to the buffer and ended with a NUL; the length copied.
UINT WINAPI shortStringCopyOut(const ShortString* string, char* buffer, UINT size) {
  if (!buffer || size == 0) return 0;
  const UINT length = LengthOf(string);
  const UINT copied = length < size ? length : size - 1;
  if (copied) std::memcpy(buffer, string->text, copied);
  buffer[copied] = 0;
  return copied;
}

UINT WINAPI shortStringCopyTo(const ShortString* string, ShortString* other) {
  if (!other) return 0;
  return shortStringAssign(other, string ? string->text : nullptr);
}

UINT WINAPI shortStringLength(const ShortString* string) { return LengthOf(string); }

UINT WINAPI shortStringTrimLeading(ShortString* string) {
  const UINT length = LengthOf(string);
  if (length == 0) return 0;
  UINT blanks = 0;
  while (string->text[blanks] == ' ') ++blanks;
  std::memmove(string->text, string->text + blanks, length - blanks + 1);
  return length - blanks;
}

UINT WINAPI shortStringTrimTrailing(ShortString* string) {
  UINT length = LengthOf(string);
  while (length > 0 && string->text[length - 1] == ' ') string->text[--length] = 0;
  return length;
}

// The last occurrence of the character, stepping over double-byte characters; null when none.
const char* WINAPI shortStringFindLast(const ShortString* string, char c) {
  return string && string->text ? FindLastChar(string->text, c) : nullptr;
}

UINT WINAPI shortStringTruncate(ShortString* string, UINT position) {
  const UINT length = LengthOf(string);
  if (position < length) string->text[position] = 0;
  return LengthOf(string);
}

BOOL WINAPI shortStringCharIs(const ShortString* string, UINT position, char c) {
  return position < LengthOf(string) && string->text[position] == c;
}

BOOL WINAPI shortStringHasText(const ShortString* string) { return LengthOf(string) > 0; }

const char* WINAPI shortStringText(const ShortString* string) { return string ? string->text : nullptr; }

}  // extern "C"

}  // namespace q7dlg
