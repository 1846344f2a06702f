/*
 * Turns the flat menu models into Windows menus and turns chosen ids back into model items.
 * MenuFiller walks a model and gives each command an id made from its index, which ItemOfId
 * reverses when a command arrives or a hint is wanted. The popups map remembers where in the model
 * each menu begins, so that HandleMenuMessage can refill a menu as it opens. Ids and map entries
 * hold for the current model alone, so a new main model has to go through RebuildMenus.
 */
#include "terminal/shell/frame/menus.h"

#include <algorithm>
#include <map>

#include "base/text.h"
#include "base/win/handles.h"
#include "base/win/window.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/input/executor.h"
#include "terminal/resources/menus_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/shell/frame/command_states.h"
#include "terminal/shell/frame/default_menus.h"
#include "terminal/shell/frame/session_table.h"
#include "terminal/shell/frame/status_line.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

// An item's id is its model's base plus its place in the model.
constexpr UINT kMainBase = 21;
// Ids from 21 up to 9999 belong to the main model, so it has room for 9979 items; the next one
// would be read as the first of the context menu.
constexpr UINT kContextBase = 10000;
constexpr size_t kLongestList = 16;

struct Place {
  MenuKind kind;
  size_t first;  // the index of the menu's first item
};

// The custom models are indexed by the number of the MenuKind. The map holds the bar and the
// context menu as well as their pop-ups, the first two with a first index of 0.
struct Menus {
  std::optional<MenuModel> custom[2];
  HMENU bar = nullptr;  // owned by the main window while that shows it
  std::map<HMENU, Place> popups;
} menus;

struct ListEntry {
  std::string text;
  CommandId command;
  bool checked;
};

// Nothing means that the command is no list at all, while an empty vector means a list without
// entries, which adds nothing to the menu.
std::optional<std::vector<ListEntry>> EntriesOfList(CommandId list) {
  std::vector<ListEntry> entries;
  const auto add = [&](CommandId first, const std::string& name, bool checked) {
    const int index = static_cast<int>(entries.size());
    // The first nine entries get their digit as access key: "&1 name", but "10 name" for the
    // tenth. Ampersands in names are doubled, because Windows would take a single one in "R&D" as
    // the mark of an access key.
    const std::string text = base::Format(index < 9 ? "&%d " : "%d ", index + 1) + base::ReplaceAll(name, "&", "&&");
    // Once the limit is reached, further names are dropped, so the command numbers stay within the
    // first 16 from the list's first command.
    if (entries.size() < kLongestList) entries.push_back({text, first + index, checked});
  };
  if (list == CommandId::WindowList) {
    for (const HWND window : SessionWindows()) add(CommandId::Window1, win::WindowText(window), window == MainWindow());
  } else if (list == CommandId::SuspendedConnectionList) {
    for (const vcom::PortHandle port : SuspendedPorts()) add(CommandId::Connection1, vcom::ConnectDetails(port), false);
  } else if (list == CommandId::ToolbarList) {
    for (const ToolbarDescription& toolbar : ListedToolbars()) add(CommandId::Toolbar1, toolbar.name, toolbar.visible);
  } else {
    return std::nullopt;
  }
  return entries;
}

CommandId CommandOf(const MenuItem& item) { return static_cast<CommandId>(item.command); }

// An item without a stored action runs its command. A stored action that cannot be read gives an
// empty KeyAction and does not fall back on the command.
KeyAction ActionOf(const MenuItem& item) {
  return item.action.empty() ? KeyAction(CommandOf(item)) : ActionFromBinary(item.action).value_or(KeyAction());
}

UINT StateOf(CommandId command) {
  return (IsCommandOffered(command) ? 0 : MF_GRAYED) | (IsCommandChecked(command) ? MF_CHECKED : 0);
}

bool IsLeftOut(const MenuItem& item) {
  if (CommandOf(item) == CommandId::HelpCustom) return GetSettingString(SettingId::CustomHelpFile).empty();
  return CommandOf(item) == CommandId::TroubleShootingToolbar && usek::IsDoubleByteSystem();
}

// Appends items, with a separator only where it has items on both sides.
class MenuFiller {
 public:
  MenuFiller(HMENU menu, MenuKind kind) : menu_(menu), kind_(kind), model_(CurrentMenuModel(kind)) {}

  // Gives the index after the menu's end.
  size_t Fill(size_t index) {
    // Noted before filling, so that Refill can start again from the same index. For a model of
    // pop-up, command, end, pop-up, the bar starts at 0 and the first pop-up at 1; that one stops
    // at the end mark at 2 and returns 3, where the bar goes on.
    menus.popups[menu_] = {kind_, index};
    while (index < model_.size() && model_[index].kind != MenuItemKind::EndOfPopup) index = AddItem(index);
    return index + 1;
  }

  void AddCommand(const MenuItem& item, UINT id) {
    if (const auto entries = EntriesOfList(CommandOf(item))) {
      for (const ListEntry& entry : *entries) {
        // One list item of the model becomes several entries here, so their ids come from the
        // commands and not from the model index.
        Append(StateOf(entry.command) | (entry.checked ? MF_CHECKED : 0),
               kCommandMenuIds + static_cast<UINT>(entry.command), entry.text);
      }
    } else if (!IsLeftOut(item)) {
      const KeyAction action = ActionOf(item);
      Append(action.IsSingleCommand() ? StateOf(action.Command()) : 0, id, MenuItemCaption(item));
    }
  }

