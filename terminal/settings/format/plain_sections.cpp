// The sections that hold a few plain items each.
#include "terminal/settings/format/section_contents.h"

namespace terminal {
namespace {

constexpr int kAttributeColorsVersion = 1;
// A stored index runs from 0 to 31 and a stored direction from 0 to 2; the reader rejects the
// section for anything beyond.
constexpr int kFunctionKeyCount = 32;
constexpr int kFunctionKeyDirections = 3;

base::ByteVector Word(int value) { return base::ByteWriter().U16(static_cast<std::uint16_t>(value)).Take(); }

// Hands `take` each item that has data, until it answers that one is not valid.
template <class Take>
DocumentError ReadItems(const Section& section, Take take) {
  // Items without data are skipped before `take` sees them, so a reader that gives meaning to an
  // empty item cannot use this helper. When `take` answers false, Fail records Damaged; the next
  // ReadSectionItem then returns nothing, which ends the loop.
  ItemReader items(section);
  while (const auto item = items.ReadSectionItem()) {
    if (!item->data.empty() && !take(*item)) items.Fail();
  }
  return items.Error();
}

}  // namespace

// The first link item with text wins, and later ones are ignored. The caller must pass an empty
// string, because a name already there keeps the section's own from being taken.
DocumentError ReadLink(const Section& section, std::string& fileName) {
  return ReadItems(section, [&](const Item& item) {
    if (item.id == ItemId::Link && fileName.empty()) fileName = item.Text();
    return true;
  });
}

// When an item is repeated, the last one that has data counts. Items with other ids are passed
// over without an error.
DocumentError ReadContents(const Section& section, ConnectionContents& contents) {
  return ReadItems(section, [&](const Item& item) {
    if (item.id == ItemId::ConnectionType) contents.type = item.Text();
    if (item.id == ItemId::ConnectionSettings) contents.settings = item.Text();
    return true;
  });
}

void WriteContents(DocumentWriter& out, const ConnectionContents& contents) {
  // With both texts empty no section is written at all, not even a header. One text alone is
  // enough for a section, and the other then reads back as an empty string.
  if (contents.type.empty() && contents.settings.empty()) return;
  out.WriteSectionHeader(SectionKind::Connection);
  if (!contents.type.empty()) out.WriteText(ItemId::ConnectionType, contents.type);
  if (!contents.settings.empty()) out.WriteText(ItemId::ConnectionSettings, contents.settings);
  out.WriteEndItem();
  out.WriteSectionEnd();
}

// A palette or attribute colours that cannot be parsed leave their member without a value and make
// the section Damaged. Attribute options have no such check, so they cannot fail the section.
DocumentError ReadContents(const Section& section, ColorContents& contents) {
  return ReadItems(section, [&](const Item& item) {
    if (item.id == ItemId::Palette) return (contents.palette = ParsePalette(item.Text())).has_value();
    if (item.id == ItemId::AttributeColors)
      return (contents.attributes = ParseAttributeColors(item.Text())).has_value();
    if (item.id == ItemId::AttributeOptions) contents.options = ParseAttributeOptions(item.Text());
    if (item.id == ItemId::Name) contents.schemeName = item.Text();
    return true;
  });
}

void WriteContents(DocumentWriter& out, const ColorContents& contents) {
  out.WriteSectionHeader(SectionKind::Colors);
  // WriteNameItem writes nothing for an empty name, so an empty scheme name reads back as no name.
  if (contents.schemeName) out.WriteNameItem(*contents.schemeName);
  if (contents.palette) out.WriteText(ItemId::Palette, PaletteText(*contents.palette));
  if (contents.attributes) {
    out.WriteText(ItemId::AttributeColors, AttributeColorsText(*contents.attributes, kAttributeColorsVersion));
  }
  if (contents.options) out.WriteText(ItemId::AttributeOptions, AttributeOptionsText(*contents.options));
  out.WriteEndItem();
  out.WriteSectionEnd();
}

DocumentError ReadContents(const Section& section, PlacementContents& contents) {
  return ReadItems(section, [&](const Item& item) {
    return item.id != ItemId::Placement || (contents.placement = UnpackCompactRecord(item.data)).has_value();
  });
}

void WriteContents(DocumentWriter& out, const PlacementContents& contents) {
  // Unlike connection contents, a missing placement still gives a section, holding nothing but its
  // end item.
  out.WriteSectionHeader(SectionKind::WindowPlacement);
  if (contents.placement) out.WriteSectionItem(ItemId::Placement, PackCompactRecord(*contents.placement));
  out.WriteEndItem();
  out.WriteSectionEnd();
}

DocumentError ReadContents(const Section& section, HotspotContents& contents) {
  return ReadItems(section, [&](const Item& item) {
    // The bytes are copied out of the section, so the contents do not depend on the document's
    // buffer staying alive.
    if (item.id == ItemId::Hotspot) contents.items.emplace_back(item.data.begin(), item.data.end());
    return true;
  });
}

void WriteContents(DocumentWriter& out, const HotspotContents& contents) {
  out.WriteSectionHeader(SectionKind::Hotspots);
  for (const base::ByteVector& item : contents.items) {
    // ReadItems would skip an empty item, and those after it would move up one place. Failing the
    // section prevents that loss; the items still written are dropped by WriteSectionEnd.
    if (item.empty()) out.Fail();
    out.WriteSectionItem(ItemId::Hotspot, item);
  }
  out.WriteEndItem();
  out.WriteSectionEnd();
}

DocumentError ReadContents(const Section& section, RestrictionContents& contents) {
  return ReadItems(section, [&](const Item& item) {
    base::ByteReader in(item.data);
    // The number is read before the id is looked at, but a short read matters only for the two ids
    // below. An item of another kind may hold a single byte and still pass.
    const int number = in.U16();
    if (item.id == ItemId::DisabledCommand) {
      // The number goes into the list before it is checked, so after an error the list may end
      // with a bad one. Command 712 is accepted and 713 is refused.
      contents.disabledCommands.push_back(number);
      return in && number < kStoredCommandLimit;
    }
    if (item.id != ItemId::LockedSetting) return true;
    contents.lockedSettings.push_back(SettingId(number));
    return in && IsSettingNumber(number);
  });
}

void WriteContents(DocumentWriter& out, const RestrictionContents& contents) {
  out.WriteSectionHeader(SectionKind::Restrictions);
  for (const int command : contents.disabledCommands) out.WriteSectionItem(ItemId::DisabledCommand, Word(command));
  for (const SettingId id : contents.lockedSettings)
    out.WriteSectionItem(ItemId::LockedSetting, Word(static_cast<int>(id)));
  out.WriteEndItem();
  out.WriteSectionEnd();
}

DocumentError ReadContents(const Section& section, FunctionKeyContents& contents) {
  return ReadItems(section, [&](const Item& item) {
    if (item.id != ItemId::FunctionKey) return true;
    base::ByteReader in(item.data);
    // Braces evaluate from left to right, which the byte order depends on: index, direction, text
    // length, text. The bytes 5, 1, 2, 'h', 'i' give key 5, direction 1 and the text "hi". A
    // length that runs past the data fails the reader, and so the section.
    const StoredFunctionKey key{in.U8(), in.U8(), std::string(in.Text(in.U8()))};
    contents.keys.push_back(key);
    return in && key.index < kFunctionKeyCount && key.direction < kFunctionKeyDirections;
  });
}

void WriteContents(DocumentWriter& out, const FunctionKeyContents& contents) {
  out.WriteSectionHeader(SectionKind::FunctionKeys);
  for (const StoredFunctionKey& key : contents.keys) {
    base::ByteWriter item;
    item.U8(static_cast<std::uint8_t>(key.index)).U8(static_cast<std::uint8_t>(key.direction));
    // The length byte can hold 255 at most, and the section's item limit of 259 guards it: 255
    // characters make 258 bytes and pass, while 256 make 259 and are refused.
    out.WriteSectionItem(ItemId::FunctionKey,
                         item.U8(static_cast<std::uint8_t>(key.text.size())).Text(key.text).View());
  }
  out.WriteEndItem();
  out.WriteSectionEnd();
}

DocumentError ReadContents(const Section& section, TabStopContents& contents) {
  // The version is checked before any item is read, so contents of an old section stay untouched.
  if (section.version <= 0) return DocumentError::OldTabStops;
  ItemReader items(section);
  while (const auto item = items.ReadSectionItem()) {
    if (item->id != ItemId::TabStops) continue;
    // ReadItems is not used here because an item without data counts: it gives an empty list,
    // which differs from no list. A repeated item replaces the list of the one before.
    contents.columns.emplace();
    // Columns of 999 and above are dropped without an error, and an odd byte at the end is
    // ignored. Columns 0 to 998 take 1998 bytes, just under the section's limit of 1999.
    for (base::ByteReader in(item->data); in.Remaining() >= 2;) {
      if (const int column = in.U16(); column < TabStopContents::kColumns) contents.columns->push_back(column);
    }
  }
  return items.Error();
}

void WriteContents(DocumentWriter& out, const TabStopContents& contents) {
  base::ByteWriter list;
  // Missing columns are written like an empty list, so they read back as a list with nothing in
  // it.
  for (const int column : contents.columns.value_or(std::vector<int>())) list.U16(static_cast<std::uint16_t>(column));
  out.WriteSectionHeader(SectionKind::TabStops);
  out.WriteSectionItem(ItemId::TabStops, list.View());
  out.WriteEndItem();
  out.WriteSectionEnd();
}

}  // namespace terminal
