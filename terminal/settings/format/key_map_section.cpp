/*
 * Reads and writes the key map section of a document, which nests a key table and a mouse map. A
 * key takes two items, the key itself and then its action, so ReadKeyTable holds a key back until
 * the action arrives. A mouse binding is one item, a code byte followed by the action. Errors of a
 * nested section are handed to the outer reader, whose error ReadContents returns.
 */
#include "terminal/settings/format/section_contents.h"

namespace terminal {
namespace {

// The size counts its own two bytes: 2 for the size, 1 form, 1 modifiers, 2 code and 1 extended
// make 7.
constexpr std::uint16_t kKeyItemSize = 7;
enum class KeyForm : std::uint8_t { KeyCode = 1, ScanCode = 2 };

// The code byte of a mouse binding.
constexpr int kModifierBits = 0x07;
constexpr int kButtonShift = 3;
constexpr int kButtonBits = 0x03;
constexpr int kButtonCount = 3;
constexpr int kDoubleClick = 0x40;

std::optional<StoredKey> ReadKey(base::ByteSpan data) {
  base::ByteReader in(data);
  const std::uint16_t size = in.U16();
  const KeyForm form{in.U8()};
  // Values in braces are evaluated from left to right, so the reads follow the order of the bytes.
  const StoredKey key{form == KeyForm::ScanCode, in.U8(), in.U16(), in.U8() != 0};
  // The reader is tested after all reads, which catches an item that ended early. A form other
  // than the two known ones is refused too.
  const bool valid = in && size == kKeyItemSize && (form == KeyForm::KeyCode || key.byScanCode);
  return valid ? std::optional(key) : std::nullopt;
}

base::ByteVector KeyBytes(const StoredKey& key) {
  const KeyForm form = key.byScanCode ? KeyForm::ScanCode : KeyForm::KeyCode;
  base::ByteWriter out;
  return out.U16(kKeyItemSize)
      .U8(static_cast<std::uint8_t>(form))
      .U8(key.modifiers)
      .U16(key.code)
      .U8(key.extended)
      .Take();
}

DocumentError ReadKeyTable(const Section& section, std::optional<StoredKeyTable>& table) {
  ItemReader items(section, true);
  std::optional<StoredKey> pending;
  // A second key table in the same map replaces the first one instead of adding to it.
  table.reset();
  while (const auto item = items.ReadSectionItem()) {
    base::ByteReader in(item->data);
    if (item->id == ItemId::KeyTableBase) {
      table = StoredKeyTable{in.U16(), in.U16()};
      if (!in) items.Fail();
    } else if (item->id == ItemId::Key) {
      pending = ReadKey(item->data);
      // The table's base item must come before its keys, as there is nowhere to put a key without
      // it.
      if (!pending || !table) items.Fail();
    } else if (item->id == ItemId::KeyAction && (!table || item->data.empty())) {
      items.Fail();
    } else if (item->id == ItemId::KeyAction && pending) {
      pending->action.assign(item->data.begin(), item->data.end());
      // Emptying `pending` ties one action to one key: a further action without a new key is
      // passed over.
      table->keys.push_back(*std::exchange(pending, std::nullopt));
    }
  }
  return items.Error();
}

DocumentError ReadMouseMap(const Section& section, std::vector<StoredMouseBinding>& bindings) {
  ItemReader items(section, true);
  while (const auto item = items.ReadSectionItem()) {
    if (item->id != ItemId::MouseBinding || item->data.empty()) continue;
    const int code = item->data.front();
    // The shift binds tighter than the mask. Code 0x4A is modifiers 2, button 1 and a double
    // click.
    const int button = code >> kButtonShift & kButtonBits;
    // Two bits can also hold 3, which is no button; such a binding is skipped without an error.
    if (button >= kButtonCount) continue;
    bindings.push_back(
        {code & kModifierBits, button, (code & kDoubleClick) != 0, {item->data.begin() + 1, item->data.end()}});
  }
  return items.Error();
}

void WriteKeyTable(DocumentWriter& out, const StoredKeyTable& table) {
  out.WriteSectionHeader(SectionKind::KeyTable);
  out.WriteSectionItem(ItemId::KeyTableBase, base::ByteWriter().U16(table.baseTable).U16(table.size).View());
  for (const StoredKey& key : table.keys) {
    // A key whose action has no stored form is left out.
    if (key.action.empty()) continue;
    out.WriteSectionItem(ItemId::Key, KeyBytes(key));
    out.WriteSectionItem(ItemId::KeyAction, key.action);
  }
  out.WriteEndItem();
  out.WriteSectionEnd();
}

void WriteMouseMap(DocumentWriter& out, const std::vector<StoredMouseBinding>& bindings) {
  out.WriteSectionHeader(SectionKind::MouseMap);
  for (const StoredMouseBinding& binding : bindings) {
    // The reverse of ReadMouseMap: modifiers 5, button 2 and a double click give 5 + 16 + 64 = 85.
    // Modifiers above 7 would spill into the button's bits.
    const int code = binding.modifiers | binding.button << kButtonShift | (binding.doubleClick ? kDoubleClick : 0);
    if (binding.action.empty()) continue;
    out.WriteSectionItem(ItemId::MouseBinding,
                         base::ByteWriter().U8(static_cast<std::uint8_t>(code)).Bytes(binding.action).View());
  }
  out.WriteEndItem();
  out.WriteSectionEnd();
}

}  // namespace

DocumentError ReadContents(const Section& section, KeyMapContents& contents) {
  ItemReader items(section);
  while (const auto item = items.ReadSectionItem()) {
    if (!item->nested) continue;
    if (item->nested->kind == SectionKind::KeyTable) items.Fail(ReadKeyTable(*item->nested, contents.keys));
    if (item->nested->kind == SectionKind::MouseMap) {
      const DocumentError error = ReadMouseMap(*item->nested, contents.mouse);
      // Bindings read before an error stay in the list, so this flag tells a whole map from a
      // partial one.
      contents.mouseMapRead = error == DocumentError::None;
      items.Fail(error);
    }
  }
  return items.Error();
}

void WriteContents(DocumentWriter& out, const KeyMapContents& contents) {
  out.WriteSectionHeader(SectionKind::KeyMap);
  if (contents.keys) WriteKeyTable(out, *contents.keys);
  // An empty list writes no section, so reading the document back does not set `mouseMapRead`.
  if (!contents.mouse.empty()) WriteMouseMap(out, contents.mouse);
  out.WriteEndItem();
  out.WriteSectionEnd();
}

}  // namespace terminal
