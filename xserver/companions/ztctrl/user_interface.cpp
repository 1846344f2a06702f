#include "xserver/companions/ztctrl/user_interface.h"

#include <algorithm>
#include <vector>

#include "base/path.h"
#include "base/win/module.h"

namespace ztctrl {
namespace {

std::vector<HWND> modelessDialogs;

struct LanguageCodeRow {
  WORD primaryLanguage;
  int code;
};

constexpr LanguageCodeRow kLanguageCodes[] = {
    {LANG_DANISH, 1},      {LANG_DUTCH, 2},    {LANG_ENGLISH, 3},   {LANG_FINNISH, 4},   {LANG_FRENCH, 5},
    {LANG_GERMAN, 6},      {LANG_GREEK, 7},    {LANG_ICELANDIC, 8}, {LANG_ITALIAN, 9},   {LANG_NORWEGIAN, 10},
    {LANG_PORTUGUESE, 11}, {LANG_SWEDISH, 12}, {LANG_SPANISH, 13},  {LANG_JAPANESE, 30},
};

// The caption, string 100, stands for all texts of the library; it sits in string block 100 / 16 + 1.
constexpr WORD kCaptionStringBlock = 7;

BOOL CALLBACK TakeFirstLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
  *reinterpret_cast<WORD*>(found) = language;
  return FALSE;
}

}  // namespace

HMODULE LanguageLibrary() {
  static const win::Library library = win::LoadLanguageLibrary(kLanguageLibraryName);
  return library;
}

std::string LanguageLibraryPath() { return base::JoinPath(win::ProgramFolder(), kLanguageLibraryName); }

int UserInterfaceLanguageCode() {
  static const int code = [] {
    WORD language = LANG_NEUTRAL;
    if (const HMODULE library = LanguageLibrary())
      EnumResourceLanguagesA(library, RT_STRING, MAKEINTRESOURCEA(kCaptionStringBlock), &TakeFirstLanguage,
                             reinterpret_cast<LONG_PTR>(&language));
    const auto row = std::ranges::find(kLanguageCodes, PRIMARYLANGID(language), &LanguageCodeRow::primaryLanguage);
    return row == std::end(kLanguageCodes) ? 0 : row->code;
  }();
  return code;
}

void RegisterModelessDialog(HWND dialog) {
  std::erase_if(modelessDialogs, [dialog](HWND other) { return other == dialog || !IsWindow(other); });
  modelessDialogs.push_back(dialog);
}

bool PreFilterMessage(MSG& message) {
  const bool isKey = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
  if (!isKey || modelessDialogs.empty()) return false;
  const HWND topLevel = GetAncestor(message.hwnd, GA_ROOT);
  return std::ranges::count(modelessDialogs, topLevel) != 0 && IsDialogMessageA(topLevel, &message);
}

}  // namespace ztctrl
