#include "ftp/common/ftp_string.h"

#include <algorithm>
#include <vector>

#include "base/com/variant.h"
#include "base/text.h"
#include "base/win/module.h"
#include "base/win/registry.h"
#include "base/win/unicode.h"
#include "ftp/common/registry_values.h"

namespace ftp {
namespace {

constexpr size_t kFormatBufferSize = 1024;
constexpr size_t kLongestResourceText = MAX_PATH - 1;

const char* SkipSeparators(const char* text, const char* separators) {
  while (*text && FtpCharInSet(separators, *text)) text = CharNextA(text);
  return text;
}

// The next quote that ends a token, or the end of the text.
const char* FindClosingQuote(const char* text, const char* separators, char quote) {
  while (*text && !(*text == quote && (text[1] == '\0' || FtpCharInSet(separators, text[1])))) text = CharNextA(text);
  return text;
}

// Moves `text` behind the token.
std::string_view ScanToken(const char*& text, const char* separators, char quote) {
  const char* start = text;
  while (*text && *text != quote && !FtpCharInSet(separators, *text)) text = CharNextA(text);
  if (*text == '\0' || *text != quote) return {start, text};
  const char* inside = text + 1;
  text = FindClosingQuote(inside, separators, quote);
  if (*text == '\0') return {start, text};
  return {inside, text++};
}

std::vector<std::string_view> Tokens(const char* text, const char* separators, char quote) {
  std::vector<std::string_view> tokens;
  while (*(text = SkipSeparators(text, separators))) tokens.push_back(ScanToken(text, separators, quote));
  return tokens;
}

std::string LocaleText(LCTYPE type) {
  char text[16] = "";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof text);
  return text;
}

// The locale's "3;2;0" repeats its last group and is 32 to NUMBERFMT; "3" does not, and is 30.
UINT LocaleGrouping() {
  const std::string text = LocaleText(LOCALE_SGROUPING);
  const UINT digits = base::ParseNumber<UINT>(base::ReplaceAll(text, ";", "")).value_or(0);
  return text.ends_with(";0") ? digits / 10 : digits * 10;
}

}  // namespace

void* FtpAlloc(size_t bytes) { return GlobalAlloc(GMEM_ZEROINIT, bytes); }

void FtpFree(void* memory) {
  if (memory) GlobalFree(memory);
}

void CFtpString::Empty() {
  FtpFree(std::exchange(text_, nullptr));
  FtpFree(std::exchange(converted_, nullptr));
}

const char* CFtpString::Store(std::string_view text) {
  auto* copy = static_cast<char*>(FtpAlloc(text.size() + 1));
  if (copy) text.copy(copy, text.size());
  Empty();
  return text_ = copy;
}

CFtpString& CFtpString::operator=(std::string_view text) {
  SetN(text.data(), text.size());
  return *this;
}

const char* CFtpString::Set(const char* text) { return text ? Store(text) : SetN(nullptr, 0); }

const char* CFtpString::SetN(const char* text, size_t count) {
  if (text && count != 0 && *text) return Store({text, strnlen(text, count)});
  Empty();
  return nullptr;
}

const char* CFtpString::SetFromWide(const wchar_t* text) {
  *this = win::ToAnsi(text ? text : L"");
  return text_;
}

const char* CFtpString::Append(const char* text, int count) {
  if (text && count != 0) *this = String().append(std::string_view{text}.substr(0, static_cast<size_t>(count)));
  return text_;
}

void CFtpString::FormatV(const char* format, va_list arguments) {
  if (!format || !*format) return;
  char buffer[kFormatBufferSize + 1] = "";
  wvsprintfA(buffer, format, arguments);
  Set(buffer);
}

void FtpStringFormat(CFtpString& target, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  target.FormatV(format, arguments);
  va_end(arguments);
}

FtpWholeNumbers::FtpWholeNumbers()
    : decimal_(LocaleText(LOCALE_SDECIMAL)),
      thousand_(LocaleText(LOCALE_STHOUSAND)),
      format_{.NumDigits = 0,
              .LeadingZero = 1,
              .Grouping = LocaleGrouping(),
              .lpDecimalSep = decimal_.data(),
              .lpThousandSep = thousand_.data(),
              .NegativeOrder = base::ParseNumber<UINT>(LocaleText(LOCALE_INEGNUMBER)).value_or(1)} {}

std::string FtpWholeNumbers::Format(int64_t value) const {
  const std::string digits = std::to_string(value);
  char grouped[96];
  NUMBERFMTA format = format_;
  const bool done = GetNumberFormatA(LOCALE_USER_DEFAULT, 0, digits.c_str(), &format, grouped, sizeof grouped);
  return done ? grouped : digits;
}

