#include "xserver/fonts/conversion/font_cache.h"

#include <climits>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/transport/transport.h"
#include "xserver/fonts/directory/index_files.h"
#include "xserver/fonts/element/font_environment.h"

namespace xserver {
namespace {

std::vector<FontRef> heldFonts;

std::string CachePath(std::string_view fileName) { return base::JoinPath(FontCacheFolder(), fileName); }

// Empty for a file that does not exist yet; none for one that cannot be read.
std::optional<std::string> ReadIndex(const std::string& path) {
  if (!win::FileExists(path)) return "";
  const auto bytes = win::ReadWholeFile(path);
  return bytes ? std::optional(std::string(base::AsText(*bytes))) : std::nullopt;
}

// A pattern that leaves a size open is no alias: it could find another font next time.
bool DeservesAlias(std::string_view requestedName, std::string_view fontName) {
  if (!IsStorableFontName(requestedName) || LowerFontName(fontName).starts_with(requestedName)) return false;
  const auto values = ParseXlfdName(requestedName);
  return !values || (values->pixelSize != 0 && values->pointSize != 0 && values->averageWidth != 0);
}

}  // namespace

std::string FontCacheFolder() { return std::string(base::TrimRight(WithBackslashes(GetFontCacheDirectory()), "\\")); }

std::optional<int> NextCachedFontNumber(const FontInfo& info) {
  if (!SettingOn(Setting::CacheFonts) || !IsStorableFontName(info.StringProperty("FONT").value_or(""))) {
    return std::nullopt;
  }
  const std::string path = CachePath(kFontsDirFile);
  if (!win::FileExists(path)) return 1;
  const std::string index = ReadIndex(path).value_or("");
  const auto count = base::ParseNumber(base::Trim(std::string_view(index).substr(0, index.find('\n'))));
  if (count && *count >= 0 && *count < INT_MAX) return *count + 1;
  ReportWarningMessage(nullptr, Message::FontDirectoryBadLine, path, 1);
  return std::nullopt;
}

std::string CachedFontFileName(int number) { return base::Format("fnt%05d.fon", number); }

bool CacheFontAsFon(const FontInfo& info, int number, std::string_view requestedName) {
  const std::string_view fontName = info.StringProperty("FONT").value_or("");
  const std::string indexPath = CachePath(kFontsDirFile);
  const auto index = ReadIndex(indexPath);
  if (!index) return false;
  const std::string newIndex = AppendToFontsDir(*index, number, CachedFontFileName(number), fontName);
  if (!win::ReplaceFileContents(indexPath, base::AsBytes(newIndex))) return false;

  // The index names the file by now, so the font is cached whether or not its alias can be added.
  const std::string aliasPath = CachePath(kFontsAliasFile);
  if (const auto aliases = DeservesAlias(requestedName, fontName) ? ReadIndex(aliasPath) : std::nullopt) {
    win::ReplaceFileContents(aliasPath, base::AsBytes(AppendToFontsAlias(*aliases, requestedName, fontName)));
  }
  return true;
}

void HoldFontForCache(FontRef font) { heldFonts.push_back(std::move(font)); }

void FreeHeldFonts() { heldFonts.clear(); }

void RemoveTempFontFiles() {
  const std::string folder = WithBackslashes(StoredSetting(StringSetting::FontCacheDirectory));
  if (frontendHooks.GetWindowsPlatform() != WindowsPlatform::NT || folder.empty()) return;
  for (const WIN32_FIND_DATAA& file : win::FindFiles(base::JoinPath(folder, "tmp*.fon"))) {
    const std::string path = base::JoinPath(folder, file.cFileName);
    RemoveFontResourceA(path.c_str());  // a run that was cut short has left it installed
    DeleteFileA(path.c_str());
  }
}

}  // namespace xserver
