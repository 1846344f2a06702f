// The framing of settings documents and the reader of every kind of section. What is read and can be written again must
// also read again.
#include <cstdlib>
#include <memory>

#include "terminal/common/settings/settings.h"
#include "terminal/companions/tbrk6x/packed_bitmap.h"
#include "terminal/settings/format/section_contents.h"

namespace terminal {
namespace {

std::vector<Section> SectionsOf(base::ByteSpan bytes) {
  base::ByteReader in(bytes);
  FileHeader header;
  if (ReadFileHeader(in, header) != DocumentError::None) return {};
  return ReadSections(in).value_or(std::vector<Section>{});
}

template <class Contents>
void ReadAndWrite(const Section& section) {
  const auto contents = std::make_unique<Contents>();
  if (ReadContents(section, *contents) != DocumentError::None) return;
  DocumentWriter out(DocumentType::Session);
  WriteContents(out, *contents);
  const auto bytes = out.Finish();
  if (!bytes) return;
  for (const Section& written : SectionsOf(*bytes)) {
    if (ReadContents(written, *std::make_unique<Contents>()) != DocumentError::None) std::abort();
  }
}

constexpr void (*kReaders[])(const Section&) = {
    ReadAndWrite<SettingsRecord>,    ReadAndWrite<ConnectionContents>,  ReadAndWrite<ColorContents>,
    ReadAndWrite<PlacementContents>, ReadAndWrite<ToolbarContents>,     ReadAndWrite<KeyMapContents>,
    ReadAndWrite<HotspotContents>,   ReadAndWrite<RestrictionContents>, ReadAndWrite<FunctionKeyContents>,
    ReadAndWrite<MenuContents>,      ReadAndWrite<TabStopContents>,
};

}  // namespace
}  // namespace terminal

// The first byte chooses a reader, which gets the rest as the items of its section.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace terminal;
  if (size == 0) return 0;
  LoadSettingTable();
  const base::ByteSpan rest{data + 1, size - 1};
  SectionsOf(rest);
  tbrk::DecodePackedBitmap(rest);
  const Section section{SectionKind::Terminal, false, 1, rest};
  std::string link;
  ReadLink(section, link);
  kReaders[data[0] % std::size(kReaders)](section);
  return 0;
}
