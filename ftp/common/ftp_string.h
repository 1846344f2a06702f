// The text holder of the records that pass between the modules of the FTP suite. Its text comes
// from the global heap, so one module may replace what another has stored. Lengths and positions
// count bytes; scans step by characters of the ANSI code page.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <cstdarg>
#include <string>
#include <string_view>

#include "ftp/common/buffer_cursor.h"

namespace ftp {

// Zero-filled; null when memory is short.
void* FtpAlloc(size_t bytes);
void FtpFree(void* memory);

class CFtpString {
 public:
  static constexpr int kWhole = -1;

  CFtpString() = default;
  explicit CFtpString(std::string_view text) { Store(text); }
  CFtpString(const CFtpString& other) { Set(other.Text()); }
  CFtpString& operator=(const CFtpString& other) { return *this = other.View(); }
  CFtpString& operator=(std::string_view text);
  ~CFtpString() { Empty(); }

  // Never null.
  const char* Text() const { return text_ ? text_ : ""; }
  std::string_view View() const { return Text(); }
  std::string String() const { return Text(); }
  bool IsEmpty() const { return *Text() == '\0'; }
  bool operator==(const CFtpString& other) const { return View() == other.View(); }

  // Those that store a text return it, or null when the string is left empty.
  void Empty();
  const char* Set(const char* text);
  const char* Assign(const char* text) { return Set(text); }
  const char* SetN(const char* text, size_t count);
  const char* SetFromWide(const wchar_t* text);
  const char* Append(const char* text, int count = kWhole);
  // By the rules of wvsprintf.
  void FormatV(const char* format, va_list arguments);
  // With the user's digit grouping.
  const char* FormatInt64(int64_t value);
  // The length of the string resource, of which 259 characters are taken at most.
  int LoadFromResource(HMODULE module, UINT id);
  bool ReadRegString(HKEY root, const std::string& path, const char* name);

  // An index past the last token gives an empty text. Null without a text or without separators.
  const char* NextToken(int index, const char* separators, CFtpString& token, char quote = 0) const;
  int CountTokens(const char* separators, char quote = 0) const;
  const char* GetFileNamePart(CFtpString& name) const;
  const char* GetDirectoryPart(CFtpString& directory) const;
  CFtpString Mid(int position, int length = kWhole) const;
  // -1 when absent.
  int Find(const char* text) const;

  void TrimLeft();
  void Truncate(size_t position);
  void RemoveTrailingChar(char last);
  void RemoveTrailingBackslash() { RemoveTrailingChar('\\'); }
  void AddTrailingBackslash();

  // Frees `previous`; the caller frees the result.
  BSTR ToBSTR(BSTR previous = nullptr) const;
  // Zero-fills the buffer first. Null when there is nothing to copy or no room.
  char* CopyTo(char* buffer, size_t size) const;
  bool Serialize(CBufferCursor& cursor);

 private:
  // `text` may lie inside the present text.
  const char* Store(std::string_view text);
  bool EndsWith(char last) const;

  char* text_ = nullptr;
  void* converted_ = nullptr;  // room for a converted copy that another module may leave here
};

// Whole numbers with the user's digit grouping, as the user's settings stand when it is made: read once for a
// run of numbers.
class FtpWholeNumbers {
 public:
  FtpWholeNumbers();
  FtpWholeNumbers(const FtpWholeNumbers&) = delete;
  FtpWholeNumbers& operator=(const FtpWholeNumbers&) = delete;
  std::string Format(int64_t value) const;

 private:
  std::string decimal_;
  std::string thousand_;
  NUMBERFMTA format_{};
};

void FtpStringFormat(CFtpString& target, const char* format, ...);
bool FtpCharInSet(const char* set, char character);
// Behind the last backslash or colon that something other than a backslash follows.
const char* FtpFindFileNamePart(const char* path);
// The length of the longest start of `text` that has at most `limit` bytes and ends between two
// characters of the code page.
size_t FtpWholeCharacters(std::string_view text, size_t limit, UINT codePage = CP_ACP);

}  // namespace ftp