  // The separator is only noted here and is written by the next Append. So none appears at the
  // top, at the bottom or twice in a row, even if the items between two separators are left out.
  void AddSeparator() { separatorDue_ = GetMenuItemCount(menu_) > 0; }

 private:
  size_t AddItem(size_t index) {
    const MenuItem& item = model_[index];
    if (item.kind == MenuItemKind::Popup) {
      const HMENU popup = CreatePopupMenu();
      // The pop-up is attached before it is filled; from then on it belongs to its parent menu and
      // is destroyed with it.
      Append(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), MenuItemCaption(item));
      // The result is the index after the pop-up's end mark, so the caller skips everything inside
      // it.
      return MenuFiller(popup, kind_).Fill(index + 1);
    }
    if (item.kind == MenuItemKind::Separator) AddSeparator();
    if (item.kind == MenuItemKind::Command)
      AddCommand(item, (kind_ == MenuKind::Main ? kMainBase : kContextBase) + static_cast<UINT>(index));
    return index + 1;
  }

  void Append(UINT flags, UINT_PTR id, const std::string& text) {
    if (std::exchange(separatorDue_, false)) AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu_, MF_STRING | flags, id, text.c_str());
  }

  HMENU menu_;
  MenuKind kind_;
  const MenuModel& model_;
  bool separatorDue_ = false;
};

void ForgetDestroyedPopups() {
  // Deleting an item destroys its submenu too, and Windows may give the same handle to a later
  // menu, which would then be filled from the wrong place.
  std::erase_if(menus.popups, [](const auto& popup) { return !IsMenu(popup.first); });
}

// A pop-up is filled anew as it opens, so that its lists and its greyed items are up to date.
bool Refill(HMENU popup) {
  const auto found = menus.popups.find(popup);
  if (found == menus.popups.end()) return false;
  // A copy, because the map is changed below while the place is still needed.
  const Place place = found->second;
  // Deletes the first item until the call fails, which is when the menu is empty.
  while (DeleteMenu(popup, 0, MF_BYPOSITION)) {
  }
  ForgetDestroyedPopups();
  MenuFiller(popup, place.kind).Fill(place.first);
  return true;
}

// The ranges are tested from the highest down. Id 24 gives item 3 of the main model and 10003 item
// 3 of the context menu. An id below 21 wraps round to a huge index, which the size test refuses.
// The result is a copy, so it survives an action that replaces the model.
std::optional<MenuItem> ItemOfId(UINT id) {
  if (id >= kCommandMenuIds) {
    const auto command = static_cast<CommandId>(id - kCommandMenuIds);
    return command < CommandId::None ? std::optional(MenuItem{MenuItemKind::Command, 0, 0, static_cast<int>(command)})
                                     : std::nullopt;
  }
  const MenuModel& model = CurrentMenuModel(id >= kContextBase ? MenuKind::Context : MenuKind::Main);
  const size_t index = id - (id >= kContextBase ? kContextBase : kMainBase);
  return index < model.size() && model[index].kind == MenuItemKind::Command ? std::optional(model[index])
                                                                            : std::nullopt;
}

// False tells HandleMenuMessage that the id is not one of these menus', so the message goes on to
// others.
bool RunItem(UINT id) {
  const auto item = ItemOfId(id);
  if (item) RunChosenAction(ActionOf(*item), MenuItemCaption(*item));
  return item.has_value();
}

std::optional<std::string> HintFor(HMENU menu, UINT item, UINT flags) {
  // Nothing and an empty text differ: nothing ends the hint when Windows reports a closed menu,
  // while an empty text stands for a selected item that has no hint.
  if (!menu) return std::nullopt;
  if (flags & MF_POPUP) {
    // For a pop-up, Windows sends its position instead of an id. The model item that describes it
    // lies just before its first item, hence the index minus one.
    const auto found = menus.popups.find(GetSubMenu(menu, static_cast<int>(item)));
    const bool ours = found != menus.popups.end() && found->second.first > 0;
    return ours ? MenuItemStatus(CurrentMenuModel(found->second.kind)[found->second.first - 1]) : "";
  }
  const auto command = (flags & (MF_SEPARATOR | MF_SYSMENU)) ? std::nullopt : ItemOfId(item);
  return command ? MenuItemStatus(*command) : "";
}

void Track(HMENU menu, POINT at) {
  // With TPM_RETURNCMD the choice comes back as the result and not as a WM_COMMAND, and 0 means
  // that nothing was chosen.
  const int id = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, MainWindow(), nullptr);
  // The caller destroys the menu soon after, so its entry goes before the chosen action can open
  // other menus.
  menus.popups.erase(menu);
  if (id != 0) RunItem(static_cast<UINT>(id));
}

