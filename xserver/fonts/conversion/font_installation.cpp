#include "xserver/fonts/conversion/font_installation.h"

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/registry.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/fonts/conversion/font_cache.h"
#include "xserver/fonts/element/font_environment.h"
#include "xserver/fonts/element/font_lifetime.h"
#include "xserver/fonts/formats/fon_layout.h"
#include "xserver/fonts/formats/fon_writer.h"
#include "xserver/fonts/windows/win_font_resources.h"

namespace xserver {
namespace {

constexpr unsigned kTemporaryNameCount = 99999;

// Windows then hides raster fonts from enumeration, but still makes them when asked by name.
bool TrueTypeOnlyMode() {
  if (frontendHooks.GetWindowsPlatform() == WindowsPlatform::Windows95) return GetProfileIntA("TrueType", "TTOnly", 0);
  const auto key =
      win::RegistryKey::Open(HKEY_CURRENT_USER, R"(Software\Microsoft\Windows NT\CurrentVersion\TrueType)");
  // Read into four bytes with the terminator: a longer text does not count.
  constexpr size_t kLongestTrueTypeOnlyText = 3;
  const std::optional<std::string> text = key.ReadText("TTonly");
  return text && text->size() <= kLongestTrueTypeOnlyText && LeadingNumber(*text) != 0;
}

LOGFONTA DescribeHiddenFace(const std::string& faceName) {
  LOGFONTA face{.lfWeight = FW_NORMAL,
                .lfCharSet = fon::kCharacterSet,
                .lfOutPrecision = OUT_STRING_PRECIS,
                .lfClipPrecision = CLIP_STROKE_PRECIS,
                .lfQuality = DRAFT_QUALITY};
  base::CopyText(face.lfFaceName, faceName);
  return face;
}

// The file's cells clip a glyph that overhangs its advance. Bare boxes are put in place by the drawing code, but only
// in a font that has negative bearings or one width.
bool ConvertsFaithfully(const FontRec& font) {
  if (!fon::GlyphsSitInCells(font.info)) return font.info.minBounds.leftBearing < 0 || font.info.constantWidth;
  return std::ranges::all_of(font.bitmap.glyphs,
                             [](const GlyphRec& glyph) { return glyph.metrics.rightBearing <= glyph.metrics.width; });
}

std::string NextTemporaryName() {
  static unsigned counter = 0;
  const unsigned number = counter;
  counter = (counter + 1) % kTemporaryNameCount;
  return base::Format("tmp%x.fon", number);
}

win::Handle CreateFontFile(const std::string& path) {
  const auto create = [&path] {
    return win::Handle(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  };
  win::Handle file = create();
  const std::string folder(base::FolderOf(path));
  if (!file && !win::FolderExists(folder)) {
    if (!win::CreateFolders(folder)) {
      ReportServerWarning(Message::FontFolderNotCreated, folder);
      return file;
    }
    file = create();
  }
  if (!file) LogInformationMessage(Message::FontFileNotCreated, path);
  return file;
}

// Leaves no file behind when it fails. FileTooLarge when the font does not fit the format; BadFontFormat for any
// other failure.
FontStatus WriteConvertedFont(const FontRec& font, const std::string& path) {
  base::ByteVector bytes;
  if (const FontStatus status = ConvertFontToFon(font, path, bytes); status != FontStatus::Successful)
    return status == FontStatus::FileTooLarge ? status : FontStatus::BadFontFormat;
  win::Handle file = CreateFontFile(path);
  if (!file) return FontStatus::BadFontFormat;
  if (win::WriteAll(file, bytes)) return FontStatus::Successful;
  file.Reset();
  DeleteFileA(path.c_str());
  ReportServerWarning(Message::FontFileWriteFailed, "Could not write to font file");
  return FontStatus::BadFontFormat;
}

}  // namespace

FontStatus AttachFonFile(FontRec& font, const std::string& path, UnlistedFace unlisted) {
  font.fileName = path;
  auto resources = std::make_shared<WinFontResources>();
  if (!ConvertsFaithfully(font)) return FontStatus::Successful;
  if (!resources->AddFile(WithBackslashes(path))) return FontStatus::BadFontName;

  if (font.singleRow) {
    const std::string faceName = resources->FaceName(font.info.firstRow);
    const auto face = EnumWinFonts(faceName);
    if (!face && (unlisted == UnlistedFace::Refused || !TrueTypeOnlyMode())) return FontStatus::MissingWinFace;
    font.winFont = resources->CreateSingleFont(face ? *face : DescribeHiddenFace(faceName));
    if (!font.winFont) return FontStatus::BadFontFormat;
  } else {
    resources->PrepareRows(font.info.firstRow, font.info.RowCount());
  }
  font.winResources = std::move(resources);
  font.drawnFromBitmaps = false;
  return FontStatus::Successful;
}

FontOpenResult InstallWinFont(std::unique_ptr<FontRec> font, FontPathElement* element, CachePolicy policy,
                              std::string_view requestedName) {
  const auto number = policy == CachePolicy::Never ? std::nullopt : NextCachedFontNumber(font->info);
  const std::string path =
      base::JoinPath(FontCacheFolder(), number ? CachedFontFileName(*number) : NextTemporaryName());
  // A font too large for the format is drawn from its own bitmaps.
  if (const FontStatus written = WriteConvertedFont(*font, path); written != FontStatus::Successful) {
    if (written != FontStatus::FileTooLarge) return {written};
    FontOpenResult result = PublishFont(std::move(font), element);
    if (result.font) result.status = written;
    return result;
  }

  // A numbered file that the index does not name would be overwritten by the next font, so it is not used.
  const bool cached = number && CacheFontAsFon(font->info, *number, requestedName);
  if (cached || !number) {
    if (const FontStatus attached = AttachFonFile(*font, path, UnlistedFace::Refused);
        attached != FontStatus::Successful) {
      // A cached file stays: the cache's index names it, and it is whole.
      if (!cached) DeleteFileA(path.c_str());
      return {attached == FontStatus::MissingWinFace ? FontStatus::BadFontFormat : attached};
    }
  }
  if (font->winResources) {
    font->winResources->SetTemporary(!cached);
  } else if (!cached) {
    DeleteFileA(path.c_str());
  }

  FontOpenResult result = PublishFont(std::move(font), element);
  if (cached && result.font) HoldFontForCache(result.font);
  return result;
}

}  // namespace xserver
