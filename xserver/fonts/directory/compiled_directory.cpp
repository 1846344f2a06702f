#include "xserver/fonts/directory/compiled_directory.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/enums.h"

namespace xserver {
namespace {

using base::ByteReader;
using base::ByteWriter;

constexpr int32_t kFormatNumber = 6;
constexpr uint8_t kFieldWidths[] = {2, 4, 4, 8};

// The word that says which values a name supplied.
constexpr uint32_t kSizeFormBits = 0x3;
constexpr int kPointFormShift = 2;
constexpr uint32_t kPixelWildcard = 0x10;
constexpr uint32_t kPointWildcard = 0x20;
constexpr uint32_t kCharSubset = 0x40;

// The stored capacities are those of arrays that grow in these steps.
constexpr size_t kTableGrowth = 100;
constexpr size_t kInstanceGrowth = 4;

constexpr int FontScalableRec::*kWholeValues[] = {&FontScalableRec::pixelSize, &FontScalableRec::pointSize,
                                                  &FontScalableRec::xResolution, &FontScalableRec::yResolution,
                                                  &FontScalableRec::averageWidth};

uint32_t Capacity(size_t used, size_t initial, size_t step) {
  return static_cast<uint32_t>(used <= initial ? initial : initial + (used - initial + step - 1) / step * step);
}

class DirectoryWriter {
 public:
  explicit DirectoryWriter(const FontDirectory& directory) : directory_(directory) {
    uint32_t index = 0;
    for (const auto& entry : directory.nonScalable.All()) indexOf_[entry.get()] = index++;
  }

  base::ByteVector Write() {
    out_.I32(kFormatNumber).Bytes(kFieldWidths).I32(directory_.dirTime).I32(directory_.aliasTime);
    WriteTable(directory_.nonScalable, directory_.announcedCount);
    WriteTable(directory_.scalable, 0);
    return out_.Take();
  }

 private:
  void WriteTable(const FontTable& table, size_t initialCapacity) {
    out_.U32(static_cast<uint32_t>(table.Size())).U32(Capacity(table.Size(), initialCapacity, kTableGrowth));
    out_.U32(table.IsSorted());
    for (const auto& entry : table.All()) WriteEntry(*entry);
  }

  void WriteEntry(const FontEntry& entry) {
    out_.U16(static_cast<uint16_t>(entry.name.size())).U16(static_cast<uint16_t>(entry.dashes)).CString(entry.name);
    out_.I32(base::ToNumber(entry.type)).U32(entry.unconverted);
    const std::string& text = entry.type == FontEntryType::Alias ? entry.resolved : entry.fileName;
    out_.U32(static_cast<uint32_t>(text.size())).CString(text);
    if (entry.type != FontEntryType::Scalable) return;

    // Sizes that were scaled in this run have no bitmap entry, and are not stored.
    const auto count = static_cast<size_t>(std::ranges::count_if(entry.scaled, &FontScaledInstance::bitmap));
    WriteValues(entry.defaults);
    out_.U32(static_cast<uint32_t>(count)).U32(Capacity(count, 0, kInstanceGrowth));
    for (const FontScaledInstance& instance : entry.scaled) {
      if (!instance.bitmap) continue;
      WriteValues(instance.values);
      out_.U32(indexOf_[instance.bitmap]);
    }
  }

  void WriteValues(const FontScalableRec& values) {
    uint32_t supplied = base::ToNumber(values.pixel.form) | base::ToNumber(values.point.form) << kPointFormShift;
    if (values.pixel.wildcard) supplied |= kPixelWildcard;
    if (values.point.wildcard) supplied |= kPointWildcard;
    if (values.charSubset) supplied |= kCharSubset;
    out_.U32(supplied);
    for (const double element : values.pixel.matrix) out_.F64(element);
    for (const double element : values.point.matrix) out_.F64(element);
    for (const auto member : kWholeValues) out_.I32(values.*member);
  }

