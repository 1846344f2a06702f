// Listing the fonts of a directory element, with and without their information.
#include <algorithm>
#include <iterator>

#include "xserver/fonts/directory/scaled_names.h"
#include "xserver/fonts/element/font_environment.h"
#include "xserver/fonts/local/directory_element.h"
#include "xserver/fonts/local/renderers.h"

namespace xserver {
namespace {

class DirectoryListing : public FontListing {
 public:
  DirectoryListing(const DirectoryElement& element, ListingPass pass, FontNameList names)
      : element_(element), pass_(pass), names_(std::move(names)) {}

  // A font that cannot be read is passed over, so that it does not hide those behind it.
  FontStatus Next(ListedFont& font) override {
    while (next_ < names_.size()) {
      font = {.name = std::move(names_[next_++])};
      font.remaining = names_.size() - next_;
      const FontStatus status = element_.ListOneFontWithInfo(pass_, font);
      if (status == FontStatus::Successful || status == FontStatus::FontNameAlias) return status;
    }
    return FontStatus::BadFontName;
  }

 private:
  const DirectoryElement& element_;
  const ListingPass pass_;
  FontNameList names_;
  size_t next_ = 0;
};

// A listing that could not be started answers its status at once.
class FailedListing : public FontListing {
 public:
  explicit FailedListing(FontStatus status) : status_(status) {}
  FontStatus Next(ListedFont&) override { return status_; }

 private:
  const FontStatus status_;
};

}  // namespace

FontStatus DirectoryElement::ListFonts(const FontListRequest& request, FontNameList& names) {
  if (request.pattern.size() >= kMaxFontNameLength) return FontStatus::AllocError;
  const std::string pattern = LowerFontName(request.pattern);
  if (request.pass == ListingPass::First) {
    directory_->nonScalable.AppendNames(pattern, request.maxNames, names);
  } else if (ScalesFreely()) {
    std::ranges::move(ListWithScaledNames(*directory_, pattern, request.maxNames, CurrentXlfdContext()),
                      std::back_inserter(names));
  }
  return FontStatus::Successful;
}

std::unique_ptr<FontListing> DirectoryElement::StartListFontsWithInfo(const FontListRequest& request) {
  FontNameList names;
  if (const FontStatus status = ListFonts(request, names); status != FontStatus::Successful)
    return std::make_unique<FailedListing>(status);
  return std::make_unique<DirectoryListing>(*this, request.pass, std::move(names));
}

FontStatus DirectoryElement::ListOneFontWithInfo(ListingPass pass, ListedFont& font) const {
  if (font.name.size() >= kMaxFontNameLength) return FontStatus::AllocError;
  if (pass == ListingPass::Second)
    return ScalesFreely() ? GetScalableInfo(font.name, font.info) : FontStatus::BadFontName;
  const FontEntry* entry = directory_->nonScalable.FindName(font.name);
  if (!entry) return FontStatus::BadFontName;
  if (entry->type == FontEntryType::Bitmap) return GetBitmapInfo(*entry, font.info);
  font.alias = entry->resolved;
  return FontStatus::FontNameAlias;
}

FontStatus DirectoryElement::GetBitmapInfo(const FontEntry& entry, FontInfo& info) const {
  if (entry.renderer == FontRenderer::Win && GetKind() != Kind::WindowsFonts) return FontStatus::BadFontName;
  if (!entry.font) return ReadBitmapEntryInfo(info, *directory_, entry);
  info = entry.font->info;
  return FontStatus::Successful;
}

FontStatus DirectoryElement::GetScalableInfo(const std::string& name, FontInfo& info) const {
  auto values = ParseXlfdName(name);
  const FontEntry* family = values ? directory_->scalable.FindName(*XlfdZeroForm(name), &*values) : nullptr;
  if (!family || family->type != FontEntryType::Scalable) return FontStatus::BadFontName;
  const bool sized = values->pixelSize > 0 || values->pointSize > 0;
  if (!FontFileCompleteXLFD(*values, family->defaults, CurrentXlfdContext())) return FontStatus::BadFontName;

  const auto* instance = family->FindScaledInstance(*values, sized ? InstanceSearch::Exact : InstanceSearch::Nearest);
  if (instance && instance->bitmap) return GetBitmapInfo(*instance->bitmap, info);
  if (family->renderer == FontRenderer::Win && GetKind() != Kind::WindowsFonts) return FontStatus::BadFontName;

  values->ranges = ParseCharRanges(name);
  std::unique_ptr<FontRec> font;
  const FontStatus status = RenderScalable(*family, *values, font);
  if (status == FontStatus::Successful) info = std::move(font->info);
  return status;
}

}  // namespace xserver
