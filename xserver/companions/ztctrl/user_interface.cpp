#include "xserver/companions/ztctrl/user_interface.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "base/win/module.h"
#include "xserver/companions/ztctrl/settings_store.h"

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

struct LanguageResources {
  std::mutex mutex;
  HMODULE current = nullptr;
  bool loaded = false;
  std::vector<win::Library> libraries;  // every one loaded, kept to the end of the process
};

LanguageResources& Resources() {
  // Never freed: windows made from its templates may outlive any static object.
  static LanguageResources& resources = *new LanguageResources;
  return resources;
}

win::Library LoadChosenLibrary(const std::string& baseName) {
  const std::string language{base::Trim(GetString(xserver::StringSetting::ResourceLanguage))};
  if (!language.empty()) {
    if (win::Library chosen = win::LoadLanguageLibrary(baseName + language + ".dll")) return chosen;
  }
  return win::LoadLanguageLibrary(baseName + ".dll");
}

BOOL CALLBACK TakeFirstLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
  *reinterpret_cast<WORD*>(found) = language;
  return FALSE;
}

}  // namespace

HMODULE LanguageLibrary() {
  LanguageResources& resources = Resources();
  {
    const std::scoped_lock lock{resources.mutex};
    if (resources.loaded) return resources.current;
  }
  return LoadLanguageResources(kLanguageLibraryBaseName);
}

std::string LanguageLibraryPath() {
  const HMODULE library = LanguageLibrary();
  return library ? win::ModulePath(library) : base::JoinPath(win::ProgramFolder(), kLanguageLibraryName);
}

void ReleaseLanguageLibrary() {
  LanguageResources& resources = Resources();
  const std::scoped_lock lock{resources.mutex};
  resources.current = nullptr;
  resources.loaded = false;
}

HMODULE LoadLanguageResources(const std::string& baseName) {
  win::Library library = LoadChosenLibrary(baseName);
  LanguageResources& resources = Resources();
  const std::scoped_lock lock{resources.mutex};
  resources.current = library;
  resources.loaded = true;
  if (library) resources.libraries.push_back(std::move(library));
  return resources.current;
}

int UserInterfaceLanguageCode() {
  WORD language = LANG_NEUTRAL;
  if (const HMODULE library = LanguageLibrary())
    EnumResourceLanguagesA(library, RT_STRING, MAKEINTRESOURCEA(kCaptionStringBlock), &TakeFirstLanguage,
                           reinterpret_cast<LONG_PTR>(&language));
  const auto row = std::ranges::find(kLanguageCodes, PRIMARYLANGID(language), &LanguageCodeRow::primaryLanguage);
  return row == std::end(kLanguageCodes) ? 0 : row->code;
}

INT_PTR PreProcessDialogMessage(HWND dialog, UINT message, WPARAM, LPARAM, DialogKind kind) {
  const bool modeless = kind == DialogKind::Window || kind == DialogKind::Notice || kind == DialogKind::Viewer;
  if (message == WM_INITDIALOG && modeless) RegisterModelessDialog(dialog);
  return FALSE;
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
