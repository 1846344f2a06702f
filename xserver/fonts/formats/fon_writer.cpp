/*
 * Builds a 16-bit Windows library in memory from an X font. WriteRows makes one raster font
 * resource for each row, and FontDirectoryResource repeats the start of each as an index.
 * ConvertFontToFon appends the directory, the rows and the private resource to one buffer and
 * notes their places in LibraryHeaders. The headers are written twice: once to learn their size,
 * which fixes where the resources begin, and once with the real places filled in.
 */
#include "xserver/fonts/formats/fon_writer.h"

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/path.h"
#include "base/text.h"
#include "xserver/fonts/formats/fnt_writer.h"
#include "xserver/fonts/formats/snf_resource.h"

namespace xserver {
namespace {

using base::ByteVector;
using base::ByteWriter;
using namespace fon;

constexpr size_t kLongestBaseName = 27;  // a face name holds 31 characters, and "_255" follows
// The resource table holds offsets as 16-bit counts of 16-byte paragraphs, so the furthest start
// is 65535 * 16 = 1048560.
constexpr size_t kLargestOffset = UINT16_MAX * kParagraph;
constexpr size_t kPageSize = 512;

constexpr uint16_t kFontDirFlags = 0x0C50;
constexpr uint16_t kFontFlags = 0x1C30;
constexpr uint16_t kSnfFlags = 0x0C20;
constexpr std::string_view kFontDirName = "FONTDIR";
constexpr std::string_view kSnfName = "SNF";
constexpr size_t kResourceEntrySize = 12;
constexpr size_t kTypeEntrySize = 8;
constexpr uint16_t kResourceTypeCount = 3;
constexpr uint16_t kEntryTableSize = 2;

// Offsets count from the start of the file, and sizes include the padding to a whole paragraph.
struct ResourcePlace {
  size_t offset = 0;  // in bytes
  size_t size = 0;

  size_t End() const { return offset + size; }
};

// An empty text gives a single zero byte, which WriteResourceTable uses to end its list of names.
void WriteCounted(ByteWriter& out, std::string_view text) { out.U8(static_cast<uint8_t>(text.size())).Text(text); }

// Ordinals start at 1 and follow the order of the rows, as do the resource ids from
// kFirstResourceId on. The reader takes its row count from the first word.
ByteVector FontDirectoryResource(const std::vector<ByteVector>& rows) {
  ByteWriter out;
  out.U16(static_cast<uint16_t>(rows.size()));
  uint16_t ordinal = 1;
  for (const ByteVector& row : rows) {
    base::ByteReader in(row);
    out.U16(ordinal++).Bytes(in.Bytes(kBitsOffsetField)).CString("");  // the header, and no device name
    in.Seek(kFaceField);
    // The face field holds an offset from the start of the row's resource, where the name lies as
    // a zero-terminated string.
    in.Seek(in.U32());
    out.CString(in.CString());
  }
  return out.Take();
}

// Everything in front of the resources, and where those lie.
class LibraryHeaders {
 public:
  LibraryHeaders(std::string moduleName, size_t rowCount)
      : fonts(rowCount), moduleName_(std::move(moduleName)), description_("FONTRES : " + moduleName_) {}

  // The tables are built first, since the NE header in front of them stores where they begin.
  // Those offsets count from the NE header, hence the added kNeHeaderSize. The final alignment
  // lets the first resource start on a paragraph.
  ByteVector Write() const {
    ByteWriter tables;
    WriteResourceTable(tables);
    const size_t residentNames = kNeHeaderSize + tables.Size();
    WriteCounted(tables, moduleName_);
    tables.U8(0);
    const size_t entryTable = kNeHeaderSize + tables.Size();
    tables.Zeros(kEntryTableSize);
    WriteCounted(tables, description_);
    tables.U16(0).U8(0);

    ByteWriter out;
    WriteMzHeader(out);
    WriteNeHeader(out, static_cast<uint16_t>(residentNames), static_cast<uint16_t>(entryTable));
    return out.Bytes(tables.View()).Align(kParagraph).Take();
  }

  // These places are zero during the first Write and must be set before the one whose bytes are
  // kept. `fonts` needs at least one element, because WriteMzHeader looks at the last.
  ResourcePlace fontDirectory;
  std::vector<ResourcePlace> fonts;
  ResourcePlace snf;

 private:
  void WriteMzHeader(ByteWriter& out) const {
    constexpr uint16_t kSignature = 0x5A4D;
    constexpr uint16_t kHeaderParagraphs = 0x20;
    constexpr uint16_t kStackSegment = 4;
    constexpr uint16_t kStackPointer = 0x100;
    constexpr uint16_t kChecksum = 0xEB10;
    const size_t size = fonts.back().End();
    out.U16(kSignature).U16(size % kPageSize).U16(static_cast<uint16_t>(size / kPageSize));
    out.U16(0).U16(kHeaderParagraphs).U16(0).U16(UINT16_MAX);  // no relocations; any amount of extra memory
    out.U16(kStackSegment).U16(kStackPointer).U16(kChecksum).U32(0).U16(kNeHeaderOffset);
    // The 26 bytes written so far are padded with 34 zeros up to byte 60, where the loader looks
    // for the offset of the NE header. The field itself then ends at 64, exactly where that header
    // starts.
    out.Zeros(kNeHeaderOffset - sizeof(uint32_t) - out.Size()).U32(kNeHeaderOffset);
  }

