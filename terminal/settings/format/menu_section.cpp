/*
 * Reads and writes the main and context menus of a document. A menu is stored flat: a count, then
 * a record and an action for each item, with popups marked by an opening and a closing item.
 * ReadModel takes the items in that order and checks the count and the nesting once all are read.
 */
#include "terminal/settings/format/section_contents.h"

namespace terminal {
namespace {

constexpr int kDeepestPopup = 32;
// What stands for "no action" where an item must have data.
constexpr std::uint8_t kEmptyAction[] = {4, 0, 6, 0};

std::optional<MenuItem> ReadRecord(base::ByteSpan data) {
  base::ByteReader in(data);
  const MenuItem item{MenuItemKind{in.U32()},   in.U32(), in.U32(), in.I32(), std::string(in.CString()),
                      std::string(in.CString())};
  const bool known = item.kind >= MenuItemKind::Popup && item.kind <= MenuItemKind::Separator;
  // Both ends of the command range are allowed, 0 and the limit itself.
  if (!in || !known || item.command < 0 || item.command > kStoredCommandLimit) return std::nullopt;
  return item;
}

// Popup, Popup, EndOfPopup, EndOfPopup runs through depths 1, 2, 1 and 0. An end without an open
// popup fails at once, even if a later popup would even out the sum.
bool PopupsAreBalanced(const MenuModel& model) {
  int depth = 0;
  for (const MenuItem& item : model) {
    if (item.kind == MenuItemKind::Popup && ++depth > kDeepestPopup) return false;
    if (item.kind == MenuItemKind::EndOfPopup && --depth < 0) return false;
  }
  return depth == 0;
}

DocumentError ReadModel(const Section& section, MenuModel& model) {
  ItemReader items(section, true);
  size_t count = 0;
  std::optional<MenuItem> pending;
  while (const auto item = items.ReadSectionItem()) {
    if (item->id == ItemId::MenuCount) {
      count = base::ByteReader(item->data).U32();
    } else if (item->id == ItemId::MenuRecord) {
      pending = ReadRecord(item->data);
      // The count starts at 0, so a record that comes before the count item fails, as does one
      // more record than announced.
      if (!pending || model.size() >= count) items.Fail();
    } else if (item->id == ItemId::MenuAction && (!pending || item->data.empty())) {
      items.Fail();
    } else if (item->id == ItemId::MenuAction) {
      // Data of four bytes or fewer leaves the action empty, which matches what WriteModel stores
      // for an item without one.
      if (item->data.size() > std::size(kEmptyAction)) pending->action.assign(item->data.begin(), item->data.end());
      model.push_back(*std::exchange(pending, std::nullopt));
    }
  }
  // An item joins the model only with its action, so a record left without one shows up here as a
  // short count.
  if (model.size() != count || !PopupsAreBalanced(model)) items.Fail();
  return items.Error();
}

void WriteModel(DocumentWriter& out, SectionKind kind, const MenuModel& model) {
  out.WriteSectionHeader(kind);
  out.WriteSectionItem(ItemId::MenuCount, base::ByteWriter().U32(static_cast<std::uint32_t>(model.size())).View());
  for (const MenuItem& item : model) {
    base::ByteWriter record;
    record.U32(static_cast<std::uint32_t>(item.kind)).U32(item.captionId).U32(item.statusId).I32(item.command);
    out.WriteSectionItem(ItemId::MenuRecord, record.CString(item.caption).CString(item.status).View());
    // ReadModel refuses an action item without data, so an empty action needs its placeholder.
    out.WriteSectionItem(ItemId::MenuAction, item.action.empty() ? base::ByteSpan(kEmptyAction) : item.action);
  }
  out.WriteEndItem();
  out.WriteSectionEnd();
}

}  // namespace

DocumentError ReadContents(const Section& section, MenuContents& contents) {
  ItemReader items(section);
  while (const auto item = items.ReadSectionItem()) {
    if (!item->nested) continue;
    // `emplace` starts from an empty model, so a repeated section replaces the earlier menu.
    if (item->nested->kind == SectionKind::MainMenu) items.Fail(ReadModel(*item->nested, contents.main.emplace()));
    if (item->nested->kind == SectionKind::ContextMenu)
      items.Fail(ReadModel(*item->nested, contents.context.emplace()));
  }
  return items.Error();
}

void WriteContents(DocumentWriter& out, const MenuContents& contents) {
  out.WriteSectionHeader(SectionKind::Menus);
  if (contents.main) WriteModel(out, SectionKind::MainMenu, *contents.main);
  if (contents.context) WriteModel(out, SectionKind::ContextMenu, *contents.context);
  out.WriteEndItem();
  out.WriteSectionEnd();
}

}  // namespace terminal
