// The fonts of one folder of the font path: sorted tables of names, each standing for a font file, a family that
// can be had in any size, or another name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xserver/fonts/names/completion.h"
#include "xserver/fonts/names/font_name.h"
#include "xserver/fonts/names/pattern.h"

namespace xserver {

struct FontEntry;
struct FontRec;

// Chosen by the file suffix. Every renderer serves bitmaps and scaled fonts, matrices and character subsets.
enum class FontRenderer { Fon, Win, Pcf, Bdf };

std::optional<FontRenderer> FontFileMatchRenderer(std::string_view fileName);

// The numbers are stored in compiled directories.
enum class FontEntryType : int32_t { Scalable = 0, Bitmap = 2, Alias = 3 };

// One size of a scalable entry: ready-made in a bitmap entry, or scaled and open.
struct FontScaledInstance {
  FontScalableRec values;
  FontEntry* bitmap = nullptr;
  FontRec* font = nullptr;
};

enum class InstanceSearch { Exact, Nearest };

struct FontEntry {
  // An instance without an open font of its own, or null.
  const FontScaledInstance* FindScaledInstance(const FontScalableRec& values, InstanceSearch search) const;
  // Drops every mention of a font that closes.
  void ForgetFont(const FontRec* closing);

  std::string name;  // lower case
  int dashes = 0;
  size_t serial = 0;  // of equal names, the one that was added first is found
  FontEntryType type = FontEntryType::Bitmap;
  bool unconverted = true;  // false for an alias that was turned into the bitmap entry it names

  // Bitmap and scalable entries; none where no renderer serves the file's suffix (possible only for an entry read
  // from a compiled directory), and then the font cannot be opened.
  std::optional<FontRenderer> renderer = FontRenderer::Pcf;
  std::string fileName;     // relative to the folder
  FontRec* font = nullptr;  // a bitmap entry's font while it is open
  std::string resolved;     // what an alias stands for

  FontScalableRec defaults;  // a scalable entry's values for a request without a size
  std::vector<FontScaledInstance> scaled;
};

// Entries keep their addresses for the life of the table.
class FontTable {
 public:
  using Entries = std::span<const std::unique_ptr<FontEntry>>;

  FontEntry& Add(std::string name, FontEntryType type);
  void Sort();

  Entries All() const { return entries_; }
  size_t Size() const { return entries_.size(); }
  bool IsSorted() const { return sortedCount_ == entries_.size(); }

  // The first entry that matches. With `values`, only one that can serve a matrix or subset which they ask for.
  FontEntry* FindName(std::string_view pattern, const FontScalableRec* values = nullptr) const;
  // The entry added first under just this name, or null; found without holding the name against the others.
  FontEntry* FirstNamed(std::string_view name) const;
  // Every entry that matches, such as one family at several resolutions.
  std::vector<FontEntry*> FindAll(std::string_view pattern) const;
  // At most `max` names that match, after the pattern's units were corrected.
  FontNameList FindNames(std::string_view pattern, size_t max, const FontScalableRec* values = nullptr) const;
  // The same, added to the end of `names`.
  void AppendNames(std::string_view pattern, size_t max, FontNameList& names,
                   const FontScalableRec* values = nullptr) const;

 private:
  // What a search reads of an entry, kept side by side so that a search through many entries stays in the cache.
  struct Row {
    std::string_view name;
    int dashes;
    FontEntry* entry;
  };
  using Rows = std::span<const Row>;

  Rows Candidates(const FontPattern& pattern) const;
  FontEntry* FirstOf(std::span<const std::string> names) const;

  std::vector<std::unique_ptr<FontEntry>> entries_;
  std::vector<Row> rows_;    // in the order of entries_
  std::string sortedNames_;  // what the rows of a sorted table point to; later additions point to their entries
  std::unordered_map<std::string_view, FontEntry*> firstNamed_;  // keyed by the entries' own names
  bool hasWildcardNames_ = false;  // a name holds "*" or "?", so that it can match a pattern as a pattern itself
  size_t sortedCount_ = 0;
};

struct FontDirectory {
  explicit FontDirectory(std::string_view folder);

  // False when no renderer serves the file.
  bool AddFontFile(std::string_view fontName, std::string_view fileName, const XlfdContext& context);
  void AddFontAlias(std::string_view aliasName, std::string_view resolved);
  // Makes each bitmap font known under the name of its file too.
  void AddFileNameAliases();
  void Sort();

  std::string directory;      // with "/" separators and a final "/"
  size_t announcedCount = 0;  // the first line of fonts.dir
  int32_t dirTime = 0;
  int32_t aliasTime = 0;  // 0 until the aliases have been read
  FontTable scalable;     // also bitmap entries whose names hold a matrix or ranges
  FontTable nonScalable;
};

}  // namespace xserver
