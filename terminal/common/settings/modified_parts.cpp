#include "terminal/common/settings/modified_parts.h"

#include <algorithm>

#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"

namespace terminal {
namespace {

struct LinkablePart {
  SettingsPart part;
  DocumentKind kind;
  SettingId file;
  SettingsPart link;
};

constexpr LinkablePart kLinkableParts[] = {
    {SettingsPart::Connection, DocumentKind::Connection, SettingId::LinkedConnection, SettingsPart::ConnectionLink},
    {SettingsPart::KeyMap, DocumentKind::KeyMap, SettingId::LinkedKeymap, SettingsPart::KeyMapLink},
    {SettingsPart::Toolbars, DocumentKind::Toolbars, SettingId::LinkedToolbar, SettingsPart::ToolbarsLink},
    {SettingsPart::Hotspots, DocumentKind::Hotspots, SettingId::LinkedHotspots, SettingsPart::HotspotsLink},
    {SettingsPart::Colors, DocumentKind::Colors, SettingId::LinkedColors, SettingsPart::ColorsLink},
    {SettingsPart::Menus, DocumentKind::Menus, SettingId::LinkedMenumap, SettingsPart::MenusLink},
};

struct KindExtension {
  DocumentKind kind;
  std::string_view extension;
};

constexpr KindExtension kExtensions[] = {
    {DocumentKind::Session, ".ksw"},  {DocumentKind::Toolbars, ".ktb"}, {DocumentKind::KeyMap, ".kkm"},
    {DocumentKind::MouseMap, ".kkm"}, {DocumentKind::Hotspots, ".khs"}, {DocumentKind::Connection, ".kco"},
    {DocumentKind::Colors, ".kcr"},   {DocumentKind::Menus, ".kmu"},
};

const LinkablePart* FindLinkable(SettingsPart part) {
  const auto* found = std::ranges::find(kLinkableParts, part, &LinkablePart::part);
  return found == std::end(kLinkableParts) ? nullptr : found;
}

std::uint32_t BitOf(SettingsPart part) {
  if (part == SettingsPart::Other) return 1u << 31;
  return part > SettingsPart::All && part < SettingsPart::Other ? 1u << (static_cast<int>(part) - 1) : 0;
}

bool TerminalSettingsDiffer() {
  const SettingsRecord& reference = SavedSettingsRecord() ? *SavedSettingsRecord() : GetDefaultRecord(DefaultSet::Site);
  return std::ranges::any_of(SettingOrder(), [&](SettingId id) {
    return GetSettingItem(id).flags.Has(SettingFlag::InDocument) && !SettingsEqual(id, CurrentSettings(), reference);
  });
}

}  // namespace

std::uint32_t& SettingsModifiedMask() {
  static std::uint32_t mask = 0;
  return mask;
}

void SetSettingsModified(SettingsPart part) {
  if (!App().mode.Has(AppMode::MarkingSuspended)) SettingsModifiedMask() |= BitOf(part);
}

void ClearSettingsModified(SettingsPart part) {
  SettingsModifiedMask() &= part == SettingsPart::All ? 0 : ~BitOf(part);
}

bool IsSettingsPartModified(SettingsPart part) { return (SettingsModifiedMask() & BitOf(part)) != 0; }

bool AnySettingsModified() {
  if (IsSettingsPartModified(SettingsPart::Terminal) && !TerminalSettingsDiffer()) {
    ClearSettingsModified(SettingsPart::Terminal);
  }
  return SettingsModifiedMask() != 0;
}

std::string_view DocumentExtension(DocumentKind kind) {
  const auto* found = std::ranges::find(kExtensions, kind, &KindExtension::kind);
  return found == std::end(kExtensions) ? std::string_view{} : found->extension;
}

SettingsPart DocumentKindToSettingsPart(DocumentKind kind) {
  if (kind == DocumentKind::MouseMap) return SettingsPart::KeyMap;
  if (kind == DocumentKind::TabStops) return SettingsPart::Tabs;
  const auto* found = std::ranges::find(kLinkableParts, kind, &LinkablePart::kind);
  return found == std::end(kLinkableParts) ? SettingsPart::All : found->part;
}

SettingsPart SettingsPartByIndex(int index) {
  constexpr SettingsPart kByIndex[] = {SettingsPart::All,       SettingsPart::KeyMap,   SettingsPart::Toolbars,
                                       SettingsPart::Colors,    SettingsPart::Hotspots, SettingsPart::Menus,
                                       SettingsPart::Connection};
  return index >= 1 && index <= static_cast<int>(std::size(kByIndex)) ? kByIndex[index - 1] : SettingsPart::Other;
}

SettingId SettingsPartFileSetting(SettingsPart part) {
  const LinkablePart* linkable = FindLinkable(part);
  return linkable ? linkable->file : SettingId::None;
}

bool IsSettingsPartLinked(SettingsPart part) { return !CurrentSettings().Text(SettingsPartFileSetting(part)).empty(); }

SettingsPart LinkOfSettingsPart(SettingsPart part) {
  const LinkablePart* linkable = FindLinkable(part);
  return linkable ? linkable->link : SettingsPart::Other;
}

void ClearSettingsPartFiles(SettingsPart part) {
  if (part == SettingsPart::MouseMap) part = SettingsPart::KeyMap;
  for (const LinkablePart& linkable : kLinkableParts) {
    if (part == SettingsPart::All || part == linkable.part) SetSettingText(linkable.file, {});
  }
}

}  // namespace terminal
