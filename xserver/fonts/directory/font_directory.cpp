#include "xserver/fonts/directory/font_directory.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "xserver/fonts/formats/font_file.h"

namespace xserver {
namespace {

struct RendererSuffix {
  std::string_view suffix;
  FontRenderer renderer;
};

constexpr RendererSuffix kRendererSuffixes[] = {
    {".fon", FontRenderer::Fon}, {".win", FontRenderer::Win}, {".pcf", FontRenderer::Pcf}, {".bdf", FontRenderer::Bdf}};

double PointDistance(const FontScalableRec& a, const FontScalableRec& b) {
  double sum = 0;
  for (size_t i = 0; i < a.point.matrix.size(); ++i) sum += std::pow(a.point.matrix[i] - b.point.matrix[i], 2);
  return sum;
}

bool CanServe(const FontEntry& entry, const FontScalableRec* values) {
  return !values || entry.type != FontEntryType::Bitmap || !(values->HasMatrix() || values->charSubset);
}

bool HasDefaultPointSize(const FontScalableRec& values) {
  return values.point.form == SizeForm::Scalar && values.pointSize == kDefaultPointSize;
}

// The values of a name when other sizes can be made from its font.
std::optional<FontScalableRec> ScalableValues(std::string_view name) {
  auto values = ParseXlfdName(name);
  if (values && (values->HasMatrix() || values->charSubset)) values.reset();
  return values;
}

std::string SizeFreeName(const std::string& name, const FontScalableRec& values) {
  FontScalableRec zero;
  zero.pixel = zero.point = FontSize::Scalar(0);
  zero.xResolution = values.xResolution;
  zero.yResolution = values.yResolution;
  return XlfdWithValues(name, zero, RangeList::Omit).value_or(name);
}

bool HasWildcardCharacter(std::string_view name) { return name.find_first_of("*?") != name.npos; }

constexpr xlfd::Field kNumericFields[] = {xlfd::kPixelSize, xlfd::kPointSize, xlfd::kResolutionX, xlfd::kResolutionY,
                                          xlfd::kAverageWidth};

// A number that the pattern matcher lets the "0" of a name stand for.
bool CanMatchZero(std::string_view field) {
  return !field.empty() && field.front() != '0' && std::ranges::all_of(field, base::IsDigit);
}

// The names that a full name without wildcards matches as a pattern: itself, and each form of it with some of its
// numbers replaced by "0". None when it is not such a name, and every entry has to be held against it.
std::optional<std::vector<std::string>> NamesMatchedBy(std::string_view text) {
  if (HasWildcardCharacter(text)) return std::nullopt;
  const std::vector<std::string_view> fields = SplitAtDashes(text);
  if (fields.size() != xlfd::kFieldCount) return std::nullopt;
  std::vector<xlfd::Field> numbers;
  for (const xlfd::Field field : kNumericFields) {
    if (CanMatchZero(fields[field])) numbers.push_back(field);
  }
  std::vector<std::string> names;
  for (unsigned zeros = 0; zeros < 1u << numbers.size(); ++zeros) {
    std::vector<std::string_view> variant = fields;
    for (size_t i = 0; i < numbers.size(); ++i) {
      if (zeros & (1u << i)) variant[numbers[i]] = "0";
    }
    std::string name(variant.front());
    for (const std::string_view field : std::span(variant).subspan(1)) (name += '-') += field;
    names.push_back(std::move(name));
  }
  return names;
}

FontScalableRec DefaultsFor(const FontScalableRec& values, const XlfdContext& context) {
  if (HasDefaultPointSize(values)) return values;
  FontResolution resolution = context.resolution.value_or(FontResolution{});
  if (values.xResolution > 0 && values.yResolution > 0) resolution = {values.xResolution, values.yResolution};
  FontScalableRec defaults;
  defaults.point = FontSize::Scalar(kDefaultPointSize / kTenthsPerPoint);
  defaults.averageWidth = kWildcardValue;
  defaults.xResolution = resolution.x;
  defaults.yResolution = resolution.y;
  FontFileCompleteXLFD(defaults, defaults, context);
  return defaults;
}

}  // namespace

std::optional<FontRenderer> FontFileMatchRenderer(std::string_view fileName) {
  for (const auto& [suffix, renderer] : kRendererSuffixes) {
    if (WithoutCompressedSuffix(fileName).ends_with(suffix)) return renderer;
  }
  return std::nullopt;
}

const FontScaledInstance* FontEntry::FindScaledInstance(const FontScalableRec& values, InstanceSearch search) const {
  if (search == InstanceSearch::Exact) {
    const auto found = std::ranges::find_if(scaled, [&](const FontScaledInstance& instance) {
      return !instance.font && MatchScalable(instance.values, values);
    });
    return found == scaled.end() ? nullptr : &*found;
  }

  if (scaled.empty()) return nullptr;
  const FontScaledInstance* nearest = &scaled.front();
  double least = PointDistance(nearest->values, values);
  for (const FontScaledInstance& instance : std::span(scaled).subspan(1)) {
    const double distance = std::trunc(PointDistance(instance.values, values));
    if (!instance.font && distance < least) {
      nearest = &instance;
      least = distance;
    }
  }
  return nearest->font ? nullptr : nearest;
}

void FontEntry::ForgetFont(const FontRec* closing) {
  if (font == closing) font = nullptr;
  std::erase_if(scaled, [closing](const FontScaledInstance& instance) { return instance.font == closing; });
}

FontEntry& FontTable::Add(std::string name, FontEntryType type) {
  FontEntry& entry = *entries_.emplace_back(std::make_unique<FontEntry>());
  entry.dashes = FontFileCountDashes(name);
  entry.name = std::move(name);
  entry.serial = entries_.size();
  entry.type = type;
  // The name of an entry never changes, and the entry keeps its address.
  rows_.push_back({entry.name, entry.dashes, &entry});
  firstNamed_.emplace(entry.name, &entry);
  hasWildcardNames_ |= HasWildcardCharacter(entry.name);
  return entry;
}

FontEntry* FontTable::FirstNamed(std::string_view name) const {
  const auto found = firstNamed_.find(name);
  return found == firstNamed_.end() ? nullptr : found->second;
}

void FontTable::Sort() {
  std::ranges::sort(entries_, {}, [](const auto& entry) { return std::tie(entry->name, entry->serial); });
  size_t nameBytes = 0;
  for (const auto& entry : entries_) nameBytes += entry->name.size();
  std::string names;
  names.reserve(nameBytes);
  for (const auto& entry : entries_) names += entry->name;
  sortedNames_ = std::move(names);
  rows_.clear();
  size_t start = 0;
  for (const auto& entry : entries_) {
    rows_.push_back({std::string_view(sortedNames_).substr(start, entry->name.size()), entry->dashes, entry.get()});
    start += entry->name.size();
  }
  sortedCount_ = entries_.size();
}

// A binary search for the pattern's fixed beginning. The whole last window is kept, not just the names with that
// beginning, since an alias whose own name holds wildcards can match too.
FontTable::Rows FontTable::Candidates(const FontPattern& pattern) const {
  Rows window = rows_;
  if (!IsSorted()) return window;
  const std::string_view prefix = pattern.Prefix();
  while (!window.empty()) {
    const size_t middle = window.size() / 2;
    const int order =
        window[middle].name.substr(0, pattern.HasWildcard() ? prefix.size() : prefix.npos).compare(prefix);
    if (order == 0) return pattern.HasWildcard() ? window : window.subspan(middle, 1);
    window = order > 0 ? window.first(middle) : window.subspan(middle + 1);
  }
  return window;
}

// The entry that a search through the table would meet first among those of these names.
FontEntry* FontTable::FirstOf(std::span<const std::string> names) const {
  FontEntry* first = nullptr;
  for (const std::string& name : names) {
    FontEntry* entry = FirstNamed(name);
    if (!entry || (first && (IsSorted() ? std::tie(entry->name, entry->serial) > std::tie(first->name, first->serial)
                                        : entry->serial > first->serial))) {
      continue;
    }
    first = entry;
  }
  return first;
}

FontEntry* FontTable::FindName(std::string_view text, const FontScalableRec* values) const {
  const FontPattern pattern(text);
  // Without a wildcard only the very name matches, and the first one added is the one an unsorted table finds first.
  if (!pattern.HasWildcard() && !IsSorted()) return FirstNamed(text);
  if (const auto names = hasWildcardNames_ ? std::nullopt : NamesMatchedBy(text)) {
    FontEntry* first = FirstOf(*names);
    if (!first || CanServe(*first, values)) return first;
  }
  for (const Row& row : Candidates(pattern)) {
    if (pattern.Matches(row.name, row.dashes) && (!pattern.HasWildcard() || CanServe(*row.entry, values))) {
      return row.entry;
    }
  }
  return nullptr;
}

std::vector<FontEntry*> FontTable::FindAll(std::string_view text) const {
  const FontPattern pattern(text);
  std::vector<FontEntry*> found;
  for (const Row& row : Candidates(pattern)) {
    if (pattern.Matches(row.name, row.dashes)) found.push_back(row.entry);
  }
  return found;
}

FontNameList FontTable::FindNames(std::string_view text, size_t max, const FontScalableRec* values) const {
  FontNameList names;
  AppendNames(text, max, names, values);
  return names;
}

void FontTable::AppendNames(std::string_view text, size_t max, FontNameList& names,
                            const FontScalableRec* values) const {
  std::string corrected = CorrectListingPattern(text);
  // A font may really be one pixel wide.
  if (const FontEntry* named = corrected == text ? nullptr : FindName(text); named && named->name == text)
    corrected = text;
  const FontPattern pattern(corrected);
  size_t added = 0;
  for (const Row& row : Candidates(pattern)) {
    if (added == max) break;
    if (pattern.Matches(row.name, row.dashes) && (!pattern.HasWildcard() || CanServe(*row.entry, values))) {
      names.emplace_back(row.name);
      ++added;
    }
  }
}

FontDirectory::FontDirectory(std::string_view folder) : directory(folder) {
  if (!directory.ends_with('/')) directory += '/';
}

bool FontDirectory::AddFontFile(std::string_view fontName, std::string_view fileName, const XlfdContext& context) {
  const auto renderer = FontFileMatchRenderer(fileName);
  if (!renderer) return false;
  const auto serveFromFile = [&](FontEntry& entry) -> FontEntry& {
    entry.renderer = *renderer;
    entry.fileName = fileName;
    return entry;
  };

  const std::string name = LowerFontName(fontName.substr(0, kMaxFontNameLength));
  auto values = ScalableValues(name);
  if (values && !values->pixel.Given() && !values->point.Given()) {
    serveFromFile(scalable.Add(name, FontEntryType::Scalable)).defaults = DefaultsFor(*values, context);
    return true;
  }

  FontTable& table = name.find_first_of("[]") == name.npos ? nonScalable : scalable;
  FontEntry& bitmap = serveFromFile(table.Add(name, FontEntryType::Bitmap));
  if (!values || &table != &nonScalable) return true;

  // A bitmap of a known size is also one ready-made instance of its family.
  const std::string familyName = SizeFreeName(name, *values);
  FontEntry* family = scalable.FindName(familyName);
  if (!family || family->type != FontEntryType::Scalable) {
    family = &scalable.Add(familyName, FontEntryType::Scalable);
    serveFromFile(*family).defaults = DefaultsFor(*values, context);
  } else if (HasDefaultPointSize(*values)) {
    serveFromFile(*family).defaults = *values;
  }
  FontFileCompleteXLFD(*values, family->defaults, context);
  family->scaled.push_back({.values = *values, .bitmap = &bitmap});
  return true;
}

void FontDirectory::AddFontAlias(std::string_view aliasName, std::string_view resolved) {
  nonScalable.Add(LowerFontName(aliasName), FontEntryType::Alias).resolved = resolved;
}

void FontDirectory::AddFileNameAliases() {
  const size_t count = nonScalable.Size();
  for (size_t i = 0; i < count; ++i) {
    const FontEntry& entry = *nonScalable.All()[i];
    if (entry.type != FontEntryType::Bitmap) continue;
    const std::string_view fileName = WithoutCompressedSuffix(entry.fileName);
    const std::string alias = LowerFontName(fileName.substr(0, fileName.rfind('.')));
    if (!nonScalable.FindName(alias)) AddFontAlias(alias, entry.name);
  }
}

void FontDirectory::Sort() {
  scalable.Sort();
  nonScalable.Sort();
}

}  // namespace xserver
