#include "hostsession/dialog/controls/fonts.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/text.h"
#include "base/win/module.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/dialog_client.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

struct FontFile {
  const char* name;
  const char* extension;
};

constexpr FontFile kFontFiles[] = {
    {"v_ibmasc", ".fon"}, {"v_ibmsl", ".fon"}, {"v_ibmhex", ".fon"}, {"v_apl", ".ttf"},
    {"v_ansi_", ".fon"},  {"DIALOG", ".fon"},  {"v_ansi", ".ttf"},
};

constexpr const char* kFaces[] = {"v_ibmasc", "v_ibmsl", "v_ibmhex", "v_apl"};
constexpr int kFaceCount = 4;
constexpr int kFaceRoom = 32;
constexpr UINT kGroupFonts = Q7_GROUP_FONTS;
constexpr UINT kFileFailedText = 30;
constexpr UINT kFamilyMissingText = 31;
constexpr char kSlashedFace[] = "v_ibmsl";
constexpr char kAsciiFace[] = "v_ibmasc";
constexpr int kSmallestWidth = 3;
constexpr int kSmallestHeight = 6;
constexpr BYTE kModernFixed = FIXED_PITCH | FF_MODERN;

enum FaceKind : int { kRaster = 1, kTrueType = 4, kVector = 8 };

struct CodePageFont {
  UINT codePage;
  const char* file;
  const char* face;
};

constexpr CodePageFont kCodePageFonts[] = {
    {932, "MSMONCHO.TTC", "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"},
    {936, "MSMONCHO.TTC", "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"},
    {949, "MSMONCHO.TTC", "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"},
    {950, "MSMONCHO.TTC", "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"},
    {1256, "MSMONCHO.TTC", "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"},
    {1257, "MSMONCHO.TTC", "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"},
    {1250, "v_eeurop", "v_eeurope"},
    {1251, "v_cyrill", "v_cyrillic"},
    {1252, "v_ansi", "v_ansi"},
    {1253, "v_greek", "v_greek"},
    {1254, "v_turkis", "v_turkish"},
    {1255, "v_hebrew", "v_hebrew"},
};
constexpr CodePageFont kOtherCodePage{0, "Cour", "Courier"};

struct CharSetRow {
  UINT codePage;
  BYTE charSet;
};
constexpr CharSetRow kCharSets[] = {{932, 128},  {874, 222},  {949, 129},  {936, 134}, {950, 136},  {1250, 238},
                                    {1251, 204}, {1253, 161}, {1254, 162}, {1255, 1},  {1256, 178}, {1257, 186}};

// Installed faces that stand in for a framework face whose file is missing, best first.
constexpr const char* kStandIns[] = {"Courier New",      "Lucida Console", "Consolas", "Liberation Mono",
                                     "DejaVu Sans Mono", "Courier",        "Tahoma"};

struct FontState {
  std::string defaultName = kAsciiFace;
  std::vector<std::string> added;
  std::map<std::string, std::string, base::LessIgnoringCase> standIns;
};

FontState& State() {
  static FontState state;
  return state;
}

struct FamilyInfo {
  bool found = false;
  DWORD type = 0;
  BYTE charSet = 0;
  BYTE pitch = 0;
};

int CALLBACK FirstFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM data) {
  auto* out = reinterpret_cast<FamilyInfo*>(data);
  out->found = true;
  out->type = type;
  out->charSet = font->lfCharSet;
  out->pitch = font->lfPitchAndFamily;
  return 0;
}

FamilyInfo Family(const std::string& face) {
  FamilyInfo info;
  const HDC dc = GetDC(nullptr);
  LOGFONTA wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  base::CopyText(wanted.lfFaceName, face);
  EnumFontFamiliesExA(dc, &wanted, FirstFamily, LPARAM(&info), 0);
  ReleaseDC(nullptr, dc);
  return info;
}

UINT UserCodePage() {
  const UINT fromLanguage = UserLanguageCodePage();
  return fromLanguage ? fromLanguage : GetACP();
}

const CodePageFont& CodePageFontOf(UINT codePage) {
  for (const CodePageFont& row : kCodePageFonts) {
    if (row.codePage == codePage) return row;
  }
  return kOtherCodePage;
}

std::string FontFolder() {
  const std::string path = win::ModulePath(win::ThisModule());
  return path.substr(0, path.rfind('\\') + 1);
}

bool RegisterFile(const std::string& name, const std::string& extension) {
  for (const std::string& folder : {FontFolder() + "fonts\\", FontFolder()}) {
    const std::string path = folder + name + extension;
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES && AddFontResourceA(path.c_str()) > 0) {
      State().added.push_back(path);
      return true;
    }
  }
  return false;
}