  // The fields must add up to kNeHeaderSize, 64 bytes, because the tables follow directly and
  // their offsets assume it. The resource table offset has to land at kResourceTableField, where
  // the reader looks for it.
  void WriteNeHeader(ByteWriter& out, uint16_t residentNames, uint16_t entryTable) const {
    constexpr uint8_t kLinkerVersion[] = {5, 1};
    constexpr uint16_t kLibraryModule = 0x8000;
    constexpr size_t kCodeFieldBytes = 18;  // data segment, heap, stack, entry point, segment and module counts
    // One length byte in front of the description and three zero bytes behind it.
    constexpr size_t kDescriptionOverhead = 4;
    constexpr uint8_t kTargetWindows = 2;
    constexpr size_t kThunkAndSwapBytes = 7;
    constexpr uint8_t kWindowsVersion[] = {3, 0};
    out.U16(kNeSignature).Bytes(kLinkerVersion).U16(entryTable).U16(kEntryTableSize).U32(0);
    out.U16(kLibraryModule)
        .Zeros(kCodeFieldBytes)
        .U16(static_cast<uint16_t>(description_.size() + kDescriptionOverhead));
    out.U16(kNeHeaderSize).U16(kNeHeaderSize).U16(residentNames);  // an empty segment table, then the resource table
    out.U16(entryTable).U16(entryTable);                           // no module references and no imported names
    // Unlike the offsets above, this one counts from the start of the file, so kNeHeaderOffset is
    // added.
    out.U32(static_cast<uint32_t>(kNeHeaderOffset + entryTable + kEntryTableSize));
    out.U16(0).U16(kAlignmentShift).U16(kResourceTypeCount).U8(kTargetWindows);
    out.Zeros(kThunkAndSwapBytes).Bytes(kWindowsVersion);
  }

  void WriteResourceTable(ByteWriter& out) const {
    const auto type = [&out](size_t id, size_t count) {
      out.U16(static_cast<uint16_t>(id)).U16(static_cast<uint16_t>(count)).U32(0);
    };
    // The divisions lose nothing, because the headers and the resources are all padded to whole
    // paragraphs.
    const auto entry = [&out](ResourcePlace place, uint16_t flags, size_t id) {
      out.U16(static_cast<uint16_t>(place.offset / kParagraph)).U16(static_cast<uint16_t>(place.size / kParagraph));
      out.U16(flags).U16(static_cast<uint16_t>(id)).U32(0);
    };
    // A name is identified by its offset in the table. The names follow the entries and an empty type.
    const size_t fontDirName =
        sizeof kAlignmentShift + (kResourceTypeCount + 1) * kTypeEntrySize + (fonts.size() + 2) * kResourceEntrySize;
    // Skips the length byte and the seven letters of the first name. With one row the names start
    // at 2 + 4 * 8 + 3 * 12 = 70, so this one is at 78. A change to the entries below must be
    // matched in this sum.
    const size_t snfName = fontDirName + 1 + kFontDirName.size();

    out.U16(kAlignmentShift);
    type(kFontDirType, 1);
    entry(fontDirectory, kFontDirFlags, fontDirName);
    type(kFontType, fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) entry(fonts[i], kFontFlags, kFirstResourceId + i);
    type(snfName, 1);
    entry(snf, kSnfFlags, kFirstResourceId);
    // Eight zero bytes end the list of types. They are the extra type counted in `fontDirName`.
    type(0, 0);
    for (const std::string_view name : {kFontDirName, kSnfName, std::string_view{}}) WriteCounted(out, name);
  }

  std::string moduleName_;
  std::string description_;
};

// Faces carry the real row number, not an index: rows 33 and 34 end in "_33" and "_34". `room`
// shrinks by the size of each finished row, so an oversized font stops early. Padding, headers and
// directory are not counted here, which leaves the exact check to ConvertFontToFon.
FontStatus WriteRows(const FontRec& font, const std::string& baseName, std::vector<ByteVector>& rows) {
  const FntWriter writer(font);
  size_t room = kLargestOffset;
  for (unsigned row = font.info.firstRow; row <= font.info.lastRow; ++row) {
    const FontStatus status = writer.WriteRow(row, baseName + '_' + std::to_string(row), room, rows.emplace_back());
    if (status != FontStatus::Successful) return status;
    room -= rows.back().size();
  }
  return FontStatus::Successful;
}

}  // namespace

// `file` is assigned only at the very end, so a failure leaves it as it was.
FontStatus ConvertFontToFon(const FontRec& font, std::string_view fileName, ByteVector& file) {
  const std::string baseName = base::ToLower(base::StemOf(fileName));
  if (baseName.size() > kLongestBaseName) return FontStatus::BadFontName;
  std::vector<ByteVector> rows;
  if (const FontStatus status = WriteRows(font, baseName, rows); status != FontStatus::Successful) return status;
  const auto snf = WriteSnfResource(font);
  if (!snf) return FontStatus::FileTooLarge;

  // The size of the headers does not depend on the places that they describe.
  LibraryHeaders headers(baseName, rows.size());
  const size_t start = headers.Write().size();
  ByteWriter resources;
  const auto append = [&](base::ByteSpan resource) {
    const size_t offset = resources.Size();
    resources.Bytes(resource).Align(kParagraph);
    // The size is taken after the padding: a resource of 100 bytes gets 112, or 7 paragraphs.
    return ResourcePlace{start + offset, resources.Size() - offset};
  };
  headers.fontDirectory = append(FontDirectoryResource(rows));
  for (size_t i = 0; i < rows.size(); ++i) headers.fonts[i] = append(rows[i]);
  headers.snf = append(*snf);
  // The private resource comes last, so when its offset fits, the offsets and sizes of those
  // before it fit too.
  if (headers.snf.offset > kLargestOffset || headers.snf.size > kLargestOffset) return FontStatus::FileTooLarge;

  file = ByteWriter().Bytes(headers.Write()).Bytes(resources.View()).Take();
  return FontStatus::Successful;
}

}  // namespace xserver