  const FontDirectory& directory_;
  std::unordered_map<const FontEntry*, uint32_t> indexOf_;
  ByteWriter out_;
};

class DirectoryReader {
 public:
  DirectoryReader(base::ByteSpan bytes, FontDirectory& directory) : in_(bytes), directory_(directory) {}

  bool Read() {
    if (in_.I32() != kFormatNumber || !std::ranges::equal(in_.Bytes(sizeof kFieldWidths), kFieldWidths)) return false;
    directory_.dirTime = in_.I32();
    directory_.aliasTime = in_.I32();
    ReadTable(directory_.nonScalable);
    ReadTable(directory_.scalable);
    directory_.Sort();
    return bool{in_};
  }

 private:
  void ReadTable(FontTable& table) {
    const uint32_t count = in_.U32();
    in_.Skip(2 * sizeof(uint32_t));  // the capacity and the sorted flag
    for (uint32_t i = 0; i < count && in_; ++i) ReadEntry(table);
  }

  std::string ReadText(uint32_t length) {
    const std::string_view text = in_.CString();
    if (text.size() != length || length > kMaxFontNameLength) in_.Fail();
    return std::string(text);
  }

  // A stored string, whose length -1 stands for none.
  std::string ReadString() {
    constexpr uint32_t kNoString = 0xFFFFFFFF;
    const uint32_t length = in_.U32();
    return length == kNoString ? std::string{} : ReadText(length);
  }

  void ReadEntry(FontTable& table) {
    const uint16_t nameLength = in_.U16();
    in_.Skip(sizeof(uint16_t));  // the dashes are counted again
    std::string name = ReadText(nameLength);
    FontEntry& entry = table.Add(std::move(name), FontEntryType{in_.I32()});
    entry.unconverted = in_.U32() != 0;
    switch (entry.type) {
      case FontEntryType::Alias:
        entry.resolved = ReadString();
        return;
      case FontEntryType::Bitmap:
      case FontEntryType::Scalable:
        entry.fileName = ReadString();
        entry.renderer = FontFileMatchRenderer(entry.fileName);
        if (entry.type == FontEntryType::Scalable) ReadScalableExtra(entry);
        return;
    }
    // An entry of any other type has nothing more.
  }

  void ReadScalableExtra(FontEntry& entry) {
    const FontTable::Entries bitmaps = directory_.nonScalable.All();
    entry.defaults = ReadValues();
    const uint32_t count = in_.U32();
    in_.Skip(sizeof(uint32_t));  // the capacity
    for (uint32_t i = 0; i < count && in_; ++i) {
      FontScalableRec values = ReadValues();
      const uint32_t index = in_.U32();
      if (index >= bitmaps.size() || bitmaps[index]->type != FontEntryType::Bitmap) return in_.Fail();
      entry.scaled.push_back({.values = std::move(values), .bitmap = bitmaps[index].get()});
    }
  }

  FontSize ReadSize(uint32_t form, bool wildcard) {
    FontSize size{static_cast<SizeForm>(form & kSizeFormBits), wildcard};
    for (double& element : size.matrix) {
      element = in_.F64();
      if (!std::isfinite(element)) in_.Fail();
    }
    return size;
  }

  FontScalableRec ReadValues() {
    const uint32_t supplied = in_.U32();
    FontScalableRec values;
    values.pixel = ReadSize(supplied, supplied & kPixelWildcard);
    values.point = ReadSize(supplied >> kPointFormShift, supplied & kPointWildcard);
    values.charSubset = supplied & kCharSubset;
    for (const auto member : kWholeValues) values.*member = in_.I32();
    return values;
  }

  ByteReader in_;
  FontDirectory& directory_;
};

}  // namespace

base::ByteVector CompileFontDirectory(const FontDirectory& directory) { return DirectoryWriter(directory).Write(); }

std::unique_ptr<FontDirectory> ParseCompiledFontDirectory(base::ByteSpan bytes, std::string_view folder) {
  auto directory = std::make_unique<FontDirectory>(folder);
  if (!DirectoryReader(bytes, *directory).Read()) return nullptr;
  return directory;
}

}  // namespace xserver
