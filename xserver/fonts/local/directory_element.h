// The font path element of a folder of font files. It decides which entry a name means: a bitmap, an alias, or a
// family in a size that is ready-made here or in another folder, or must be scaled.
#pragma once

#include <memory>
#include <optional>

#include "xserver/fonts/directory/font_directory.h"
#include "xserver/fonts/element/font_path_element.h"
#include "xserver/fonts/element/font_path_kinds.h"
#include "xserver/fonts/local/directory_files.h"

namespace xserver {

// Registers the kind of folders of font files, and keeps its number.
int FontFileRegisterFpeFunctions();
inline int fontFileKind = kNoFontPathKind;

class DirectoryElement : public FontPathElement {
 public:
  DirectoryElement(Kind kind, std::string name, FolderOrigin origin);
  ~DirectoryElement() override;

  FontStatus Init() override;
  void Free() override;
  void PathInstalled(const FontPathElements& path) override;
  FontOpenResult OpenFont(ClientRec& client, const std::string& name, bool viaAlias) override;
  void CloseFont(FontRec& font) override;
  FontStatus ListFonts(const FontListRequest& request, FontNameList& names) override;
  std::unique_ptr<FontListing> StartListFontsWithInfo(const FontListRequest& request) override;

  // The information of one listed name.
  FontStatus ListOneFontWithInfo(ListingPass pass, ListedFont& font) const;

 protected:
  // Null when there is none to be had.
  virtual std::unique_ptr<FontDirectory> ReadDirectory();
  const FontDirectory& Directory() const { return *directory_; }

 private:
  struct FamilyMatch {
    FontEntry* entry;
    std::string name;  // by which the same family is found in other directories
  };

  bool ScalesFreely() const;

  FontOpenResult OpenBitmap(FontEntry& entry);
  FontOpenResult OpenUnscaled(const std::string& name, const FontScalableRec& values, bool viaAlias);
  FontOpenResult ResolveAliasAtHome(FontEntry& alias, const FontScalableRec& values);
  std::optional<FamilyMatch> FindFamily(const std::string& name, const FontScalableRec& values) const;
  FontOpenResult OpenFromFamily(const std::string& name, FontScalableRec values);
  FontOpenResult FindInOtherDirectories(const std::string& familyName, const FontScalableRec& values);
  FontOpenResult OpenScaled(FontEntry& family, FontScalableRec values);

  FontStatus RenderScalable(const FontEntry& family, FontScalableRec& values, std::unique_ptr<FontRec>& font) const;
  FontStatus GetBitmapInfo(const FontEntry& entry, FontInfo& info) const;
  FontStatus GetScalableInfo(const std::string& name, FontInfo& info) const;

  // The elements that hold any bitmap or alias, oldest first.
  static inline std::vector<DirectoryElement*> bitmapDirectories_;

  const FolderOrigin origin_;
  std::unique_ptr<FontDirectory> directory_;
};

}  // namespace xserver
