#include "ftp/common/menus.h"

#include <algorithm>

#include "base/enums.h"
#include "base/nlr/language.h"
#include "base/text.h"
#include "base/win/module.h"
#include "base/win/unicode.h"

namespace ftp {
namespace {

UINT CountOf(HMENU menu) { return std::max(GetMenuItemCount(menu), 0); }

MENUITEMINFOA ItemAt(HMENU menu, UINT position) {
  MENUITEMINFOA item{.cbSize = sizeof item, .fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU};
  GetMenuItemInfoA(menu, position, TRUE, &item);
  return item;
}

bool IsSeparator(HMENU menu, UINT position) { return ItemAt(menu, position).fType & MFT_SEPARATOR; }

std::optional<UINT> FindByText(HMENU menu, const std::string& text) {
  const std::string wanted = base::ReplaceAll(text, "&", "");
  for (UINT i = 0; !wanted.empty() && i < CountOf(menu); ++i) {
    if (lstrcmpiA(base::ReplaceAll(MenuItemText(menu, i, true), "&", "").c_str(), wanted.c_str()) == 0) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string MenuItemText(HMENU menu, UINT item, bool byPosition) {
  char text[MAX_PATH] = "";
  GetMenuStringA(menu, item, text, sizeof text, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  return text;
}

UINT MergeMenu(HMENU target, HMENU source, const MergeOptions& options) {
  UINT position = std::min(options.position, CountOf(target));
  UINT next = options.offset;
  const auto addSeparator = [&] { InsertMenuA(target, position++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr); };
  if (options.separate) addSeparator();
  for (UINT i = 0; i < CountOf(source); ++i) {
    MENUITEMINFOA item = ItemAt(source, i);
    if (item.fType & MFT_SEPARATOR) {
      addSeparator();
      continue;
    }
    item.wID = item.hSubMenu ? 0 : item.wID + options.offset;
    if (item.wID > options.highest) continue;
    if (!item.hSubMenu) next = std::max(next, item.wID + 1);

    std::string text = MenuItemText(source, i, true);
    if (const auto twin = FindByText(target, text)) {
      item.fMask = MIIM_ID;
      SetMenuItemInfoA(target, *twin, TRUE, &item);
      continue;
    }
    if (const HMENU popup = item.hSubMenu) {
      item.hSubMenu = CreatePopupMenu();
      next = std::max(next, MergeMenu(item.hSubMenu, popup, {.offset = options.offset, .highest = options.highest}));
    }
    item.fMask |= MIIM_STRING;
    item.dwTypeData = text.data();
    InsertMenuItemA(target, position++, TRUE, &item);
  }
  if (options.separate) addSeparator();
  TidySeparators(target);
  return next;
}

void TidySeparators(HMENU menu) {
  for (UINT i = CountOf(menu); i-- > 0;) {
    if (IsSeparator(menu, i) && (i == 0 || i + 1 == CountOf(menu) || IsSeparator(menu, i - 1)))
      DeleteMenu(menu, i, MF_BYPOSITION);
  }
}

void EmptyMenu(HMENU menu) {
  for (UINT i = CountOf(menu); i-- > 0;) DeleteMenu(menu, i, MF_BYPOSITION);
}

std::optional<ItemCommand> VerbTable::CommandOf(const CMINVOKECOMMANDINFO& info) const {
  if (IS_INTRESOURCE(info.lpVerb)) return ItemCommand{LOWORD(reinterpret_cast<UINT_PTR>(info.lpVerb))};
  for (const Verb& verb : verbs_) {
    if (base::EqualsIgnoringCase(verb.name, info.lpVerb)) return verb.command;
  }
  return std::nullopt;
}

HRESULT VerbTable::GetCommandString(UINT_PTR command, UINT type, char* text, UINT size) const {
  const auto verb =
      std::ranges::find_if(verbs_, [&](const Verb& row) { return base::ToNumber(row.command) == command; });
  if (verb == verbs_.end()) return S_FALSE;
  const UINT asked = type & ~GCS_UNICODE;
  if (asked == GCS_VALIDATEA) return S_OK;
  if ((asked != GCS_VERBA && asked != GCS_HELPTEXTA) || !text) return E_INVALIDARG;
  const std::string answer = asked == GCS_VERBA ? verb->name : win::LoadText(nlr::GetResourceInstance(), verb->helpId);
  if (type & GCS_UNICODE) {
    lstrcpynW(reinterpret_cast<wchar_t*>(text), win::ToWide(answer).c_str(), size);
  } else {
    lstrcpynA(text, answer.c_str(), size);
  }
  return S_OK;
}

HRESULT OfferMenu(HMENU target, HMENU popup, UINT position, UINT firstId, UINT lastId, UINT flags,
                  std::optional<ItemCommand> defaultCommand) {
  if (!popup) return E_OUTOFMEMORY;
  const bool defaultOnly = flags & CMF_DEFAULTONLY;
  const UINT next = MergeMenu(target, popup, {position, firstId, lastId, defaultOnly});
  const UINT defaultId = defaultCommand ? firstId + base::ToNumber(*defaultCommand) : 0;
  if (defaultCommand) SetMenuDefaultItem(target, defaultId, FALSE);
  for (UINT i = CountOf(target); defaultOnly && i-- > 0;) {
    if (!defaultCommand || GetMenuItemID(target, i) != defaultId) DeleteMenu(target, i, MF_BYPOSITION);
  }
  return MAKE_HRESULT(SEVERITY_SUCCESS, 0, LOWORD(next - firstId));
}

}  // namespace ftp
