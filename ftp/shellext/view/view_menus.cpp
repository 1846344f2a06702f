// What the view adds to its browser: menus, toolbar buttons and help texts; and its context menu.
#include "base/nlr/language.h"
#include "ftp/common/browser.h"
#include "ftp/common/menus.h"
#include "ftp/framework/messages.h"
#include "ftp/shellext/site_commands.h"
#include "ftp/shellext/view/shell_view.h"
#include "ftp/shellext/view/transfer_commands.h"

namespace ftp {
namespace {

// The popups of IDR_VIEW_MENUS.
enum Popup { kFilePopup, kEditPopup, kViewPopup, kToolsPopup, kHelpPopup };

constexpr UINT kImagesPerSet = 8;
// The part number that addresses the status bar's text in simple mode.
constexpr WPARAM kSimpleStatusPart = 255;
// Menu-select flags with this value and no menu report that the menu has closed.
constexpr UINT kMenuClosed = 0xFFFF;

// The values index firstImage in SetToolbar, so both must keep the same order.
enum ImageSet { kStandardImages, kViewImages };

// The image counts from the start of its set; SetToolbar adds the position at which the toolbar
// placed that set.
struct Button {
  UINT command = 0;  // none for a separator
  ImageSet set = kStandardImages;
  int image = 0;
};

// In the order shown on the toolbar. An empty entry is a separator.
constexpr Button kButtons[] = {
    {IDM_CONNECT, kViewImages, VIEW_NETCONNECT},
    {IDM_DISCONNECT, kViewImages, VIEW_NETDISCONNECT},
    {},
    {IDM_COPY, kStandardImages, STD_COPY},
    {IDM_PASTE, kStandardImages, STD_PASTE},
    {},
    {IDM_DELETE, kStandardImages, STD_DELETE},
    {IDM_PROPERTIES, kStandardImages, STD_PROPERTIES},
    {},
    {IDM_LARGE_ICONS, kViewImages, VIEW_LARGEICONS},
    {IDM_SMALL_ICONS, kViewImages, VIEW_SMALLICONS},
    {IDM_LIST, kViewImages, VIEW_LIST},
    {IDM_DETAILS, kViewImages, VIEW_DETAILS},
};

// Help goes to the status bar and tips to toolbar buttons, so commands without a button leave
// tipId at 0.
struct CommandTexts {
  UINT_PTR command = 0;
  UINT helpId = 0;
  UINT tipId = 0;
};

// The popup entries are no commands that a menu sends; OnMenuSelect picks them for a popup it
// recognises.
constexpr CommandTexts kCommandTexts[] = {
    {IDM_LARGE_ICONS, IDS_HELP_LARGE_ICONS, IDS_TIP_LARGE_ICONS},
    {IDM_SMALL_ICONS, IDS_HELP_SMALL_ICONS, IDS_TIP_SMALL_ICONS},
    {IDM_LIST, IDS_HELP_LIST, IDS_TIP_LIST},
    {IDM_DETAILS, IDS_HELP_DETAILS, IDS_TIP_DETAILS},
    {IDM_COPY, IDS_HELP_COPY, IDS_TIP_COPY},
    {IDM_PASTE, IDS_HELP_PASTE, IDS_TIP_PASTE},
    {IDM_DELETE, IDS_HELP_DELETE, IDS_TIP_DELETE},
    {IDM_PROPERTIES, IDS_HELP_PROPERTIES, IDS_TIP_PROPERTIES},
    {IDM_CONNECT, IDS_HELP_CONNECT, IDS_TIP_CONNECT},
    {IDM_DISCONNECT, IDS_HELP_DISCONNECT, IDS_TIP_DISCONNECT},
    {IDM_SELECT_ALL, IDS_HELP_SELECT_ALL},
    {IDM_INVERT_SELECTION, IDS_HELP_INVERT_SELECTION},
    {IDM_ARRANGE_POPUP, IDS_HELP_ARRANGE_POPUP},
    {IDM_LINE_UP, IDS_HELP_LINE_UP},
    {IDM_AUTO_ARRANGE, IDS_HELP_AUTO_ARRANGE},
    {IDM_TYPE_POPUP, IDS_HELP_TYPE_POPUP},
    {IDM_ASCII, IDS_HELP_ASCII},
    {IDM_BINARY, IDS_HELP_BINARY},
    {IDM_TENEX, IDS_HELP_TENEX},
    {IDM_SMART, IDS_HELP_SMART},
    {IDM_EXISTS_POPUP, IDS_HELP_EXISTS_POPUP},
    {IDM_ASK_USER, IDS_HELP_ASK_USER},
    {IDM_APPEND, IDS_HELP_APPEND},
    {IDM_CANCEL, IDS_HELP_CANCEL},
    {IDM_OVERWRITE, IDS_HELP_OVERWRITE},
    {IDM_SKIP, IDS_HELP_SKIP},
    {IDM_UNIQUE, IDS_HELP_UNIQUE},
    {IDM_OPTIONS, IDS_HELP_OPTIONS},
    {IDM_HELP_TOPICS, IDS_HELP_TOPICS},
    {IDM_ABOUT, IDS_HELP_ABOUT},
};

// An unknown command gives zero for both text IDs rather than an error.
CommandTexts TextsOf(UINT_PTR command) {
  const auto row = std::ranges::find(kCommandTexts, command, &CommandTexts::command);
  return row == std::end(kCommandTexts) ? CommandTexts{} : *row;
}

win::Menu LoadMenus(int id) { return win::Menu{LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(id))}; }

// If there is no such item, the ID and submenu stay zero, so callers can test hSubMenu alone.
MENUITEMINFOA ItemOf(HMENU menu, UINT item, bool byPosition) {
  MENUITEMINFOA info{.cbSize = sizeof info, .fMask = MIIM_ID | MIIM_SUBMENU};
  GetMenuItemInfoA(menu, item, byPosition, &info);
  return info;
}

// Beyond the end when there is none.
UINT PositionOf(HMENU menu, UINT id) {
  // Looks only at this menu's own level. A null or invalid menu has a count of -1, and the loop
  // does not run.
  for (int position = 0; position < GetMenuItemCount(menu); ++position) {
    if (ItemOf(menu, position, true).wID == id) return position;
  }
  return UINT_MAX;
}

// Puts a popup of ours in place of the browser's, under the browser's name for it.
void ReplacePopup(HMENU bar, UINT id, UINT textId, HMENU source, int itemsAfter) {
  // Read before the deletion, which takes the browser's name with it. The text of ours serves when
  // the browser has no such popup.
  std::string text = MenuItemText(bar, id, false);
  if (text.empty()) text = UiText(textId);
  // Deleting destroys the browser's popup too. If there was none, the position is UINT_MAX and
  // nothing is deleted.
  DeleteMenu(bar, PositionOf(bar, id), MF_BYPOSITION);
  const MENUITEMINFOA item{.cbSize = sizeof item,
                           .fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING,
                           .wID = id,
                           .hSubMenu = CreatePopupMenu(),
                           .dwTypeData = text.data()};
  MergeMenu(item.hSubMenu, source);
  // The count is taken after the deletion. With four popups left and itemsAfter 1, the new one
  // goes to position 3, before the last; 0 appends it. The lower bound covers a bar that has
  // fewer.
  InsertMenuItemA(bar, std::max(GetMenuItemCount(bar) - itemsAfter, 0), TRUE, &item);
}

// A browser that keeps its popups still has the sort choices of an earlier view.
void RemovePopupStartingWith(HMENU menu, UINT command) {
  // Runs backwards, so that a deletion does not shift the positions still to be visited.
  for (int position = GetMenuItemCount(menu); position-- > 0;) {
    if (const HMENU popup = GetSubMenu(menu, position); popup && GetMenuItemID(popup, 0) == command)
      DeleteMenu(menu, position, MF_BYPOSITION);
  }
}

}  // namespace

