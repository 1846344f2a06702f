// Which parts of the session's settings document have changed since it was loaded or saved, and which parts are kept
// in documents of their own, with the extension of each kind of document.
#pragma once

#include <cstdint>
#include <string_view>

#include "terminal/common/settings/setting_id.h"

namespace terminal {

enum class SettingsPart {
  All = 0,
  Terminal = 1,
  Connection = 2,
  KeyMap = 3,
  MouseMap = 4,
  Toolbars = 5,
  Hotspots = 6,
  DisabledKeys = 7,
  Colors = 8,
  Tabs = 9,
  OtherTabs = 10,
  WindowPlacement = 11,
  UserKeys = 12,
  Menus = 13,
  // Another document was linked for the part.
  KeyMapLink = 14,
  ToolbarsLink = 15,
  MenusLink = 16,
  ColorsLink = 17,
  HotspotsLink = 18,
  ConnectionLink = 19,
  Other = 20,
};

// A part document's kind is also the kind of the section that it carries.
enum class DocumentKind : std::uint16_t {
  Session = 1,
  Toolbars = 102,
  KeyMap = 103,
  MouseMap = 106,  // the same document as KeyMap
  Hotspots = 107,
  Connection = 108,
  Colors = 110,
  TabStops = 112,  // read from a session document; never written alone
  Menus = 119,
};

// Such as ".ksw"; empty for a kind that is not written.
std::string_view DocumentExtension(DocumentKind kind);

std::uint32_t& SettingsModifiedMask();
void SetSettingsModified(SettingsPart part);
void ClearSettingsModified(SettingsPart part);
bool IsSettingsPartModified(SettingsPart part);
// Terminal settings that were changed and changed back do not count.
bool AnySettingsModified();
inline bool SettingsUnmodified() { return !AnySettingsModified(); }

// The part of a document list's entry (1 the session, then key map, toolbars, colours, hotspots, menus, connection);
// SettingsPart::Other for any other index.
SettingsPart SettingsPartByIndex(int index);
// SettingsPart::All for a session document.
SettingsPart DocumentKindToSettingsPart(DocumentKind kind);
// The setting that names a part's linked document; SettingId::None for a part that cannot have one.
SettingId SettingsPartFileSetting(SettingsPart part);
bool IsSettingsPartLinked(SettingsPart part);
SettingsPart LinkOfSettingsPart(SettingsPart part);
void ClearSettingsPartFiles(SettingsPart part);

}  // namespace terminal