// A file beside the library, or in its fonts folder, is registered; otherwise an installed face stands in.
bool AddFontFile(const std::string& name, const std::string& extension) {
  if (RegisterFile(name, extension) || Family(name).found) return true;
  for (const char* standIn : kStandIns) {
    if (Family(standIn).found) {
      State().standIns[name] = standIn;
      return true;
    }
  }
  return false;
}

// The code-page font is the eighth file, unless it is v_ansi, which is registered already. No face stands in for it,
// since an installed one has not the letters of the code page: without its file the framework's ASCII face is the
// default.
void AddCodePageFont(UINT codePage) {
  const CodePageFont& font = CodePageFontOf(codePage);
  State().defaultName = font.face;
  if (base::EqualsIgnoringCase(font.file, "v_ansi")) return;
  if (!RegisterFile(font.file, ".fon")) State().defaultName = kAsciiFace;
}

int FaceKindOf(const std::string& face) {
  if (base::EqualsIgnoringCase(face, "v_ansi")) return kTrueType;
  const FamilyInfo info = Family(ResolveFace(face));
  if (info.type & TRUETYPE_FONTTYPE) return kTrueType;
  if (!(info.type & RASTER_FONTTYPE)) return kVector;
  return kRaster;
}

bool Bold(SessionId session) {
  return session && (q7::GetNumber(q7::GetSettings(session), UINT(q7::Setting::TerminalFontStyle)) & 1);
}

TEXTMETRICA Measure(const std::string& face, int width, int height, bool bold, BYTE charSet, int& widest) {
  const HDC dc = GetDC(nullptr);
  const HFONT font = CreateFontA(height, width, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, charSet, OUT_RASTER_PRECIS,
                                 0, 0, VARIABLE_PITCH, ResolveFace(face).c_str());
  const HGDIOBJ before = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  widest = metrics.tmAveCharWidth;
  for (const char c : {'M', 'm', 'W', 'w'}) {
    INT w = 0;
    if (GetCharWidth32A(dc, UINT(BYTE(c)), UINT(BYTE(c)), &w)) widest = std::max<int>(widest, w);
  }
  SelectObject(dc, before);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return metrics;
}

struct Size {
  int width;
  int height;
  int ascent;
};

int CALLBACK EachSize(const LOGFONTA*, const TEXTMETRICA* metrics, DWORD, LPARAM data) {
  reinterpret_cast<std::vector<Size>*>(data)->push_back(
      {metrics->tmAveCharWidth, metrics->tmHeight, metrics->tmAscent});
  return 1;
}

std::vector<Size> RasterSizes(const std::string& face, bool bold) {
  std::vector<Size> sizes;
  const HDC dc = GetDC(nullptr);
  LOGFONTA wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  base::CopyText(wanted.lfFaceName, ResolveFace(face));
  EnumFontFamiliesExA(dc, &wanted, EachSize, LPARAM(&sizes), 0);
  ReleaseDC(nullptr, dc);
  if (bold) {
    for (Size& size : sizes) ++size.width;
  }
  return sizes;
}

FontCell RasterAtHeight(const std::string& face, int height, bool bold, BYTE charSet) {
  const HDC dc = GetDC(nullptr);
  const HFONT font = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, charSet, OUT_RASTER_PRECIS, 0, 0,
                                 FIXED_PITCH, ResolveFace(face).c_str());
  const HGDIOBJ before = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, before);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return {int(metrics.tmAveCharWidth), height, int(metrics.tmAscent), 1, charSet};
}

struct LanguageRow {
  WORD language;
  UINT codePage;
};

// Bulgarian is written in Cyrillic, so it takes 1251.
constexpr LanguageRow kLanguages[] = {
    {LANG_ARABIC, 1256},   {LANG_BULGARIAN, 1251}, {LANG_CZECH, 1250},  {LANG_HUNGARIAN, 1250}, {LANG_POLISH, 1250},
    {LANG_ROMANIAN, 1250}, {LANG_CROATIAN, 1250},  {LANG_SLOVAK, 1250}, {LANG_ALBANIAN, 1250},  {LANG_SLOVENIAN, 1250},
    {LANG_CHINESE, 936},   {LANG_GREEK, 1253},     {LANG_HEBREW, 1255}, {LANG_JAPANESE, 932},   {LANG_KOREAN, 949},
    {LANG_RUSSIAN, 1251},  {LANG_UKRAINIAN, 1251}, {LANG_THAI, 874},    {LANG_TURKISH, 1254},
};

}  // namespace

