/*
 * Splits a document's bytes into a file header, sections and items, and builds such bytes from
 * items. A reader calls ReadFileHeader first, then cuts out sections by their stated length and
 * walks each with an ItemReader. DocumentWriter appends to one buffer, keeps a stack of open
 * sections and fills in each length when the section ends. Both sides take their item limits from
 * the same table through LimitOf, so the writer refuses what the reader would find too long. Every
 * section opened must be ended, innermost first, before Finish.
 */
#include "terminal/settings/format/sections.h"

#include <algorithm>
#include <cstdint>

#include "terminal/common/text.h"

namespace terminal {
namespace {

constexpr std::string_view kMagic = "ZYV ";
constexpr std::uint32_t kPrefixMagic = 0x301;
constexpr std::string_view kOlderFormatStart = "\x01\x03";
// The header's fields are magic 4, length 4, kind 2, flags 2, reserved 2 and version 2, 16 bytes
// in all. The two offsets below follow from that order, so they must change together with
// ReadRawHeader and WriteHeader.
constexpr size_t kHeaderSize = 16;
constexpr size_t kLengthOffset = 4;
constexpr size_t kFlagsOffset = 10;
// The writer sets this bit when it opens a section and clears it if the section fails. ReadSection
// looks only at the linked bit.
constexpr std::uint16_t kComplete = 0x1;
constexpr std::uint16_t kLinked = 0x2;
// ReadFileHeader takes these bytes as generation 2, writer version 0x0600 and revision 1; the type
// byte follows them.
constexpr std::uint8_t kSignature[] = {2, 6, 0, 1};
constexpr size_t kLongestHeaderData = 256;
// The longest name of a linked document, with room for its end.
constexpr size_t kLinkLimit = 260;

// Any item that a 16-bit length can give. The sections that carry actions take them whole, since an action list has
// as many items as its owner gives it, and so do toolbars for their pictures, which an older file brings at any size.
constexpr size_t kAnyItem = UINT16_MAX + 1;

struct SectionInfo {
  SectionKind kind;
  std::string_view name;
  int version;
  size_t limit;  // an item's data must be shorter
};

// Each limit lets through whatever the writer can write.
constexpr SectionInfo kSections[] = {
    {SectionKind::Terminal, "[TERMINAL SECTION]", 0, 270},
    {SectionKind::Toolbars, "[TOOLBAR SECTION]", 1, 260},
    {SectionKind::KeyMap, "[KEYMAP SECTION]", 0, 260},
    {SectionKind::KeyTable, "[VT KEYMAP SECTION]", 0, kAnyItem},
    {SectionKind::HpKeyTable, "[HP KEYMAP SECTION]", 0, 0},
    {SectionKind::MouseMap, "[MOUSEMAP SECTION]", 0, kAnyItem},
    {SectionKind::Hotspots, "[HOTSPOTS SECTION]", 0, kAnyItem},
    {SectionKind::Connection, "[CONNECTION SECTION]", 0, 2049},
    {SectionKind::WindowPlacement, "[WINDOW POSITION SECTION]", 0, 272},
    {SectionKind::Colors, "[COLOR SECTION]", 0, 255},
    {SectionKind::Restrictions, "[DISABLED SECTION]", 0, 300},
    {SectionKind::TabStops, "[TABSTOP SECTION]", 1, 1999},
    {SectionKind::FunctionKeyLabels, "[FUNCTION KEY SECTION]", 0, 0},
    {SectionKind::FileTransfer, "[FILE TRANSFER SECTION]", 0, 0},
    {SectionKind::Debug, "[DEBUG SECTION]", 1, 0},
    {SectionKind::Menus, "[MENUMAP SECTION]", 0, 300},
    {SectionKind::MainMenu, "[MAIN MENU SECTION]", 0, kAnyItem},
    {SectionKind::ContextMenu, "[CONTEXT MENU SECTION]", 0, kAnyItem},
    {SectionKind::FunctionKeys, "[WYSE FUNCTION KEY SECTION]", 0, 259},
    {SectionKind::End, "[END SECTION]", 1, 0},
};

struct KindInfo {
  DocumentKind kind;
  DocumentType type;
};

// Two kinds share the type KeyMap. KindOfType takes the first match, so the order of these entries
// decides that it answers KeyMap and not MouseMap.
constexpr KindInfo kKinds[] = {
    {DocumentKind::Session, DocumentType::Session},   {DocumentKind::Toolbars, DocumentType::Toolbars},
    {DocumentKind::KeyMap, DocumentType::KeyMap},     {DocumentKind::MouseMap, DocumentType::KeyMap},
    {DocumentKind::Hotspots, DocumentType::Hotspots}, {DocumentKind::Connection, DocumentType::Connection},
    {DocumentKind::Colors, DocumentType::Colors},     {DocumentKind::Menus, DocumentType::Menus},
};

// An unknown kind gets an empty name and limit 0. As data must be shorter than the limit, limit 0
// refuses even an end item.
SectionInfo InfoOf(SectionKind kind) {
  const auto* found = std::ranges::find(kSections, kind, &SectionInfo::kind);
  return found == std::end(kSections) ? SectionInfo{kind, {}, 0, 0} : *found;
}

KindInfo InfoOf(DocumentKind kind) {
  const auto* found = std::ranges::find(kKinds, kind, &KindInfo::kind);
  return found == std::end(kKinds) ? KindInfo{kind, DocumentType::Unknown} : *found;
}

// A linked section must have room for a file name whatever its kind: linked Colors rise from 255
// to 260, while Connection keeps its 2049.
size_t LimitOf(SectionKind kind, bool nested, bool linked) {
  if (nested && kind == SectionKind::Toolbars) return kAnyItem;
  return std::max(InfoOf(kind).limit, linked ? kLinkLimit : 0);
}

struct RawHeader {
  base::ByteSpan magic;
  std::uint32_t length;
  SectionKind kind;
  std::uint16_t flags;
  std::uint16_t reserved;
  int version;

