/*
 * Picks the library that gives a module its translated resources, and falls back to the module
 * itself when none fits. InitLanguageResources takes a code from the registry or the user's
 * locale, looks for a file of that language and keeps it loaded if its product version equals the
 * module's. The outcome lives in one State shared by the getters, the font code and
 * FreeLanguageResources. Initialization therefore comes before the calls that depend on the
 * choice, and events are reported only while it runs.
 */
#include "base/nlr/language.h"

#include "base/nlr/folders.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/vqevent/report.h"
#include "base/win/files.h"
#include "base/win/guards.h"
#include "base/win/module.h"
#include "base/win/registry.h"
#include "base/win/window.h"

namespace nlr {
namespace {

constexpr char kMakerKey[] = "Software\\Vantorel";
constexpr char kLanguageValue[] = "Language";
constexpr char kFileFoldersKey[] = "Software\\Vantorel\\Setup\\VQS\\FileDest";
// Without the NUL; the locale buffer in ChooseLanguageCode is sized from this as well.
constexpr std::size_t kLongestCode = 15;
constexpr std::size_t kShortCode = 2;
constexpr UINT kJapaneseCodePage = 932;
constexpr char kMsMincho[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
constexpr int kDialogFontPoints = 9;
constexpr int kPointsPerInch = 72;

enum class Event {
  // The numbers run on from here to 37007 and select the message text, so a new event belongs at
  // the end.
  Found = 37000,
  TryFailed,
  NoneFound,
  VersionsDiffer,
  Loaded,
  LoadFailed,
  FolderFromRegistry,
  LanguageFromRegistry,
};

// Plain handles: nothing here may be released by a destructor while a DLL is being unloaded.
struct State {
  HMODULE program = nullptr;
  HMODULE library = nullptr;
  std::string libraryPath;
  std::string code;
  HFONT dialogFont = nullptr;
  // In pixels, the new font's height minus that of the font it replaced; set together with
  // dialogFont.
  int fontHeightDifference = 0;
  bool doubleByte = false;
  decltype(VqReportEvent)* report = nullptr;  // bound only while the language is being chosen
};

State& TheState() {
  static State state;
  return state;
}

void Report(Event event, const std::vector<std::string>& inserts) {
  if (!TheState().report) return;
  const auto type = event == Event::VersionsDiffer || event == Event::LoadFailed ? vqevent::kError : vqevent::kTrace;
  // A missing insert is passed as kEnd, where the reader stops, so the null pointer after it is
  // never read. Four inserts are the most that get through, and VersionsDiffer needs all four.
  const auto kind = [&](std::size_t i) { return i < inserts.size() ? vqevent::kText : vqevent::kEnd; };
  const auto text = [&](std::size_t i) { return i < inserts.size() ? inserts[i].c_str() : nullptr; };
  TheState().report(vqevent::Source::Language, static_cast<int>(event), type, kind(0), text(0), kind(1), text(1),
                    kind(2), text(2), kind(3), text(3), vqevent::kEnd);
}

win::Library LoadQuietly(const std::string& path, DWORD flags) {
  // Keeps Windows from putting up a message box for a file it cannot open. The mode belongs to the
  // whole process, so it is put back right after the load.
  const UINT mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  const base::ScopeExit restore{[&] { SetErrorMode(mode); }};
  return win::Library{LoadLibraryExA(path.c_str(), nullptr, flags)};
}

// The code becomes part of a file name.
bool IsUsableCode(const std::string& code) {
  // Without slashes, colons and dots, a registry value such as "..\x" cannot point outside the
  // folder searched.
  return !code.empty() && code.size() <= kLongestCode && code.find_first_of("\\/:.*?\"<>|") == code.npos;
}

// An unusable registry value counts as none, and the locale's abbreviation, such as "DEU", takes
// its place.
std::string ChooseLanguageCode() {
  const auto chosen = win::RegistryKey::Open(HKEY_CURRENT_USER, kMakerKey).ReadText(kLanguageValue);
  if (chosen && IsUsableCode(*chosen)) {
    Report(Event::LanguageFromRegistry, {*chosen, std::string{kMakerKey} + '\\' + kLanguageValue});
    return *chosen;
  }
  char code[kLongestCode + 1] = "";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, code, sizeof code);
  return base::ToUpper(code);
}

// Cuts `code` to two letters when that is the library found.
std::optional<std::string> FindLibrary(HMODULE module, const std::string& prefix, std::string& code) {
  // The module carries English itself, so finding no English library is normal and goes
  // unreported.
  const bool english = base::StartsWithIgnoringCase(code, "EN");
  // The short code goes first: "DEU" tries DE in the language folder and beside the module, then
  // DEU in both. The list holds copies, so changing `code` inside the loop does not disturb it.
  for (const std::string& tried : {code.substr(0, kShortCode), code}) {
    const std::string name = prefix + tried + ".nlr";
    for (const std::string& path : {GetNlrFolder(module, name) + name, GetModuleFolder(module) + name}) {
      if (win::FileExists(path)) {
        Report(Event::Found, {path});
        code = tried;
        return path;
      }
      if (!english) Report(Event::TryFailed, {path});
    }
  }
  if (!english) Report(Event::NoneFound, {prefix + code + ".nlr"});
  return std::nullopt;
}

void UseLibrary(const std::string& tried, State& state) {
  const std::string path = win::FullPath(tried);
  // Loaded as data, the library runs no code of its own and serves resources only.
  win::Library library = LoadQuietly(path, LOAD_LIBRARY_AS_DATAFILE);
  if (!library) return Report(Event::LoadFailed, {path});
  Report(Event::Loaded, {path, tried});
  // Returning here leaves state.library null, so the module's own resources stay in use although
  // Loaded was reported.
  if (!LanguageVersionMatches(path, win::ModulePath(state.program))) return;
  state.library = library.Release();
  state.libraryPath = path;
}

std::string VersionText(DWORD low, DWORD high) {
  // With high 0x00050002 and low 0x00070001 this gives "5.2.7"; the low word of `low` is not
  // printed.
  return base::Format("%d.%d.%d", HIWORD(high), LOWORD(high), HIWORD(low));
}

// Takes template and menu from `resources`, so both are in the same language, while `instance` is
// the module the window belongs to. Returns null when the template is missing.
HWND CreateFromTemplate(HMODULE instance, HMODULE resources, int dialogId, int menuId, HWND owner, DLGPROC procedure,
                        LPARAM value) {
  const base::ByteSpan bytes = win::ResourceBytes(resources, MAKEINTRESOURCEA(dialogId), RT_DIALOG);
  if (bytes.empty()) return nullptr;
  const auto* layout = reinterpret_cast<const DLGTEMPLATE*>(bytes.data());
  const HWND dialog = CreateDialogIndirectParamA(instance, layout, owner, procedure, value);
  if (dialog && menuId != 0) SetMenu(dialog, LoadMenuA(resources, MAKEINTRESOURCEA(menuId)));
  return dialog;
}

int TextHeight(HDC dc, HGDIOBJ font) {
  // GetTextMetrics measures whichever font is selected into the device context.
  const win::Selected selected{dc, font};
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  return metrics.tmHeight;
}

// `description` is a copy of the earlier font's, so weight and style carry over and only face,
// character set and size change.
void MakeDialogFont(HWND window, HGDIOBJ earlier, LOGFONTA description, State& state) {
  const win::WindowDc dc{window};
  base::CopyText(description.lfFaceName, kMsMincho);
  description.lfCharSet = SHIFTJIS_CHARSET;
  // A negative height asks for character height without internal leading: at 96 dots per inch, 9
  // points give -12.
  description.lfHeight = -MulDiv(kDialogFontPoints, GetDeviceCaps(dc, LOGPIXELSY), kPointsPerInch);
  description.lfWidth = 0;
  state.dialogFont = CreateFontIndirectA(&description);
  if (state.dialogFont) state.fontHeightDifference = TextHeight(dc, state.dialogFont) - TextHeight(dc, earlier);
}

}  // namespace

bool InitLanguageResources(HMODULE module, const std::string& prefix) {
  // Lets a repeated call start without the library and font of the earlier one.
  FreeLanguageResources();
  State& state = TheState();
  const auto eventsPath = FindProductFile(module, vqevent::kLibraryName);
  // Declared before `reporting` and so destroyed after it: the report pointer is reset before the
  // DLL that holds the function is unloaded.
  const win::Library events = eventsPath ? LoadQuietly(*eventsPath, LOAD_WITH_ALTERED_SEARCH_PATH) : win::Library{};
  const base::ScopedValue reporting{state.report,
                                    win::FindExport<decltype(VqReportEvent)>(events, vqevent::kEntryPointName)};
  // Set before the search, because UseLibrary compares versions against this module.
  state.program = module;
  state.code = ChooseLanguageCode();
  if (const auto path = FindLibrary(module, prefix, state.code)) UseLibrary(*path, state);
  state.doubleByte = GetACP() == kJapaneseCodePage;
  return true;
}

void FreeLanguageResources() {
  State& state = TheState();
  // Each handle is cleared as it is released, so a second call does nothing and
  // GetResourceInstance falls back to the program.
  if (state.library) FreeLibrary(std::exchange(state.library, nullptr));
  if (state.dialogFont) DeleteObject(std::exchange(state.dialogFont, nullptr));
}

HMODULE GetResourceInstance() {
  const State& state = TheState();
  if (state.library) return state.library;
  return state.program ? state.program : win::ThisModule();
}

// The code stays set even when no library was accepted, so the library decides whether it counts.
std::string GetLanguageCode() { return TheState().library ? TheState().code : "en"; }

std::string GetModulePath(HMODULE module) {
  // The null check matters: with no library in use, a null module would equal the null handle and
  // get the library's path.
  return module && module == TheState().library ? TheState().libraryPath : win::ModulePath(module);
}

std::string GetNlrFolder(HMODULE module, const std::string& fileName) {
  // The registry value is named after the file, so a single library can be redirected. An empty or
  // overlong entry counts as none.
  auto folder = win::RegistryKey::Open(HKEY_LOCAL_MACHINE, kFileFoldersKey).ReadText(fileName);
  if (!folder || folder->empty() || folder->size() >= MAX_PATH) return GetModuleFolder(module) + "NLR\\";
  // Callers append the file name directly, so the folder must end in a backslash.
  AddTrailingBackslashText(*folder);
  Report(Event::FolderFromRegistry, {fileName, *folder});
  return *folder;
}

// A file without a readable version gives zeros along with false, so the numbers are defined even
// for a caller that ignores the result.
bool GetFileProductVersion(const std::string& path, DWORD& low, DWORD& high) {
  const auto version = win::FileVersion(path);
  low = version ? version->dwProductVersionLS : 0;
  high = version ? version->dwProductVersionMS : 0;
  return version.has_value();
}

bool LanguageVersionMatches(const std::string& libraryPath, const std::string& modulePath) {
  DWORD libraryLow, libraryHigh, moduleLow, moduleHigh;
  GetFileProductVersion(libraryPath, libraryLow, libraryHigh);
  GetFileProductVersion(modulePath, moduleLow, moduleHigh);
  // All 64 bits must agree, including the part that VersionText leaves out.
  if (libraryLow == moduleLow && libraryHigh == moduleHigh) return true;
  Report(Event::VersionsDiffer,
         {libraryPath, VersionText(libraryLow, libraryHigh), modulePath, VersionText(moduleLow, moduleHigh)});
  return false;
}

HWND CreateDialogFromResource(HMODULE instance, HMODULE resources, int dialogId, int menuId) {
  return CreateFromTemplate(instance, resources, dialogId, menuId, nullptr, nullptr, 0);
}

HWND CreateDialogFromResourceParam(HMODULE instance, HMODULE resources, int dialogId, int menuId, LPARAM value) {
  return CreateFromTemplate(instance, resources, dialogId, menuId, nullptr, nullptr, value);
}

HWND CreateDialogFromResourceOwned(HMODULE instance, HMODULE resources, int dialogId, int menuId, HWND owner,
                                   DLGPROC procedure) {
  return CreateFromTemplate(instance, resources, dialogId, menuId, owner, procedure, 0);
}

void AdjustDialogFont(HWND window, bool grow) {
  State& state = TheState();
  if (!state.doubleByte) return;
  auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0));
  // WM_GETFONT answers null for a window that draws in the system font.
  if (!font) font = GetStockObject(SYSTEM_FONT);
  LOGFONTA description{};
  // Also stops a second call for the same window, which already has the new font by then and would
  // otherwise grow again.
  if (!GetObjectA(font, sizeof description, &description) || description.lfCharSet == SHIFTJIS_CHARSET) return;
  // Made for the first window that needs it, then shared by later ones until
  // FreeLanguageResources.
  if (!state.dialogFont) MakeDialogFont(window, font, description, state);
  if (!state.dialogFont) return;
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(state.dialogFont), TRUE);
  if (!grow) return;
  const RECT bounds = win::WindowRect(window);
  SetWindowPos(window, nullptr, 0, 0, win::Width(bounds), win::Height(bounds) + state.fontHeightDifference,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace nlr