FontRegistration RegisterFontFiles(UINT codePage, std::string& failed) {
  for (const FontFile& file : kFontFiles) {
    if (!AddFontFile(file.name, file.extension)) {
      failed = std::string{file.name} + file.extension;
      return FontRegistration::FileFailed;
    }
  }
  AddCodePageFont(codePage);
  return Family(ResolveFace(kSlashedFace)).found ? FontRegistration::Registered : FontRegistration::FamilyMissing;
}

UINT UserLanguageCodePage() {
  const WORD primary = PRIMARYLANGID(GetUserDefaultLangID());
  for (const LanguageRow& row : kLanguages) {
    if (row.language == primary) return row.codePage;
  }
  return 0;
}

std::string ResolveFace(const std::string& face) {
  const auto found = State().standIns.find(face);
  return found == State().standIns.end() ? face : found->second;
}

extern "C" {

BYTE WINAPI determineSystemCharSet() {
  const UINT codePage = UserCodePage();
  for (const CharSetRow& row : kCharSets) {
    if (row.codePage == codePage) return row.charSet;
  }
  return 0;
}

const char* WINAPI determineSystemVantorelFont(BOOL fileName) {
  const CodePageFont& font = CodePageFontOf(UserCodePage());
  return fileName ? font.file : font.face;
}

const char* WINAPI getDefaultFontName() { return State().defaultName.c_str(); }

int WINAPI initFonts(SessionId session, HWND owner) {
  std::string failed;
  const FontRegistration result = RegisterFontFiles(UserCodePage(), failed);
  if (result == FontRegistration::Registered) {
    PostMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    return 1;
  }
  char format[256] = "", text[512] = "";
  q7::LoadCoreString(session, kGroupFonts,
                     result == FontRegistration::FileFailed ? kFileFailedText : kFamilyMissingText, format,
                     sizeof format);
  wsprintfA(text, format, failed.c_str());
  MessageBeep(MB_ICONERROR);
  MessageBoxA(owner, text, "Vantorel", MB_ICONERROR | MB_OK);
  return 0;
}

int WINAPI uninitFonts() {
  for (const std::string& path : State().added) RemoveFontResourceA(path.c_str());
  State().added.clear();
  State().standIns.clear();
  PostMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
  return 1;
}

void WINAPI getFaceName(SessionId session, char* buffer, int index) {
  if (!buffer || index < 0 || index >= kFaceCount) return;
  std::string face = kFaces[index];
  if (index == 0 && session) {
    char stored[kFaceRoom] = "";
    if (q7::GetString(q7::GetSettings(session), UINT(q7::Setting::TerminalFace), stored, sizeof stored) && *stored) {
      face = stored;
    }
  }
  base::CopyText({buffer, size_t(kFaceRoom)}, face);
}

BOOL WINAPI isFontDisplayable(SessionId session, BYTE charSet, BYTE pitchAndFamily) {
  const bool any = session && q7::GetNumber(q7::GetSettings(session), UINT(q7::Setting::AnyCharacterSet));
  if (any || charSet == OEM_CHARSET || charSet == getWinCharSet() || charSet == determineSystemCharSet()) {
    return (pitchAndFamily & 0x3) == FIXED_PITCH;
  }
  return FALSE;
}

BOOL WINAPI verifyFontName(SessionId session, const char* face) {
  if (!face) return FALSE;
  const FamilyInfo info = Family(ResolveFace(face));
  // A stand-in face is taken as the framework face it stands for.
  const BYTE pitch = State().standIns.count(face) ? BYTE(FIXED_PITCH) : info.pitch;
  return info.found && isFontDisplayable(session, info.charSet, pitch);
}

BOOL WINAPI fitFont2Rect(SessionId session, const char* face, int width, int height, FontCell* cell, FontCell* font) {
  if (!face || !cell || !font) return FALSE;
  const std::string name = face;
  const bool bold = Bold(session);
  const BYTE charSet = Family(ResolveFace(name)).charSet;
  FontCell found{};
  found.charSet = charSet;
  if (FaceKindOf(name) != kRaster) {
    int trialWidth = width, trialHeight = height;
    while (true) {
      int widest = 0;
      const TEXTMETRICA metrics = Measure(name, trialWidth, trialHeight, bold, charSet, widest);
      const int measured = FaceKindOf(name) == kTrueType ? widest : metrics.tmAveCharWidth;
      if ((width == 0 || width >= measured) && height >= metrics.tmHeight) {
        found = {width == 0 ? int(metrics.tmAveCharWidth) : trialWidth, trialHeight, int(metrics.tmAscent), 1, charSet};
        break;
      }
      if (trialWidth >= 4) {
        --trialWidth;
      } else if (trialHeight - 1 < 7) {
        found = {kSmallestWidth, kSmallestHeight, kSmallestHeight, 0, charSet};
        break;
      } else {
        --trialHeight;
        trialWidth = width;
      }
    }
  } else if (width == 0) {
    // Without a width a raster face is asked for the height alone, and its own width comes back.
    found = RasterAtHeight(name, height, bold, charSet);
  } else {
    const std::vector<Size> sizes = RasterSizes(name, bold);
    const Size* best = nullptr;
    const Size* narrowest = nullptr;
    for (const Size& size : sizes) {
      if (size.width <= width && size.height <= height &&
          (!best || size.width > best->width || (size.width == best->width && size.height > best->height))) {
        best = &size;
      }
      if (!narrowest || size.width < narrowest->width ||
          (size.width == narrowest->width && size.height < narrowest->height)) {
        narrowest = &size;
      }
    }
    if (best) {
      found = {best->width - (bold ? 1 : 0), best->height, best->ascent, 1, charSet};
    } else if (narrowest) {
      // Nothing fits: the narrowest width is taken, at the tallest of its sizes that the height allows.
      const Size* second = narrowest;
      for (const Size& size : sizes) {
        if (size.width == narrowest->width && size.height <= height && size.height > second->height) second = &size;
      }
      found = {second->width, second->height, second->ascent, 0, charSet};
    }
  }
  *font = found;
  *cell = {std::max(found.width, width), std::max(found.height, height), found.ascent, found.fits, charSet};
  return found.fits;
}

void WINAPI getVantorelLogFont(SessionId session, int index, int width, int height, LOGFONTA* logFont, BYTE* flag) {
  if (flag) *flag = 1;
  if (!logFont || index < 0 || index >= kFaceCount) return;
  char face[kFaceRoom] = "";
  getFaceName(session, face, index);
  FontCell cell{}, font{};
  fitFont2Rect(session, face, width, height, &cell, &font);
  *logFont = LOGFONTA{};
  logFont->lfHeight = font.height;
  logFont->lfWidth = font.width;
  logFont->lfWeight = Bold(session) ? FW_BOLD : FW_NORMAL;
  logFont->lfCharSet = font.charSet;
  logFont->lfPitchAndFamily = kModernFixed;
  base::CopyText(logFont->lfFaceName, ResolveFace(face));
  if (flag) *flag = font.fits;
}

BOOL WINAPI createVantorelFont(SessionId session, int index, int width, int height, HFONT* normal, HFONT* underlined,
                               FontCell* information) {
  LOGFONTA logFont{};
  BYTE flag = 1;
  getVantorelLogFont(session, index, width, height, &logFont, &flag);
  if (!logFont.lfFaceName[0]) return FALSE;
  if (normal) *normal = CreateFontIndirectA(&logFont);
  logFont.lfUnderline = TRUE;
  if (underlined) *underlined = CreateFontIndirectA(&logFont);
  if (information) *information = {int(logFont.lfWidth), int(logFont.lfHeight), 0, flag, logFont.lfCharSet};
  return TRUE;
}

BOOL WINAPI findFontFit(const char* face, BOOL bold, int width, int height) {
  if (!face) return FALSE;
  if (base::EqualsIgnoringCase(face, "v_ansi") || FaceKindOf(face) == kTrueType) {
    return width >= kSmallestWidth && height >= kSmallestHeight;
  }
  for (const Size& size : RasterSizes(face, false)) {
    if (size.width <= width + (bold ? 1 : 0) && size.height <= height) return TRUE;
  }
  return FALSE;
}

BOOL WINAPI getMinFontInfo(const char* face, BOOL bold, FontCell* result) {
  if (!result) return FALSE;
  *result = {100, 100, 0, 1, 0};
  if (!face) return FALSE;
  if (base::EqualsIgnoringCase(face, "v_ansi") || FaceKindOf(face) == kTrueType) {
    *result = {kSmallestWidth, kSmallestHeight, kSmallestHeight, 1, 0};
    return TRUE;
  }
  const std::vector<Size> sizes = RasterSizes(face, false);
  if (sizes.empty()) {
    result->width = result->height = 0;
    return FALSE;
  }
  const Size& smallest = *std::ranges::min_element(
      sizes, [](const Size& a, const Size& b) { return a.width != b.width ? a.width < b.width : a.height < b.height; });
  *result = {smallest.width + (bold ? 1 : 0), smallest.height, smallest.ascent, 1, 0};
  return TRUE;
}

}  // extern "C"

}  // namespace q7dlg
