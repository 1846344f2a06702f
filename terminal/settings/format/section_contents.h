// What each kind of section holds, as plain values, with its reader and its writer. A reader checks all that it reads
// and changes nothing but its result, which counts only when there was no error.
#pragma once

#include "terminal/common/settings/settings_record.h"
#include "terminal/companions/tbrk6x/toolbar_data.h"
#include "terminal/settings/format/color_texts.h"
#include "terminal/settings/format/sections.h"
#include "terminal/shell/model/menu_model.h"
#include "terminal/shell/model/window_placement.h"

namespace terminal {

// The name of the document that stands in for the section; empty when it names none.
DocumentError ReadLink(const Section& section, std::string& fileName);

// The record gets the built-in defaults and, over them, the section's values.
DocumentError ReadContents(const Section& section, SettingsRecord& record);
void WriteContents(DocumentWriter& out, const SettingsRecord& record);

struct ConnectionContents {
  std::string type;
  std::string settings;
};
DocumentError ReadContents(const Section& section, ConnectionContents& contents);
void WriteContents(DocumentWriter& out, const ConnectionContents& contents);

struct ColorContents {
  std::optional<std::string> schemeName;
  std::optional<StoredPalette> palette;
  std::optional<StoredAttributeColors> attributes;
  std::optional<StoredAttributeOptions> options;
};
DocumentError ReadContents(const Section& section, ColorContents& contents);
void WriteContents(DocumentWriter& out, const ColorContents& contents);

struct PlacementContents {
  std::optional<WindowPlacement> placement;
};
DocumentError ReadContents(const Section& section, PlacementContents& contents);
void WriteContents(DocumentWriter& out, const PlacementContents& contents);

struct ToolbarContents {
  std::vector<ToolbarData> toolbars;
  // What the button records carry as the colours of a button's face and text (0x00BBGGRR); readers pass over them.
  std::uint32_t buttonFace = 0xC0C0C0;
  std::uint32_t buttonText = 0;
};
DocumentError ReadContents(const Section& section, ToolbarContents& contents);
void WriteContents(DocumentWriter& out, const ToolbarContents& contents);

struct StoredKey {
  bool byScanCode = false;
  std::uint8_t modifiers = 0;
  std::uint16_t code = 0;
  bool extended = false;
  base::ByteVector action = {};
};
struct StoredKeyTable {
  std::uint16_t baseTable = 0;  // the built-in table that the keys change; 0 for an empty one
  std::uint16_t size = 0;
  std::vector<StoredKey> keys = {};
};
struct StoredMouseBinding {
  int modifiers = 0;
  int button = 0;
  bool doubleClick = false;
  base::ByteVector action = {};
};
struct KeyMapContents {
  std::optional<StoredKeyTable> keys;
  std::vector<StoredMouseBinding> mouse;
  bool mouseMapRead = false;  // the section held a mouse map, even an empty one
};
DocumentError ReadContents(const Section& section, KeyMapContents& contents);
void WriteContents(DocumentWriter& out, const KeyMapContents& contents);

struct HotspotContents {
  std::vector<base::ByteVector> items;  // the header, then one for each hotspot
};
DocumentError ReadContents(const Section& section, HotspotContents& contents);
void WriteContents(DocumentWriter& out, const HotspotContents& contents);

struct RestrictionContents {
  std::vector<int> disabledCommands;
  std::vector<SettingId> lockedSettings;
};
DocumentError ReadContents(const Section& section, RestrictionContents& contents);
void WriteContents(DocumentWriter& out, const RestrictionContents& contents);

struct StoredFunctionKey {
  int index;
  int direction;
  std::string text;
};
struct FunctionKeyContents {
  std::vector<StoredFunctionKey> keys;
};
DocumentError ReadContents(const Section& section, FunctionKeyContents& contents);
void WriteContents(DocumentWriter& out, const FunctionKeyContents& contents);

struct MenuContents {
  // Nothing stands for the built-in menu.
  std::optional<MenuModel> main;
  std::optional<MenuModel> context;
};
DocumentError ReadContents(const Section& section, MenuContents& contents);
void WriteContents(DocumentWriter& out, const MenuContents& contents);

struct TabStopContents {
  static constexpr int kColumns = 999;
  std::optional<std::vector<int>> columns;
};
DocumentError ReadContents(const Section& section, TabStopContents& contents);
void WriteContents(DocumentWriter& out, const TabStopContents& contents);

// Commands are numbered in ten bits, and this one means "no command".
inline constexpr int kStoredCommandLimit = 713;

}  // namespace terminal
