#include "xserver/desktop/keymap/key_map_file.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "xserver/core/input/key_syms.h"

namespace xserver {
namespace {

using base::ByteReader;
using Bytes = std::span<const uint8_t>;

constexpr std::string_view kName = "23456keymap";
constexpr size_t kNameOffset = 2;
constexpr std::string_view kOldName = "12345keymap";
constexpr size_t kOldNameOffset = 1;
constexpr size_t kTableAlignment = 4;
constexpr size_t kKeyTableHeaderSize = 8;
constexpr size_t kModifierTableHeaderSize = 4;
constexpr size_t kOldBlockTerminatorSize = 2;

constexpr KeyMapTag kOldOptionalBlocks[] = {
    KeyMapTag::DeadKeys,       KeyMapTag::Layer1,      KeyMapTag::Layer2,
    KeyMapTag::ScanCodesKind0, KeyMapTag::MacroIndex,  KeyMapTag::MacroSequences,
    KeyMapTag::AutoRepeats,    KeyMapTag::LockingKeys, KeyMapTag::ModifierCombinations,
};

bool HasName(Bytes bytes, size_t offset, std::string_view name) {
  return bytes.size() >= offset + name.size() && std::ranges::equal(bytes.subspan(offset, name.size()), name);
}

// Appends `padding` zero bytes and then one more if the length is odd.
void AddRecord(KeyMapFile& file, KeyMapTag tag, Bytes data, size_t padding = 0) {
  KeyMapRecord& record = file.records.emplace_back(tag, std::vector<uint8_t>{data.begin(), data.end()});
  record.data.resize((data.size() + padding + 1) / 2 * 2);
}

std::optional<KeyMapFile> ReadCurrentFormat(Bytes bytes) {
  ByteReader in{bytes};
  in.Skip(in.U16() & 0xFE);
  KeyMapFile file;
  while (true) {
    const KeyMapTag tag{in.U16()};
    if (tag == KeyMapTag::End) return file;
    const Bytes data = in.Bytes(in.U16() / 2u * 2);
    if (!in) return std::nullopt;
    if (tag != KeyMapTag::Pad) AddRecord(file, tag, data);
  }
}

size_t OldKeyTableSize(ByteReader table) {
  table.Skip(1);
  const size_t keys = table.U8();
  table.Skip(3);
  return kKeyTableHeaderSize + keys * table.U8() * sizeof(KeySym);
}

size_t OldModifierTableSize(ByteReader table) {
  table.Skip(1);
  return kModifierTableHeaderSize + size_t{table.U8()} * kModifierCount;
}

std::optional<KeyMapFile> ConvertOldKeyMap(Bytes bytes) {
  ByteReader in{bytes};
  in.Skip(kOldNameOffset + kOldName.size() + 1);
  KeyMapFile file{.records = {}, .oldFormat = true};
  for (const KeyMapTag tag : {KeyMapTag::Title, KeyMapTag::FileName, KeyMapTag::Model}) {
    const Bytes text = in.Bytes(in.U8());
    if (!text.empty() || tag != KeyMapTag::FileName) AddRecord(file, tag, text);
  }
  in.Align(kTableAlignment);
  AddRecord(file, KeyMapTag::Keys, in.Bytes(OldKeyTableSize(in)));
  AddRecord(file, KeyMapTag::Modifiers, in.Bytes(OldModifierTableSize(in)));

  for (const KeyMapTag tag : kOldOptionalBlocks) {
    if (in.Remaining() < sizeof(int16_t)) break;
    if (tag == KeyMapTag::MacroSequences && file.records.back().tag != KeyMapTag::MacroIndex) continue;
    const auto size = in.I16();
    if (size < 0) return std::nullopt;
    if (size > 0) AddRecord(file, tag, in.Bytes(static_cast<size_t>(size)), kOldBlockTerminatorSize);
  }
  if (!in) return std::nullopt;
  return file;
}

}  // namespace

std::optional<KeyMapFile> ReadKeyMapFile(Bytes bytes) {
  if (HasName(bytes, kOldNameOffset, kOldName)) return ConvertOldKeyMap(bytes);
  if (HasName(bytes, kNameOffset, kName)) return ReadCurrentFormat(bytes);
  return std::nullopt;
}

bool IsOldKeyMap(Bytes bytes) { return HasName(bytes, kOldNameOffset, kOldName); }

bool FitsCurrentFormat(const KeyMapFile& file) {
  return std::ranges::all_of(file.records, [](const KeyMapRecord& record) {
    return record.data.size() <= std::numeric_limits<uint16_t>::max();
  });
}

std::vector<uint8_t> WriteKeyMapFile(const KeyMapFile& file) {
  base::ByteWriter out;
  out.U16(static_cast<uint16_t>(kName.size() + 1));
  out.CString(kName);
  for (const KeyMapRecord& record : file.records) {
    if (record.tag == KeyMapTag::Keys && out.Size() % kTableAlignment != 0) {
      out.U16(static_cast<uint16_t>(KeyMapTag::Pad));
      out.U16(sizeof(uint16_t));
      out.U16(0);
    }
    out.U16(static_cast<uint16_t>(record.tag));
    out.U16(static_cast<uint16_t>(record.data.size()));
    out.Bytes(record.data);
  }
  out.U16(static_cast<uint16_t>(KeyMapTag::End));
  return out.Take();
}

Bytes FindKeyMapRecord(const KeyMapFile& file, KeyMapTag tag) {
  const auto found = std::ranges::find(file.records, tag, &KeyMapRecord::tag);
  return found == file.records.end() ? Bytes{} : Bytes{found->data};
}

}  // namespace xserver
