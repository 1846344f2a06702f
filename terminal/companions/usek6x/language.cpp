#include "terminal/companions/usek6x/language.h"

#include "base/path.h"
#include "base/win/files.h"
#include "base/win/module.h"

namespace terminal::usek {
namespace {

constexpr LANGID kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

struct Language {
  win::Library library;
  LANGID id = kUsEnglish;
};

// The files are named after Windows' three-letter abbreviation of their language.
std::string LibraryName(std::string_view abbreviation) { return "KESTA" + std::string(abbreviation) + ".NLR"; }

BOOL CALLBACK TakeLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR out) {
  *reinterpret_cast<LANGID*>(out) = language;
  return FALSE;
}

Language Load() {
  char own[LOCALE_NAME_MAX_LENGTH] = {};
  GetLocaleInfoA(MAKELCID(GetUserDefaultLangID(), SORT_DEFAULT), LOCALE_SABBREVLANGNAME, own, sizeof own);
  Language language{win::LoadLanguageLibrary(LibraryName(own))};
  if (!language.library) language.library = win::LoadLanguageLibrary(LibraryName("ENU"));
  if (!language.library) {
    for (const auto& file : win::FindFiles(base::JoinPath(win::ProgramFolder(), LibraryName("*")))) {
      if (!language.library) language.library = win::LoadLanguageLibrary(file.cFileName);
    }
  }
  if (language.library) {
    EnumResourceLanguagesA(language.library, RT_VERSION, MAKEINTRESOURCEA(VS_VERSION_INFO), TakeLanguage,
                           reinterpret_cast<LONG_PTR>(&language.id));
  }
  return language;
}

const Language& TheLanguage() {
  // Never freed: windows made from its templates may outlive any static object.
  static const Language& language = *new Language(Load());
  return language;
}

}  // namespace

HMODULE LanguageLibrary() { return TheLanguage().library; }

LANGID LibraryLanguage() { return TheLanguage().id; }

std::string FormatText(std::string_view text, const Inserts& inserts) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool place = text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9';
    if (!place) {
      result += text[i];
    } else if (const auto index = static_cast<size_t>(text[++i] - '1'); index < inserts.size()) {
      result += inserts[index];
    }
  }
  return result;
}

std::string TextById(UINT id, const Inserts& inserts) {
  const std::string text = id == 0 ? std::string() : win::LoadText(LanguageLibrary(), id);
  return inserts.empty() ? text : FormatText(text, inserts);
}

}  // namespace terminal::usek