// IDM_AUTO_ARRANGE marks the place in the menu resource. Each choice goes directly before it,
// which keeps the table's order, and the marker is deleted last. Searching by command also reaches
// into submenus, so the whole menu can be passed.
void CFtpShellView::BuildArrangeEntries(HMENU menu) const {
  UINT command = kFirstArrangeCommand;
  for (const ArrangeEntry& entry : ArrangeEntries())
    InsertMenuA(menu, IDM_AUTO_ARRANGE, MF_BYCOMMAND, command++, UiText(entry.textId).c_str());
  DeleteMenu(menu, IDM_AUTO_ARRANGE, MF_BYCOMMAND);
  DeleteMenu(menu, IDM_LINE_UP, MF_BYCOMMAND);
}

// Does nothing for a state that is already merged. Any other state first takes the old menus out,
// so two sets never pile up in the browser.
void CFtpShellView::MergeMenus(UINT state) {
  if (state == mergedFor_) return;
  RemoveMenus();
  if (state == SVUIA_DEACTIVATE || !browser_) return;
  mergedFor_ = state;
  mergedMenu_.Reset(CreateMenu());
  OLEMENUGROUPWIDTHS widths{};
  // The browser fills in its own popups first; the steps below find them by their standard IDs.
  browser_->InsertMenusSB(mergedMenu_, &widths);

  const win::Menu ours = LoadMenus(IDR_VIEW_MENUS);
  BuildArrangeEntries(ours);
  // Tools goes in before Help is replaced, counting on Help as the last popup; Help is then
  // appended again at the end.
  ReplacePopup(mergedMenu_, FCIDM_MENU_TOOLS, IDS_TOOLS, GetSubMenu(ours, kToolsPopup), 1);
  ReplacePopup(mergedMenu_, FCIDM_MENU_HELP, IDS_HELP, GetSubMenu(ours, kHelpPopup), 0);
  if (const HMENU edit = ItemOf(mergedMenu_, FCIDM_MENU_EDIT, false).hSubMenu)
    MergeMenu(edit, GetSubMenu(ours, kEditPopup), {.separate = true});
  if (const HMENU view = ItemOf(mergedMenu_, FCIDM_MENU_VIEW, false).hSubMenu) {
    // Must come before the merge, or it would delete the sort choices just added.
    RemovePopupStartingWith(view, kFirstArrangeCommand);
    MergeMenu(view, GetSubMenu(ours, kViewPopup),
              {.position = PositionOf(view, FCIDM_MENU_VIEW_SEP_OPTIONS), .separate = true});
  }
  // With the view's window given here, the browser can pass on the messages of the view's menu
  // items.
  browser_->SetMenuSB(mergedMenu_, nullptr, Hwnd());
}

