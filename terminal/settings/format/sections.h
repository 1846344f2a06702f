// The framing of a settings document's byte stream: a file header, sections of items, and an end section.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "terminal/common/settings/modified_parts.h"

namespace terminal {

enum class DocumentError {
  None = 0,
  CannotOpen = 1,
  CannotCreate = 2,
  Missing = 3,
  HeaderUnreadable = 4,
  NotADocument = 5,
  Damaged = 6,
  BadSectionHeader = 7,
  SectionNotFound = 8,
  OlderFormat = 9,
  WriteFailed = 10,
  KindNotWritable = 11,
  CannotCloseSection = 12,
  ItemTooLong = 13,
  LinkMissing = 14,
  FirstGeneration = 19,
  ReplaceRefused = 20,
  ReadOnly = 21,
  CircularLink = 23,
  OutOfMemory = 24,
  SectionFailed = 25,
  OldTabStops = 26,
  BadSignature = 27,
  NotSiteDefaults = 28,
  NoKeyTable = 96,
};

enum class SectionKind : std::uint16_t {
  FileHeader = 100,
  Terminal = 101,
  Toolbars = 102,
  KeyMap = 103,
  KeyTable = 104,
  HpKeyTable = 105,
  MouseMap = 106,
  Hotspots = 107,
  Connection = 108,
  WindowPlacement = 109,
  Colors = 110,
  Restrictions = 111,
  TabStops = 112,
  FunctionKeyLabels = 113,
  FileTransfer = 114,
  Prefix = 117,
  Debug = 118,
  Menus = 119,
  MainMenu = 120,
  ContextMenu = 121,
  FunctionKeys = 122,
  End = 199,
};

enum class ItemId : std::uint16_t {
  Palette = 201,
  AttributeColors = 202,
  AttributeOptions = 203,
  Placement = 204,
  Setting = 210,
  ConnectionType = 216,
  ConnectionSettings = 217,
  TabStops = 220,
  FunctionKey = 226,
  KeyTableBase = 230,
  Key = 231,
  KeyAction = 232,
  DisabledCommand = 233,
  MouseBinding = 234,
  Hotspot = 235,
  LockedSetting = 236,
  ToolbarDescription = 240,
  Button = 241,
  ButtonAction = 243,
  ButtonText = 244,
  ButtonTooltip = 245,
  ButtonDescription = 246,
  ButtonSmallPicture = 247,
  ButtonLargePicture = 248,
  ButtonEnd = 250,
  MenuCount = 260,
  MenuRecord = 261,
  MenuAction = 262,
  Name = 502,
  Link = 503,
  Nested = 504,
  End = 510,
};

// The type byte of the file header; scripts see these numbers.
enum class DocumentType : std::uint8_t {
  Unstated = 0,
  Session = 1,
  KeyMap = 2,
  Toolbars = 3,
  Colors = 4,
  Hotspots = 5,
  Connection = 7,
  Unknown = 14,
  Menus = 36,
};

DocumentType TypeOfKind(DocumentKind kind);
// A session document for every type that names no part.
DocumentKind KindOfType(DocumentType type);
struct SectionVersion {
  std::string_view name;  // what messages call the section
  int version;            // what the writer puts into its header
};
// Nothing for a kind that is no section of its own, such as the file header.
std::optional<SectionVersion> GetSectionVersion(SectionKind kind);
std::string_view SectionName(SectionKind kind);

struct FileHeader {
  static constexpr int kFirstGeneration = 1;
  static constexpr int kWithoutTerminalId = 4;  // the terminal identity of such a document is not taken over

  int generation = 0;
  int writerVersion = 0;
  int revision = 0;
  DocumentType type = DocumentType::Unknown;
};

struct Section {
  SectionKind kind;
  bool linked;
  int version;
  base::ByteSpan items;
};

DocumentError ReadFileHeader(base::ByteReader& in, FileHeader& header);
DocumentError CheckFileSignature(DocumentKind kind, const FileHeader& header);
// Reads a whole section, so that whatever is wrong inside it cannot spoil the next one.
std::optional<Section> ReadSection(base::ByteReader& in);
// The sections up to the end section; nothing when that is not reached.
std::optional<std::vector<Section>> ReadSections(base::ByteReader& in);

struct Item {
  ItemId id;
  base::ByteSpan data;
  std::optional<Section> nested = {};

  std::string_view Text() const;
};

class ItemReader {
 public:
  // `nested`: the section lies inside another.
  explicit ItemReader(const Section& section, bool nested = false);

  // Nothing at the section's end and after an error.
  std::optional<Item> ReadSectionItem();
  void Fail(DocumentError error = DocumentError::Damaged);
  DocumentError Error() const { return error_; }

 private:
  base::ByteReader in_;
  size_t limit_;
  DocumentError error_ = DocumentError::None;
};

// Builds a document in memory. An item that its reader would refuse fails the whole document.
class DocumentWriter {
 public:
  explicit DocumentWriter(DocumentType type);

  // A section opened inside another becomes a nested one. A kind without a version fails the document.
  void WriteSectionHeader(SectionKind kind, bool linked = false);
  void WriteSectionItem(ItemId id, base::ByteSpan data = {});
  void WriteText(ItemId id, std::string_view text) { WriteSectionItem(id, base::AsBytes(text)); }
  // The name of what the section holds; false, and nothing written, for an empty one.
  bool WriteNameItem(std::string_view text);
  // The last item of every section.
  void WriteEndItem() { WriteSectionItem(ItemId::End); }
  // Closes the section, whose items end with its end item. False when the section failed. Its header then stays, with
  // length 0 and without its complete bit, and what is written next follows it directly. A failed section fails the one
  // around it, unless `failureSpreads` is false; one outside every other fails the document.
  bool WriteSectionEnd(bool failureSpreads = true);
  void WriteLinkSection(SectionKind kind, std::string_view fileName);
  // Fails the section being written.
  void Fail();

  std::optional<base::ByteVector> Finish();

 private:
  struct OpenSection {
    size_t start;
    size_t limit;
    std::uint16_t flags;
    bool failed = false;
  };

  void WriteHeader(SectionKind kind, std::uint32_t length, std::uint16_t flags);

  base::ByteWriter out_;
  std::vector<OpenSection> open_;
  bool failed_ = false;
};

}  // namespace terminal