const char* CFtpString::FormatInt64(int64_t value) { return Set(FtpWholeNumbers{}.Format(value).c_str()); }

int CFtpString::LoadFromResource(HMODULE module, UINT id) {
  const std::string text = win::LoadText(module, id);
  SetN(text.c_str(), FtpWholeCharacters(text, kLongestResourceText));
  return static_cast<int>(View().size());
}

// The value's type is not checked: whatever it holds, up to its first NUL, is the text.
bool CFtpString::ReadRegString(HKEY root, const std::string& path, const char* name) {
  char buffer[kRegTextRoom + 1] = {};
  const bool found = ReadRegValue(root, path, name ? name : "", buffer, kRegTextRoom);
  *this = found ? buffer : "";
  return found;
}

const char* CFtpString::NextToken(int index, const char* separators, CFtpString& token, char quote) const {
  if (!text_ || !separators) return nullptr;
  const auto tokens = Tokens(text_, separators, quote);
  token = static_cast<size_t>(index) < tokens.size() ? tokens[index] : "";
  return token.Text();
}

int CFtpString::CountTokens(const char* separators, char quote) const {
  return separators ? static_cast<int>(Tokens(Text(), separators, quote).size()) : 0;
}

bool FtpCharInSet(const char* set, char character) {
  for (; set && *set; set = CharNextA(set)) {
    if (*set == character) return true;
  }
  return false;
}

const char* FtpFindFileNamePart(const char* path) {
  const char* name = path;
  for (; path && *path; path = CharNextA(path)) {
    if ((*path == '\\' || *path == ':') && path[1] != '\0' && path[1] != '\\') name = path + 1;
  }
  return name;
}

size_t FtpWholeCharacters(std::string_view text, size_t limit, UINT codePage) {
  if (text.size() <= limit) return text.size();
  const std::string terminated{text};
  const char* start = terminated.c_str();
  size_t whole = 0;
  for (const char* c = start; *c;) {
    const char* next = CharNextExA(static_cast<WORD>(codePage), c, 0);
    if (next == c || static_cast<size_t>(next - start) > limit) break;
    whole = next - start;
    c = next;
  }
  return whole;
}

const char* CFtpString::GetFileNamePart(CFtpString& name) const {
  return text_ ? name.Set(FtpFindFileNamePart(text_)) : nullptr;
}

const char* CFtpString::GetDirectoryPart(CFtpString& directory) const {
  if (!text_) return nullptr;
  directory.SetN(text_, FtpFindFileNamePart(text_) - text_);
  return directory.Text();
}

CFtpString CFtpString::Mid(int position, int length) const {
  if (static_cast<size_t>(position) >= View().size()) return {};
  return CFtpString{View().substr(position, length < 0 ? std::string_view::npos : length)};
}

int CFtpString::Find(const char* text) const { return IsEmpty() || !text ? -1 : static_cast<int>(View().find(text)); }

void CFtpString::TrimLeft() {
  if (text_) Store(base::TrimLeft(View(), " "));
}

void CFtpString::Truncate(size_t position) {
  if (position < View().size()) text_[position] = '\0';
}

bool CFtpString::EndsWith(char last) const {
  return View().ends_with(last) && *CharPrevA(text_, text_ + View().size()) == last;
}

void CFtpString::RemoveTrailingChar(char last) {
  if (EndsWith(last)) Truncate(View().size() - 1);
}

void CFtpString::AddTrailingBackslash() {
  if (!EndsWith('\\')) Append("\\");
}

BSTR CFtpString::ToBSTR(BSTR previous) const {
  SysFreeString(previous);
  return com::MakeBstr(View()).Release();
}

char* CFtpString::CopyTo(char* buffer, size_t size) const {
  if (!buffer || size == 0) return nullptr;
  std::fill_n(buffer, size, '\0');
  base::CopyText({buffer, size}, View());
  return IsEmpty() ? nullptr : buffer;
}

bool CFtpString::Serialize(CBufferCursor& cursor) {
  using Mode = CBufferCursor::Mode;
  if (cursor.mode == Mode::Measure || cursor.mode == Mode::Write)
    return FtpSerializeBytes(cursor, const_cast<char*>(Text()), View().size() + 1);
  if (cursor.mode != Mode::Read) return true;
  if (cursor.count == 0) return false;
  const auto* start = reinterpret_cast<const char*>(cursor.position);
  const size_t length = strnlen(start, cursor.count - 1);
  SetN(start, length);
  cursor.position += length + 1;
  cursor.count -= length + 1;
  return true;
}

}  // namespace ftp