void CFtpShellView::RemoveMenus() {
  // The state is reset before the browser is called, so a nested call finds nothing left to
  // remove.
  if (std::exchange(mergedFor_, SVUIA_DEACTIVATE) == SVUIA_DEACTIVATE) return;
  browser_->SetMenuSB(nullptr, nullptr, nullptr);
  // The browser takes back its popups once the bar is no longer shown; only then is the bar
  // destroyed, with what remains in it.
  browser_->RemoveMenusSB(mergedMenu_);
  mergedMenu_.Reset();
}

// Nested popups report their position within their own parent, so the position alone could match
// the wrong item in the bar. Comparing the handles leaves only the bar's own popups.
void CFtpShellView::OnInitMenu(HMENU popup, UINT position) {
  const MENUITEMINFOA item = ItemOf(mergedMenu_, position, true);
  if (item.hSubMenu != popup) return;
  if (item.wID == FCIDM_MENU_FILE) {
    // Built anew at each opening, because the items depend on the selection and the focus at that
    // moment.
    EmptyMenu(popup);
    MergeMenu(popup, GetSubMenu(LoadMenus(IDR_VIEW_MENUS), kFilePopup));
    // The object's items go in at position 0 below, and so end up above this line and the view's
    // own items.
    InsertMenuA(popup, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    fileMenuObject_ = CurrentMenu();
    if (fileMenuObject_)
      fileMenuObject_->QueryContextMenu(popup, 0, kFirstObjectCommand, kLastObjectCommand,
                                        CMF_VERBSONLY | kForFileMenu);
    TidySeparators(popup);
  } else if (item.wID == FCIDM_MENU_EDIT) {
    const CommandStates states = CurrentCommandStates();
    EnableMenuItem(popup, IDM_COPY, states.copy ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(popup, IDM_PASTE, states.paste ? MF_ENABLED : MF_GRAYED);
  } else if (item.wID == FCIDM_MENU_VIEW) {
    CheckMenuRadioItem(popup, IDM_LARGE_ICONS, IDM_DETAILS, ViewModeCommand(), MF_BYCOMMAND);
  } else if (item.wID == FCIDM_MENU_TOOLS) {
    const auto [type, ifExists] = CurrentTransferSettings();
    // Submenu 0 holds the transfer types and submenu 1 the choices for existing files, as the menu
    // resource orders them.
    CheckMenuRadioItem(GetSubMenu(popup, 0), IDM_ASCII, IDM_SMART, CommandOfValue(kTypeCommands, type), MF_BYCOMMAND);
    CheckMenuRadioItem(GetSubMenu(popup, 1), IDM_APPEND, IDM_UNIQUE, CommandOfValue(kIfExistsCommands, ifExists),
                       MF_BYCOMMAND);
  }
}

// The middle of the icon of the focused, selected row, or else of the first selected one. An icon
// from 10 to 42 across and 4 to 36 down gives 26, 20, before the change to screen coordinates.
POINT CFtpShellView::KeyboardMenuPoint() const {
  int row = list_.Next(LVNI_FOCUSED | LVNI_SELECTED);
  if (row < 0) row = list_.Next(LVNI_SELECTED);
  // The list reads from left which part of the row is wanted, and then overwrites the whole
  // rectangle.
  RECT icon{.left = LVIR_ICON};
  // With no selected row the empty rectangle leads to the top left corner of the list.
  if (row < 0 || !list_.Send(LVM_GETITEMRECT, row, win::ToParam(&icon))) icon = {};
  POINT point{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
  ClientToScreen(list_, &point);
  return point;
}

void CFtpShellView::ShowContextMenu(POINT point, bool defaultOnly) {
  // These coordinates mean that the menu was asked for from the keyboard.
  if (point.x == -1 && point.y == -1) point = KeyboardMenuPoint();
  const win::Menu popup{CreatePopupMenu()};
  const bool background = list_.Send(LVM_GETSELECTEDCOUNT) == 0;
  if (background) {
    // The loaded menu is a temporary that lasts to the end of this statement, long enough for the
    // merge.
    MergeMenu(popup, GetSubMenu(LoadMenus(IDR_BACKGROUND_MENU), 0));
    BuildArrangeEntries(popup);
    CheckMenuRadioItem(GetSubMenu(popup, 0), IDM_LARGE_ICONS, IDM_DETAILS, ViewModeCommand(), MF_BYCOMMAND);
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  }
  const auto object = background ? BackgroundMenu() : SelectionObject<IContextMenu>();
  const UINT flags = TreeOf(browser_.Get()) ? CMF_EXPLORE : CMF_NORMAL;
  // On the background the object's items follow the view's own; for a selection they are the
  // first.
  if (object)
    object->QueryContextMenu(popup, background ? UINT_MAX : 0, kFirstObjectCommand, kLastObjectCommand, flags);
  TidySeparators(popup);
  // With defaultOnly no menu appears; it is built only to learn its default command.
  const UINT command =
      defaultOnly ? GetMenuDefaultItem(popup, FALSE, 0)
                  : TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, Hwnd(), nullptr);
  // Tracking gives 0 when the menu is dismissed, and a menu without a default item gives UINT_MAX.
  // The object goes along because the command's number is its own.
  if (command != 0 && command != UINT_MAX) RunCommand(command, object);
}

// Without a browser the answer is 0, which callers cannot tell from a control's own 0.
LRESULT CFtpShellView::SendToControl(UINT control, UINT message, WPARAM wParam, LPARAM lParam) const {
  LRESULT result = 0;
  if (browser_) browser_->SendControlMsg(control, message, wParam, lParam, &result);
  return result;
}

void CFtpShellView::SetToolbar() {
  const auto addImages = [&](UINT_PTR id) {
    // HINST_COMMCTRL makes the ID name one of the common controls' built-in bitmaps.
    TBADDBITMAP images{HINST_COMMCTRL, id};
    return static_cast<int>(SendToControl(FCW_TOOLBAR, TB_ADDBITMAP, kImagesPerSet, win::ToParam(&images)));
  };
  // The toolbar returns the index of each set's first image. If the view images begin at 15, image
  // 2 of that set is 17.
  const int firstImage[] = {addImages(IDB_STD_SMALL_COLOR), addImages(IDB_VIEW_SMALL_COLOR)};
  std::vector<TBBUTTON> buttons;
  for (const Button& button : kButtons) {
    // A separator takes no image, and -1 leaves the buttons without text.
    buttons.push_back({.iBitmap = button.command ? firstImage[button.set] + button.image : 0,
                       .idCommand = static_cast<int>(button.command),
                       .fsState = TBSTATE_ENABLED,
                       .fsStyle = static_cast<BYTE>(button.command ? TBSTYLE_BUTTON : TBSTYLE_SEP),
                       .iString = -1});
  }
  browser_->SetToolbarItems(buttons.data(), static_cast<UINT>(buttons.size()), FCT_MERGE);
  // The buttons were all added as enabled, so their real states have to follow.
  UpdateToolbar();
}

// Asks first and sends only a change, as UpdateToolbar goes through all these buttons each time.
void CFtpShellView::EnableButton(UINT command, bool on) const {
  if ((SendToControl(FCW_TOOLBAR, TB_ISBUTTONENABLED, command, 0) != 0) != on)
    SendToControl(FCW_TOOLBAR, TB_ENABLEBUTTON, command, on);
}

// Checks the button of the current view mode and clears the other three, then sets the buttons
// that depend on selection, folder and connection.
void CFtpShellView::UpdateToolbar() const {
  if (!list_) return;
  for (UINT command = IDM_LARGE_ICONS; command <= IDM_DETAILS; ++command)
    SendToControl(FCW_TOOLBAR, TB_CHECKBUTTON, command, command == ViewModeCommand());
  const CommandStates states = CurrentCommandStates();
  EnableButton(IDM_CONNECT, states.connect);
  EnableButton(IDM_DISCONNECT, states.disconnect);
  EnableButton(IDM_COPY, states.copy);
  EnableButton(IDM_PASTE, states.paste);
  EnableButton(IDM_DELETE, states.remove);
  EnableButton(IDM_PROPERTIES, states.properties);
}

// A popup has no command of its own, and is known by its first item.
void CFtpShellView::OnMenuSelect(UINT item, UINT flags, HMENU menu) const {
  // Ends simple mode, so the browser's own status parts show again. The flags of a closed menu
  // include those tested next, so the method returns there.
  if (flags == kMenuClosed && !menu) SendToControl(FCW_STATUS, SB_SIMPLE, FALSE, 0);
  if (flags & (MF_SEPARATOR | MF_SYSMENU)) return;
  if (!(flags & MF_POPUP)) return ShowHelpFor(item);
  // For a popup the item is a position in the menu, not a command.
  const UINT first = GetMenuItemID(GetSubMenu(menu, item), 0);
  const bool arrange = first >= kFirstArrangeCommand && first <= kLastArrangeCommand;
  // This relies on IDM_APPEND and IDM_ASCII staying first in their popups.
  ShowHelpFor(first == IDM_APPEND  ? IDM_EXISTS_POPUP
              : first == IDM_ASCII ? IDM_TYPE_POPUP
              : arrange            ? IDM_ARRANGE_POPUP
                                   : 0);
}

// Help comes from the sort table, the command table or, for an object's commands, from the object
// itself, whose text replaces what was looked up before.
void CFtpShellView::ShowHelpFor(UINT command) const {
  // A command below 256 wraps to a huge index here and so fails the comparison with the table's
  // size.
  const size_t entry = command - kFirstArrangeCommand;
  std::string help = UiText(entry < ArrangeEntries().size() ? ArrangeEntries()[entry].helpId : TextsOf(command).helpId);
  if (const auto object = command >= kFirstObjectCommand && command <= kLastObjectCommand ? CurrentMenu() : nullptr) {
    // Starts empty, so an object that writes no help clears the line instead of leaving the
    // previous text.
    char text[MAX_PATH] = "";
    object->GetCommandString(command - kFirstObjectCommand, GCS_HELPTEXTA, nullptr, text, sizeof text);
    help = text;
  }
  // The text is set before simple mode is switched on, so an older one does not appear first.
  SendToControl(FCW_STATUS, SB_SETTEXTA, kSimpleStatusPart | SBT_NOBORDERS, win::ToParam(help.c_str()));
  SendToControl(FCW_STATUS, SB_SIMPLE, TRUE, 0);
}

std::string CFtpShellView::TipFor(UINT_PTR command) { return UiText(TextsOf(command).tipId); }

}  // namespace ftp
