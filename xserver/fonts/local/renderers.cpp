#include "xserver/fonts/local/renderers.h"

#include "base/enums.h"
#include "xserver/fonts/conversion/font_installation.h"
#include "xserver/fonts/element/font_environment.h"
#include "xserver/fonts/formats/bdf_reader.h"
#include "xserver/fonts/formats/fon_reader.h"
#include "xserver/fonts/formats/font_file.h"
#include "xserver/fonts/formats/pcf_reader.h"
#include "xserver/fonts/windows/face_names.h"
#include "xserver/fonts/windows/native_font.h"

namespace xserver {
namespace {

struct FontFileReader {
  FontStatus (*readFont)(FontRec&, base::ByteSpan);
  FontStatus (*readInfo)(FontInfo&, base::ByteSpan);
};

// By FontRenderer. The fonts of Windows have no file.
constexpr FontFileReader kReaders[] = {
    {FonReadFont, FonReadInfo}, {}, {PcfReadFont, PcfReadInfo}, {BdfReadFont, BdfReadInfo}};

// None for an entry without a renderer.
const FontFileReader* ReaderOf(const FontEntry& entry) {
  return entry.renderer ? &kReaders[base::ToNumber(*entry.renderer)] : nullptr;
}

std::optional<base::ByteVector> ReadEntryFile(const FontDirectory& directory, const FontEntry& entry) {
  return ReadFontFile(WithBackslashes(directory.directory + entry.fileName));
}

}  // namespace

FontStatus ReadBitmapEntry(FontRec& font, const FontDirectory& directory, const FontEntry& entry) {
  if (entry.renderer == FontRenderer::Win) return FontStatus::BadFontName;
  const FontFileReader* const reader = ReaderOf(entry);
  if (!reader) return FontStatus::BadFontName;
  const auto file = ReadEntryFile(directory, entry);
  font.format = CheckFontFormat(FormatRequest{}).value();
  font.fileName = entry.fileName;
  return file ? reader->readFont(font, *file) : FontStatus::BadFontName;
}

FontStatus OpenBitmapEntry(FontRec& font, const FontDirectory& directory, const FontEntry& entry) {
  if (entry.renderer == FontRenderer::Win) return OpenWinEntry(font, entry, nullptr);
  const FontStatus status = ReadBitmapEntry(font, directory, entry);
  if (status != FontStatus::Successful || entry.renderer != FontRenderer::Fon) return status;
  return AttachFonFile(font, directory.directory + entry.fileName, UnlistedFace::DescribedInTrueTypeOnlyMode);
}

FontStatus ReadBitmapEntryInfo(FontInfo& info, const FontDirectory& directory, const FontEntry& entry) {
  if (entry.renderer != FontRenderer::Win) {
    const FontFileReader* const reader = ReaderOf(entry);
    const auto file = reader ? ReadEntryFile(directory, entry) : std::nullopt;
    return file ? reader->readInfo(info, *file) : FontStatus::BadFontName;
  }
  FontRec font;
  const FontStatus status = OpenWinEntry(font, entry, nullptr);
  info = std::move(font.info);
  return status;
}

FontStatus OpenWinEntry(FontRec& font, const FontEntry& entry, const FontScalableRec* values) {
  const auto sized = values ? XlfdWithValues(entry.name, *values, RangeList::Omit) : std::nullopt;
  const auto face = XlfdToWinFont(sized.value_or(entry.name), entry.type == FontEntryType::Scalable);
  return face ? WinFontReadFont(font, *face) : FontStatus::BadFontName;
}

}  // namespace xserver