std::vector<CommandId> MenuCommandIds() {
  std::vector<CommandId> commands;
  for (const MenuKind kind : {MenuKind::Main, MenuKind::Context}) {
    for (const MenuItem& item : CurrentMenuModel(kind)) {
      if (item.kind == MenuItemKind::Command && item.command != 0) commands.push_back(CommandOf(item));
    }
  }
  return commands;
}

}  // namespace

const std::optional<MenuModel>& CustomMenuModel(MenuKind kind) { return menus.custom[static_cast<int>(kind)]; }

const MenuModel& CurrentMenuModel(MenuKind kind) {
  return CustomMenuModel(kind) ? *CustomMenuModel(kind) : DefaultMenuModel(kind);
}

void SetMenuModel(MenuKind kind, std::optional<MenuModel> model) {
  // An equal model is ignored, which spares the bar a rebuild. A new context model needs none, as
  // that menu is made afresh each time it is shown.
  if (model == CustomMenuModel(kind)) return;
  menus.custom[static_cast<int>(kind)] = std::move(model);
  if (kind == MenuKind::Main) RebuildMenus();
}

std::string MenuItemCaption(const MenuItem& item) {
  if (CommandOf(item) == CommandId::HelpCustom) {
    // A name from the settings goes before the item's own caption, even one that the user gave it.
    if (std::string name = GetSettingString(SettingId::CustomHelpMenuName); !name.empty()) return name;
  }
  return item.caption.empty() ? LoadLangString(item.captionId) : item.caption;
}

std::string MenuItemStatus(const MenuItem& item) {
  return item.status.empty() ? LoadLangString(item.statusId) : item.status;
}

void RebuildMenus() {
  if (!MainWindow()) return;
  // The old bar is held until the function ends, so the window has its new menu before the old one
  // is destroyed.
  const win::Menu earlier{std::exchange(menus.bar, CreateMenu())};
  menus.popups.clear();
  MenuFiller(menus.bar, MenuKind::Main).Fill(0);
  if (!App().mode.Has(AppMode::Embedded))
    SetMenu(MainWindow(), IsSettingOn(SettingId::ShowMenuBar) ? menus.bar : nullptr);
}

HMENU MenuBar() { return menus.bar; }

void UpdateFrameMenus() {
  RefreshToolbarButtons();
  // The items of pop-ups are seen to as these open; only commands on the bar itself need it now.
  if (!CustomMenuModel(MenuKind::Main)) return;
  for (int position = 0; position < GetMenuItemCount(menus.bar); ++position) {
    const UINT id = GetMenuItemID(menus.bar, position);
    const auto item = ItemOfId(id);
    if (item && ActionOf(*item).IsSingleCommand())
      EnableMenuItem(menus.bar, id, StateOf(ActionOf(*item).Command()) & MF_GRAYED);
  }
  DrawMenuBar(MainWindow());
}

void ShowContextMenu() {
  const win::Menu menu{CreatePopupMenu()};
  MenuFiller(menu, MenuKind::Context).Fill(0);
  POINT at{};
  GetCursorPos(&at);
  Track(menu, at);
}

void ShowToolbarMenu(POINT screenPoint) {
  const win::Menu menu{CreatePopupMenu()};
  // Windows may reuse the handle of an earlier menu. Were an old entry left in the map, Refill
  // would replace the toolbar list with a model's items as this menu opens.
  menus.popups.erase(menu);
  MenuFiller filler(menu, MenuKind::Context);
  const int setup = static_cast<int>(CommandId::ToolbarSetup);
  filler.AddCommand({MenuItemKind::Command, 0, 0, static_cast<int>(CommandId::ToolbarList)}, 0);
  filler.AddSeparator();
  filler.AddCommand({MenuItemKind::Command, IDS_MENU_TOOLBAR_SETUP, 0, setup}, kCommandMenuIds + setup);
  Track(menu, screenPoint);
}

std::optional<LRESULT> HandleMenuMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP && Refill(reinterpret_cast<HMENU>(wParam))) return 0;
  // A zero lParam tells menu choices and accelerators from the messages of controls.
  if (message == WM_COMMAND && lParam == 0 && RunItem(LOWORD(wParam))) return 0;
  // Hints are a side effect: the message still counts as not handled.
  if (message == WM_MENUSELECT)
    ShowStatusHint(HintFor(win::FromParam<HMENU__>(lParam), LOWORD(wParam), HIWORD(wParam)));
  if (message == WM_EXITMENULOOP) ShowStatusHint(std::nullopt);
  return std::nullopt;
}

void ForEachMenuCommand(bool enable) {
  for (const CommandId command : MenuCommandIds()) SetCommandState(command, enable, true);
  UpdateFrameMenus();
}

MenuCommands MenuCommandsState() {
  const std::vector<CommandId> commands = MenuCommandIds();
  // A command that is in both menus is listed twice, but it is counted twice on both sides, so the
  // comparison holds. With no commands at all the answer is None.
  const auto on = std::ranges::count_if(commands, [](CommandId id) { return FindCommandDescriptor(id).switchedOn; });
  return on == 0 ? MenuCommands::None : on == std::ssize(commands) ? MenuCommands::All : MenuCommands::Some;
}

}  // namespace terminal
