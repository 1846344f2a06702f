#include "base/win/unicode.h"

namespace win {

std::wstring ToWide(std::string_view text, UINT codePage) {
  const auto convert = [&](wchar_t* out, size_t size) {
    return MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out, static_cast<int>(size));
  };
  std::wstring wide(convert(nullptr, 0), L'\0');
  convert(wide.data(), wide.size());
  return wide;
}

std::string ToAnsi(std::wstring_view text, UINT codePage) {
  const auto convert = [&](char* out, size_t size) {
    return WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out, static_cast<int>(size),
                               nullptr, nullptr);
  };
  std::string ansi(convert(nullptr, 0), '\0');
  convert(ansi.data(), ansi.size());
  return ansi;
}

bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

}  // namespace win