  bool IsPrefix() const {
    return kind == SectionKind::Prefix && base::ByteReader(magic).U32() == kPrefixMagic && length == 0 && version == 0;
  }
};

// The braces guarantee that the fields are read in order. Running out of input is not reported
// here; callers must test the reader before they trust the fields.
RawHeader ReadRawHeader(base::ByteReader& in) {
  return {in.Bytes(kMagic.size()), in.U32(), SectionKind{in.U16()}, in.U16(), in.U16(), in.I16()};
}

}  // namespace

DocumentType TypeOfKind(DocumentKind kind) { return InfoOf(kind).type; }

DocumentKind KindOfType(DocumentType type) {
  const auto* found = std::ranges::find(kKinds, type, &KindInfo::type);
  return found == std::end(kKinds) ? DocumentKind::Session : found->kind;
}

// Unlike InfoOf, this tells an unknown kind from a known one, which WriteSectionHeader relies on
// to fail the document.
std::optional<SectionVersion> GetSectionVersion(SectionKind kind) {
  const auto* found = std::ranges::find(kSections, kind, &SectionInfo::kind);
  if (found == std::end(kSections)) return std::nullopt;
  return SectionVersion{found->name, found->version};
}

std::string_view SectionName(SectionKind kind) { return InfoOf(kind).name; }

DocumentError ReadFileHeader(base::ByteReader& in, FileHeader& header) {
  if (in.AtEnd()) return DocumentError::HeaderUnreadable;
  // Looks ahead through a copy, so `in` still stands at the start for the header read that
  // follows.
  const bool older = base::AsText(base::ByteReader(in).Rest()).starts_with(kOlderFormatStart);
  RawHeader raw = ReadRawHeader(in);
  // A prefix has no data, so the file header must follow it directly. Nothing after it means
  // Damaged, and another kind of header means Missing.
  if (raw.IsPrefix()) {
    if (in.AtEnd()) return DocumentError::Damaged;
    raw = ReadRawHeader(in);
    if (raw.kind != SectionKind::FileHeader) return DocumentError::Missing;
  } else if (raw.kind != SectionKind::FileHeader) {
    return older ? DocumentError::OlderFormat : DocumentError::NotADocument;
  }
  if (raw.length > kLongestHeaderData) return DocumentError::Damaged;
  base::ByteReader data = in.Slice(raw.length);
  if (!data) return DocumentError::NotADocument;
  header = {};
  // Data too short for a signature is no error here. The header keeps its defaults, and their
  // revision 0 makes CheckFileSignature answer BadSignature.
  if (raw.length < std::size(kSignature)) return DocumentError::None;
  // Matters only for the writer version, the one field here of more than a byte.
  data.SetOrder(base::ByteOrder::Big);
  header = {data.U8(), data.U16(), data.U8(), DocumentType{data.U8()}};
  return DocumentError::None;
}

DocumentError CheckFileSignature(DocumentKind kind, const FileHeader& header) {
  if (header.revision == 0) return DocumentError::BadSignature;
  // Only session documents are refused for being of the first generation; other kinds of that
  // generation pass.
  const bool tooOld = kind == DocumentKind::Session && header.generation == FileHeader::kFirstGeneration;
  return tooOld ? DocumentError::FirstGeneration : DocumentError::None;
}

std::optional<Section> ReadSection(base::ByteReader& in) {
  const RawHeader raw = ReadRawHeader(in);
  // Moves `in` past all the items by the stated length, whatever they hold. A section that failed
  // in the writer has length 0 and comes out with no items; an ItemReader then reports Damaged,
  // since even the end item is absent.
  const base::ByteSpan items = in.Bytes(raw.length);
  if (!in || base::AsText(raw.magic) != kMagic) return std::nullopt;
  return Section{raw.kind, (raw.flags & kLinked) != 0, raw.version, items};
}

std::optional<std::vector<Section>> ReadSections(base::ByteReader& in) {
  std::vector<Section> sections;
  while (const auto section = ReadSection(in)) {
    if (section->kind == SectionKind::End) return sections;
    sections.push_back(*section);
  }
  return std::nullopt;
}

std::string_view Item::Text() const { return TruncateAtChar(base::AsText(data), '\0'); }

ItemReader::ItemReader(const Section& section, bool nested)
    : in_(section.items), limit_(LimitOf(section.kind, nested, section.linked)) {}

// An end item and an error both return nothing, so callers must ask Error() to tell them apart.
// They must also stop at the first nothing: after an end item no state is kept, and another call
// would read the bytes behind it.
std::optional<Item> ItemReader::ReadSectionItem() {
  if (error_ != DocumentError::None) return std::nullopt;
  const ItemId id{in_.U16()};
  Item item{id, in_.Bytes(in_.U16())};
  if (id == ItemId::Nested && in_) {
    // A nested item is followed by a complete section with its own header. The header is first
    // read through a copy, so that a wrong magic is reported as BadSectionHeader; the plain Fail()
    // below cannot replace that error, as the first one is kept.
    base::ByteReader head(in_);
    const RawHeader raw = ReadRawHeader(head);
    if (!head || base::AsText(raw.magic) != kMagic) {
      Fail(DocumentError::BadSectionHeader);
    } else {
      item.nested = ReadSection(in_);
    }
  }
  if (!in_ || (id == ItemId::Nested && !item.nested)) Fail();
  // A limit of 270 lets 269 bytes through.
  if (item.data.size() >= limit_) Fail(DocumentError::ItemTooLong);
  if (error_ != DocumentError::None || id == ItemId::End) return std::nullopt;
  return item;
}

void ItemReader::Fail(DocumentError error) {
  if (error_ == DocumentError::None) error_ = error;
}

DocumentWriter::DocumentWriter(DocumentType type) {
  // The stated length is the four signature bytes and the type byte. With its header of 16 bytes,
  // the first section therefore starts at offset 21.
  WriteHeader(SectionKind::FileHeader, std::size(kSignature) + 1, 0);
  out_.Bytes(kSignature).U8(static_cast<std::uint8_t>(type));
}

void DocumentWriter::WriteHeader(SectionKind kind, std::uint32_t length, std::uint16_t flags) {
  out_.Text(kMagic).U32(length).U16(static_cast<std::uint16_t>(kind)).U16(flags).U16(0);
  out_.I16(static_cast<std::int16_t>(InfoOf(kind).version));
}

void DocumentWriter::WriteSectionHeader(SectionKind kind, bool linked) {
  const bool nested = !open_.empty();
  if (!GetSectionVersion(kind)) Fail();
  // Announces the nested section to the one around it. It must come before the start offset is
  // taken, or the length would later be patched into this item instead of the header.
  if (nested) WriteSectionItem(ItemId::Nested);
  const std::uint16_t flags = linked ? kComplete | kLinked : kComplete;
  open_.push_back({out_.Size(), LimitOf(kind, nested, linked), flags});
  WriteHeader(kind, 0, flags);
}

void DocumentWriter::WriteSectionItem(ItemId id, base::ByteSpan data) {
  // Needs an open section. An item that is too long is left out and marks the section failed;
  // later items are still appended, and WriteSectionEnd drops them all.
  if (data.size() >= open_.back().limit) return Fail();
  out_.U16(static_cast<std::uint16_t>(id)).U16(static_cast<std::uint16_t>(data.size())).Bytes(data);
}

void DocumentWriter::Fail() {
  // A failure belongs to the innermost open section, so the caller can confine it there through
  // WriteSectionEnd.
  if (open_.empty()) {
    failed_ = true;
  } else {
    open_.back().failed = true;
  }
}

bool DocumentWriter::WriteNameItem(std::string_view text) {
  if (text.empty()) return false;
  WriteText(ItemId::Name, text);
  return true;
}

bool DocumentWriter::WriteSectionEnd(bool failureSpreads) {
  const OpenSection section = open_.back();
  // Popped before anything else, so that the Fail() below reaches the surrounding section, or the
  // document when there is none.
  open_.pop_back();
  if (!section.failed) {
    // The length leaves out the header. A section at offset 21 with a 3-byte text takes 4 + 3
    // bytes for it and 4 for the end item; the buffer is then 48 long, and 48 - 21 - 16 gives 11.
    out_.PatchU32(section.start + kLengthOffset, static_cast<std::uint32_t>(out_.Size() - section.start - kHeaderSize));
    return true;
  }
  // Drops the items, nested sections included, but keeps the header, whose length is still the 0
  // it was opened with.
  out_.Truncate(section.start + kHeaderSize);
  out_.PatchU16(section.start + kFlagsOffset, section.flags & ~kComplete);
  if (failureSpreads || open_.empty()) Fail();
  return false;
}

void DocumentWriter::WriteLinkSection(SectionKind kind, std::string_view fileName) {
  WriteSectionHeader(kind, true);
  WriteText(ItemId::Link, fileName);
  WriteEndItem();
  WriteSectionEnd();
}

std::optional<base::ByteVector> DocumentWriter::Finish() {
  WriteHeader(SectionKind::End, 0, 0);
  // Only failures that reached the document count here. One in a section still open would go
  // unnoticed, so all must have been ended.
  if (failed_) return std::nullopt;
  return out_.Take();
}

}  // namespace terminal
