// The life of a directory element, and opening its fonts. Listing them is in directory_listing.cpp.
#include "xserver/fonts/local/directory_element.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "xserver/fonts/conversion/font_installation.h"
#include "xserver/fonts/element/font_environment.h"
#include "xserver/fonts/element/font_lifetime.h"
#include "xserver/fonts/local/renderers.h"
#include "xserver/fonts/scaler/scale_font.h"

namespace xserver {
namespace {

// The most names that FindFamily collects when it falls back on matching the name as a pattern.
constexpr size_t kMaxFamilyCandidates = 256;

// Brackets enclose a matrix or character ranges, as in "[12 0 0 12]". Only their presence is
// tested, not their order.
bool HasBrackets(std::string_view name) { return name.find('[') != name.npos && name.find(']') != name.npos; }

// Measures the two vectors of the matrix, so that rotated sizes count too: [0 12 -12 0] gives 12
// and 12 and passes, [0.5 0 0 12] gives 0.5 and fails.
bool IsAtLeastOnePixel(const SizeMatrix& size) {
  return std::hypot(size[0], size[1]) >= 1 && std::hypot(size[2], size[3]) >= 1;
}

// The bitmap entry that holds just these values, in any of the families that the name matches.
FontEntry* FindReadyMade(const FontDirectory& directory, const std::string& familyName, const FontScalableRec& values) {
  for (const FontEntry* family : directory.scalable.FindAll(familyName)) {
    // The first exact match ends the search. An instance that OpenScaled recorded has no bitmap,
    // and then the result is null.
    if (const FontScaledInstance* instance = family->FindScaledInstance(values, InstanceSearch::Exact))
      return instance->bitmap;
  }
  return nullptr;
}

// Every name is kept in lower case, font servers' too, since this kind checks first.
bool FontFileNameCheck(std::string& name) {
  name = LowerFontName(name);
  return !name.starts_with(kFontServerPrefix);
}

// The origin decides what may be done on disk later: only for a Configured folder is a compiled
// file written, a rejected one deleted or a network folder reconnected.
std::shared_ptr<FontPathElement> MakeDirectoryElement(const std::string& name, bool configured) {
  return std::make_shared<DirectoryElement>(FontPathElement::Kind::Directory, name,
                                            configured ? FolderOrigin::Configured : FolderOrigin::NamedByClient);
}

}  // namespace

int FontFileRegisterFpeFunctions() {
  fontFileKind = RegisterFPEFunctions({FontFileNameCheck, MakeDirectoryElement, nullptr});
  return fontFileKind;
}

// Reads nothing yet. Directory() may be used only after Init has succeeded.
DirectoryElement::DirectoryElement(Kind kind, std::string name, FolderOrigin origin)
    : FontPathElement(kind, std::move(name)), origin_(origin) {}

// Free may have run before; erasing a pointer that is no longer listed does nothing.
DirectoryElement::~DirectoryElement() { Free(); }

// Its directory goes with the element; meanwhile other folders no longer look for families in it.
void DirectoryElement::Free() { std::erase(bitmapDirectories_, this); }

std::unique_ptr<FontDirectory> DirectoryElement::ReadDirectory() { return FontFileReadDirectory(Name(), origin_); }

// May run again for the same element, which then keeps its one place in the list. A folder with
// nothing but scalable families is not listed, as it has no bitmaps to offer to others.
FontStatus DirectoryElement::Init() {
  directory_ = ReadDirectory();
  if (!directory_) return FontStatus::BadFontPath;
  const bool listed = std::ranges::find(bitmapDirectories_, this) != bitmapDirectories_.end();
  if (directory_->nonScalable.Size() > 0 && !listed) bitmapDirectories_.push_back(this);
  return FontStatus::Successful;
}

// Runs when the whole path is known, because an alias may lead to a font in any of its
// directories. Elements of other kinds, such as font servers, are passed over. The aliases are
// added before the compiled file is written, so that the directory being compiled already holds
// them.
void DirectoryElement::PathInstalled(const FontPathElements& path) {
  std::vector<const FontDirectory*> directories;
  for (const auto& element : path) {
    if (const auto* local = dynamic_cast<const DirectoryElement*>(element.get()))
      directories.push_back(&local->Directory());
  }
  FontFileReadAlias(*directory_, directories);
  if (origin_ == FolderOrigin::Configured) WriteCompiledFontDir(*directory_);
}

// A cache directory scales whatever the setting says.
bool DirectoryElement::ScalesFreely() const {
  return SettingOn(Setting::ScaleFonts) || GetKind() == Kind::CacheDirectory;
}

// A name that is not an XLFD goes on with default values. The family is tried only after
// BadFontName: an alias or a failed open is the answer. A name that is too long gives AllocError,
// which also ends the walk along the path.
FontOpenResult DirectoryElement::OpenFont(ClientRec&, const std::string& name, bool viaAlias) {
  if (name.size() >= kMaxFontNameLength) return {FontStatus::AllocError};
  FontScalableRec values = ParseXlfdName(name).value_or(FontScalableRec{});
  values.ranges = ParseCharRanges(name);
  FontOpenResult result = OpenUnscaled(name, values, viaAlias);
  return result.status == FontStatus::BadFontName ? OpenFromFamily(name, std::move(values)) : result;
}

// The entry holds a plain pointer to the font and must let go of it. A cached scaled font has no
// entry.
void DirectoryElement::CloseFont(FontRec& font) {
  if (font.entry) font.entry->ForgetFont(&font);
}

// An entry whose font is open shares that font instead of reading the file again. The links
// between entry and font are set before PublishFont, since the font is moved away there.
FontOpenResult DirectoryElement::OpenBitmap(FontEntry& entry) {
  if (entry.font) return {FontStatus::Successful, FontRef(entry.font)};
  auto font = std::make_unique<FontRec>();
  if (const FontStatus status = OpenBitmapEntry(*font, *directory_, entry); status != FontStatus::Successful) {
    return {status};
  }
  font->entry = &entry;
  entry.font = font.get();
  return PublishFont(std::move(font), this);
}

FontOpenResult DirectoryElement::OpenUnscaled(const std::string& name, const FontScalableRec& values, bool viaAlias) {
  FontEntry* entry = directory_->nonScalable.FindName(name);
  if (const auto zeroForm = entry ? std::nullopt : XlfdZeroForm(name))
    entry = directory_->nonScalable.FindName(*zeroForm);
  if (!entry) return {};

  // Only for an alias asked for by its exact name, not through a wildcard. If no font comes of it,
  // the alias is returned below, perhaps already shortened.
  if (entry->type == FontEntryType::Alias && viaAlias && entry->name == name) {
    if (FontOpenResult result = ResolveAliasAtHome(*entry, values); result.font) return result;
  }
  if (entry->type == FontEntryType::Bitmap) return OpenBitmap(*entry);
  return {.status = FontStatus::FontNameAlias,
          .alias = TransferValuesToAlias(entry->name, entry->resolved, values, CurrentXlfdContext())};
}

// An alias that another alias led to is looked up in its own directory first, and shortened for the next time.
FontOpenResult DirectoryElement::ResolveAliasAtHome(FontEntry& alias, const FontScalableRec& values) {
  // A target that is no bitmap or alias here may still be a family; its nearest instance is then
  // opened, if that has a bitmap, and the alias stays as it is.
  const FontEntry* target = directory_->nonScalable.FindName(alias.resolved);
  if (!target) {
    const FontEntry* family = directory_->scalable.FindName(alias.resolved);
    const FontScaledInstance* instance = family ? family->FindScaledInstance(values, InstanceSearch::Nearest) : nullptr;
    return instance && instance->bitmap ? OpenBitmap(*instance->bitmap) : FontOpenResult{};
  }
  // With a leading to b and b to c, a now leads to c. The empty result makes OpenUnscaled send the
  // caller on to c.
  if (target->type == FontEntryType::Alias) {
    alias.resolved = target->resolved;
    return {};
  }

  // The alias takes over the file of its target and is opened as an entry in its own right. It
  // turns into a bitmap entry only once that has worked, so after a failure it still acts as an
  // alias.
  alias.renderer = target->renderer;
  alias.fileName = target->fileName;
  FontOpenResult result = OpenBitmap(alias);
  if (result.font) {
    alias.type = FontEntryType::Bitmap;
    alias.unconverted = false;
  }
  return result;
}

// Tries the zero form first, then the name itself, and last takes the final candidate among the
// names that match it as a pattern. The name returned with the entry is the one that FindReadyMade
// looks for in each folder.
std::optional<DirectoryElement::FamilyMatch> DirectoryElement::FindFamily(const std::string& name,
                                                                          const FontScalableRec& values) const {
  const FontTable& families = directory_->scalable;
  if (const auto zeroForm = XlfdZeroForm(name)) {
    if (FontEntry* entry = families.FindName(*zeroForm, &values)) return FamilyMatch{entry, *zeroForm};
  }
  FontEntry* entry = families.FindName(name, &values);
  if (!entry) {
    const FontNameList candidates = families.FindNames(name, kMaxFamilyCandidates);
    if (!candidates.empty()) entry = families.FindName(candidates.back());
  }
  return entry ? std::optional(FamilyMatch{entry, entry->name}) : std::nullopt;
}

FontOpenResult DirectoryElement::OpenFromFamily(const std::string& name, FontScalableRec values) {
  const auto family = FindFamily(name, values);
  if (!family) return {};
  FontEntry& entry = *family->entry;
  // A font that was scaled by a matrix or cut to ranges is cached as a bitmap under just that name.
  if (FontEntry* kept = HasBrackets(name) ? directory_->scalable.FindName(name) : nullptr; kept && kept->name == name) {
    return OpenBitmap(*kept);
  }
  // Fills the gaps in `values` from the family's defaults. This has to come before the searches
  // below, which compare complete values.
  if (entry.type != FontEntryType::Scalable || !FontFileCompleteXLFD(values, entry.defaults, CurrentXlfdContext()))
    return {};

  // A matrix or a size left open cannot be met by an exact match here.
  if (!values.HasMatrix() && !values.HasWildcardSize()) {
    if (FontEntry* bitmap = FindReadyMade(*directory_, family->name, values)) return OpenBitmap(*bitmap);
  }
  // A ready-made bitmap in another folder is preferred to scaling. A failure there is returned
  // only when this folder may not scale; a name with brackets may be scaled regardless of the
  // setting.
  FontOpenResult result = FindInOtherDirectories(family->name, values);
  if (result.font || !(ScalesFreely() || HasBrackets(name))) return result;
  values.xlfdName = name;
  return OpenScaled(entry, std::move(values));
}

// The first folder with an exact match decides, even if its bitmap fails to open. That folder
// opens the bitmap itself, so the font is tied to its element and not to this one.
FontOpenResult DirectoryElement::FindInOtherDirectories(const std::string& familyName, const FontScalableRec& values) {
  for (DirectoryElement* other : bitmapDirectories_) {
    FontEntry* bitmap = other == this ? nullptr : FindReadyMade(*other->directory_, familyName, values);
    if (!bitmap) continue;
    FontOpenResult result = other->OpenBitmap(*bitmap);
    if (result.font && other->Name() != Name()) LogFontMessage(Message::FontFoundElsewhere, other->Name());
    return result;
  }
  return {};
}

FontOpenResult DirectoryElement::OpenScaled(FontEntry& family, FontScalableRec values) {
  std::unique_ptr<FontRec> font;
  if (const FontStatus status = RenderScalable(family, values, font); status != FontStatus::Successful) return {status};
  // A first column or row beyond the last means that no character is left.
  if (font->info.firstCol > font->info.lastCol || font->info.firstRow > font->info.lastRow)
    return {FontStatus::BadFontName};

  // A cached font outlives any font path, so it belongs to no element.
  const bool belongsHere = !SettingOn(Setting::CacheFonts);
  // Recorded while `font` still owns the object; below it is moved away.
  if (belongsHere) {
    font->entry = &family;
    family.scaled.push_back({.values = values, .font = font.get()});
  }
  FontPathElement* element = belongsHere ? this : nullptr;
  if (font->nativeWinFont) return PublishFont(std::move(font), element);
  // Part of a font must not be found again under the name of the whole.
  const bool misnamed = !values.ranges.empty() && CurrentXlfdContext().rangeList == RangeList::Omit;
  // Kept to recognise the instance after the move. It is only compared, since a failed
  // installation may have freed the font.
  const FontRec* scaled = font.get();
  FontOpenResult result =
      InstallWinFont(std::move(font), element, misnamed ? CachePolicy::Never : CachePolicy::AsConfigured);
  if (result.status == FontStatus::Successful) return result;
  // A scaled font must become a Windows font, also one that does not fit the file.
  result.font = {};
  // The family must not keep a pointer to the failed font. With CacheFonts on nothing was
  // recorded, and nothing is found.
  std::erase_if(family.scaled, [scaled](const FontScaledInstance& instance) { return instance.font == scaled; });
  return {FontStatus::AllocError};
}

FontStatus DirectoryElement::RenderScalable(const FontEntry& family, FontScalableRec& values,
                                            std::unique_ptr<FontRec>& font) const {
  // Windows renders the size itself, so no bitmap is looked for and the check for one pixel does
  // not apply.
  if (family.renderer == FontRenderer::Win) {
    font = std::make_unique<FontRec>();
    return OpenWinEntry(*font, family, &values);
  }
  if (!IsAtLeastOnePixel(values.pixel.matrix)) return FontStatus::BadFontName;

  std::vector<const FontDirectory*> directories;
  // The folders on offer include this one if it is listed, but not the Windows fonts.
  for (const DirectoryElement* element : bitmapDirectories_) {
    if (element->GetKind() != Kind::WindowsFonts) directories.push_back(&element->Directory());
  }
  const XlfdContext context = CurrentXlfdContext();
  const auto source = FindBestToScale(directories, directory_.get(), family, values, context);
  if (!source) return FontStatus::BadFontName;
  LogFontMessage(Message::FontScaledFrom, source->bitmap->name);

  FontRec readForScaling;
  // Uses the source font if it is open; otherwise its bitmap is read into a local record, which
  // must live until ScaleFont is done.
  const FontRec* original = source->bitmap->font ? source->bitmap->font : &readForScaling;
  if (original == &readForScaling &&
      ReadBitmapEntry(readForScaling, *source->directory, *source->bitmap) != FontStatus::Successful) {
    return FontStatus::BadFontName;
  }
  // Fills in a width that was left open: a source of 75 with a factor of 1.5 gives 112, the
  // fraction being cut off. `values` belongs to the caller, so OpenScaled records this width with
  // the font.
  if (values.averageWidth <= 0) values.averageWidth = static_cast<int>(source->averageWidth * source->factors.dx);
  font = ScaleFont(*original, *source, values, context.rangeList);
  return font ? FontStatus::Successful : FontStatus::AllocError;
}

}  // namespace xserver
