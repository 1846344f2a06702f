#include "terminal/settings/dialogs/menu_setup.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <deque>

#include "base/win/handles.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/input/command_texts.h"
#include "terminal/input/executor.h"
#include "terminal/input/hotspots/action_chooser.h"
#include "terminal/input/model/action_text.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/menu_setup_ids.h"
#include "terminal/resources/menus_ids.h"
#include "terminal/services/help.h"
#include "terminal/services/linked_file_dialog.h"
#include "terminal/services/messages.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/documents/session_defaults.h"
#include "terminal/shell/frame/default_menus.h"
#include "terminal/shell/frame/menus.h"

namespace terminal {
namespace {

constexpr DWORD kMenuSetupHelp = 382;
// The all-commands model begins with a template for a new command and one for a new pop-up.
constexpr std::size_t kNewPopupTemplate = 1;
constexpr int kTreeIds[] = {IDC_MENU_SETUP_MAIN, IDC_MENU_SETUP_CONTEXT};

constexpr DWORD kCommandItemHelp = 384;
constexpr DWORD kPopupItemHelp = 385;
constexpr std::size_t kCaptionLimit = 50;
constexpr std::size_t kStatusLimit = 150;
// The all-commands model begins with these templates.
constexpr std::size_t kNewCommandTemplate = 0;

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// The troubleshooting toolbar has no place in the menus of a double-byte system.
bool IsLeftOutHere(const MenuItem& item) {
  return static_cast<CommandId>(item.command) == CommandId::TroubleShootingToolbar && usek::IsDoubleByteSystem();
}

// Edits one item's caption, status text and, for a command item, its action.
class MenuItemDialog : public HelpedDialog {
 public:
  explicit MenuItemDialog(MenuItem& item)
      : HelpedDialog(item.kind == MenuItemKind::Popup ? IDD_MENU_POPUP_ITEM : IDD_MENU_COMMAND_ITEM,
                     item.kind == MenuItemKind::Popup ? kPopupItemHelp : kCommandItemHelp),
        item_(item) {}

 private:
  bool IsCommand() const { return item_.kind == MenuItemKind::Command; }

  void OnInit() override {
    caption_ = MenuItemCaption(item_);
    status_ = MenuItemStatus(item_);
    for (const int field : {IDC_MENU_ITEM_CAPTION, IDC_MENU_ITEM_STATUS})
      Item(field).Send(WM_SETFONT, reinterpret_cast<WPARAM>(usek::DialogFont()));
    SendDlgItemMessageA(Hwnd(), IDC_MENU_ITEM_CAPTION, EM_LIMITTEXT, kCaptionLimit, 0);
    SendDlgItemMessageA(Hwnd(), IDC_MENU_ITEM_STATUS, EM_LIMITTEXT, kStatusLimit, 0);
    Item(IDC_MENU_ITEM_CAPTION).SetText(caption_.substr(0, kCaptionLimit));
    Item(IDC_MENU_ITEM_STATUS).SetText(status_.substr(0, kStatusLimit));
    if (IsCommand()) {
      chooser_.emplace(*this, false, false, nullptr, IDC_MENU_ITEM_ACTION_FRAME);
      const KeyAction action = item_.action.empty() ? KeyAction(static_cast<CommandId>(item_.command))
                                                    : ActionFromBinary(item_.action).value_or(KeyAction());
      chooser_->ShowActionInChooser(item_.command || !item_.action.empty() ? action : KeyAction());
      FollowCustomHelp();
    }
    UpdateOk();
  }

  // The command of a single-command action in the chooser's commands kind, read without a word to the user.
  std::optional<CommandId> ChosenCommand() const {
    if (!chooser_ || chooser_->GetChooserKindTitle() != LoadLangString(IDS_CHOOSER_COMMANDS_TITLE)) return std::nullopt;
    const auto action = ParseActionList(Item(IDC_CHOOSER_FIELD).Text(), nullptr, FindCommandIdByName);
    if (!action || !action->IsSingleCommand()) return std::nullopt;
    return action->Command();
  }

  // With a custom help menu configured, the item that runs it bears the menu's own name.
  void FollowCustomHelp() {
    const std::string name = GetSettingString(SettingId::CustomHelpMenuName);
    if (!IsCommand() || name.empty()) return;
    const bool custom = ChosenCommand() == CommandId::HelpCustom;
    if (custom && Item(IDC_MENU_ITEM_CAPTION).Text() != name) Item(IDC_MENU_ITEM_CAPTION).SetText(name);
    Item(IDC_MENU_ITEM_CAPTION).Enable(!custom);
  }

  // Also reached while OnInit fills the fields, before the chooser is there.
  void UpdateOk() {
    const bool valid = !IsCommand() || (chooser_ && chooser_->HoldsSomething());
    Item(IDOK).Enable(!IsBlank(Item(IDC_MENU_ITEM_CAPTION).Text()) && valid);
  }

  void OnCommand(int id, int code) override {
    if (id == IDC_MENU_ITEM_HELP) {
      ShowHelpContext(IsCommand() ? kCommandItemHelp : kPopupItemHelp);
      return;
    }
    if (chooser_ && chooser_->OnCommand(id, code)) FollowCustomHelp();
    UpdateOk();
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (const auto handled = chooser_ ? chooser_->OnMessage(message, wParam, lParam) : std::nullopt) return handled;
    return HelpedDialog::OnMessage(message, wParam, lParam);
  }

  bool OnOk() override {
    const std::string caption = Item(IDC_MENU_ITEM_CAPTION).Text();
    if (IsBlank(caption)) {
      ShowMessage(IDS_MENU_ITEM_NO_CAPTION, kWarning);
      return false;
    }
    std::optional<KeyAction> action;
    if (IsCommand() && !(action = chooser_->ReadActionChooser())) return false;
    if (caption != caption_) {
      item_.caption = caption;
      item_.captionId = 0;
    }
    std::string status = Item(IDC_MENU_ITEM_STATUS).Text();
    if (status.empty()) status = caption;
    if (status != status_) {
      item_.status = status;
      item_.statusId = 0;
    }
    if (action) {
      item_.command = static_cast<int>(action->Command());
      item_.action = action->IsSingleCommand() ? base::ByteVector{} : ActionToBinary(*action);
    }
    return true;
  }

  MenuItem& item_;
  std::string caption_;
  std::string status_;
  std::optional<ActionChooser> chooser_;
};

constexpr DWORD kResetMenusHelp = 386;
constexpr DWORD kLinkedMenusHelp = 383;
constexpr int kImageSide = 16;
constexpr int kImageCount = 2;
constexpr int kCommandImage = 0;
constexpr int kPopupImage = 1;
// What is transparent in the pictures.
constexpr COLORREF kImageBackground = RGB(192, 192, 192);
constexpr int kLongestTitle = 80;

// Asks which menus return to their defaults.
class ResetMenusDialog : public HelpedDialog {
 public:
  ResetMenusDialog() : HelpedDialog(IDD_RESET_MENUS, kResetMenusHelp) {}
  bool main = false;
  bool context = false;

 private:
  bool OnOk() override {
    main = Item(IDC_RESET_MENUS_MAIN).Checked();
    context = Item(IDC_RESET_MENUS_CONTEXT).Checked();
    return true;
  }
};

// Which menu was shown last, kept between openings.
MenuKind shownMenu = MenuKind::Main;

class MenuTreeDialog : public HelpedDialog {
 public:
  MenuTreeDialog() : HelpedDialog(IDD_MENU_SETUP, kMenuSetupHelp) {}

 private:
  HWND Tree(int id) const { return GetDlgItem(Hwnd(), id); }
  HWND MenuTree() const { return Tree(kTreeIds[static_cast<int>(shownMenu)]); }
  HWND CommandTree() const { return Tree(IDC_MENU_SETUP_COMMANDS); }

  static MenuItem* Record(HWND tree, HTREEITEM item) {
    TVITEMA data{.mask = TVIF_PARAM, .hItem = item};
    TreeView_GetItem(tree, &data);
    return reinterpret_cast<MenuItem*>(data.lParam);
  }

  std::string Text(const MenuItem& item) const {
    if (item.kind == MenuItemKind::Separator) return separatorText_;
    return MenuItemCaption(item);
  }

  HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, const MenuItem& item) {
    MenuItem& record = records_.emplace_back(item);
    std::string text = Text(record);
    TVINSERTSTRUCTA insert{.hParent = parent, .hInsertAfter = after};
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = text.data();
    insert.item.iImage = insert.item.iSelectedImage = record.kind == MenuItemKind::Popup ? kPopupImage : kCommandImage;
    insert.item.lParam = reinterpret_cast<LPARAM>(&record);
    return TreeView_InsertItem(tree, &insert);
  }

  // Returns the position after the model's items that belong under parent. An item that is left out here takes a
  // separator that it leaves doubled, first or last with it.
  std::size_t BuildTree(HWND tree, const MenuModel& model, std::size_t at, HTREEITEM parent) {
    HTREEITEM previous = TVI_FIRST;
    while (at < model.size() && model[at].kind != MenuItemKind::EndOfPopup) {
      const MenuItem& item = model[at++];
      if (IsLeftOutHere(item)) {
        const bool separatorNext = at < model.size() && model[at].kind == MenuItemKind::Separator;
        const bool endNext = at >= model.size() || model[at].kind == MenuItemKind::EndOfPopup;
        if (previous == TVI_FIRST) {
          if (separatorNext) ++at;
        } else if (IsSeparator(tree, previous) && (separatorNext || endNext)) {
          const HTREEITEM before = TreeView_GetPrevSibling(tree, previous);
          TreeView_DeleteItem(tree, previous);
          previous = before ? before : TVI_FIRST;
        }
        continue;
      }
      previous = Insert(tree, parent, previous, item);
      if (item.kind == MenuItemKind::Popup) {
        at = BuildTree(tree, model, at, previous);
        if (at < model.size()) ++at;  // its end
      }
    }
    return at;
  }

  void AppendModel(HWND tree, HTREEITEM item, MenuModel& model) const {
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
      const MenuItem& record = *Record(tree, item);
      model.push_back(record);
      if (record.kind == MenuItemKind::Popup) {
        AppendModel(tree, TreeView_GetChild(tree, item), model);
        model.push_back(MenuItem{.kind = MenuItemKind::EndOfPopup});
      }
    }
  }

  // Leading, doubled and trailing separators go, in every pop-up.
  void CleanSeparators(HWND tree, HTREEITEM first) const {
    bool lastWasSeparator = true;
    HTREEITEM previous = nullptr;
    for (HTREEITEM item = first; item;) {
      HTREEITEM next = TreeView_GetNextSibling(tree, item);
      const bool separator = Record(tree, item)->kind == MenuItemKind::Separator;
      if (separator && lastWasSeparator) {
        TreeView_DeleteItem(tree, item);
      } else {
        if (!separator) CleanSeparators(tree, TreeView_GetChild(tree, item));
        lastWasSeparator = separator;
        previous = item;
      }
      item = next;
    }
    if (previous && lastWasSeparator) TreeView_DeleteItem(tree, previous);
  }

  void DeleteTopLevelSeparators(HWND tree) const {
    for (HTREEITEM item = TreeView_GetRoot(tree); item;) {
      HTREEITEM next = TreeView_GetNextSibling(tree, item);
      if (Record(tree, item)->kind == MenuItemKind::Separator) TreeView_DeleteItem(tree, item);
      item = next;
    }
  }

  // Copies source with its subtree under parent after the given item; returns the copy.
  HTREEITEM CopyItem(HWND from, HTREEITEM source, HWND to, HTREEITEM parent, HTREEITEM after) {
    const HTREEITEM copy = Insert(to, parent, after, *Record(from, source));
    HTREEITEM previous = TVI_FIRST;
    for (HTREEITEM child = TreeView_GetChild(from, source); child; child = TreeView_GetNextSibling(from, child))
      previous = CopyItem(from, child, to, copy, previous);
    if (TreeView_GetItemState(from, source, TVIS_EXPANDED) & TVIS_EXPANDED) TreeView_Expand(to, copy, TVE_EXPAND);
    return copy;
  }

  HTREEITEM Move(HWND tree, HTREEITEM item, HTREEITEM parent, HTREEITEM after) {
    const HTREEITEM moved = CopyItem(tree, item, tree, parent, after);
    TreeView_DeleteItem(tree, item);
    return moved;
  }

  static bool IsEmptyPopup(HWND tree, HTREEITEM item) {
    return Record(tree, item)->kind == MenuItemKind::Popup && !TreeView_GetChild(tree, item);
  }
  static bool IsExpanded(HWND tree, HTREEITEM item) {
    return TreeView_GetChild(tree, item) && (TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED);
  }
  static HTREEITEM ParentOf(HWND tree, HTREEITEM item) { return TreeView_GetParent(tree, item); }

  // Where a new item goes: under parent, after the given item.
  struct Place {
    HTREEITEM parent;
    HTREEITEM after;
    HTREEITEM expand = nullptr;
  };

  Place BeforePlace(HWND tree, HTREEITEM target) const {
    const HTREEITEM above = TreeView_GetPrevVisible(tree, target);
    if (!above) return {TVI_ROOT, TVI_FIRST};
    if (IsEmptyPopup(tree, above)) return {above, TVI_FIRST, above};
    if (above == ParentOf(tree, target)) return {above, TVI_FIRST};
    return {ParentOf(tree, above), above};
  }

  Place AfterPlace(HWND tree, HTREEITEM target) const {
    if (IsEmptyPopup(tree, target)) return {target, TVI_FIRST, target};
    if (IsExpanded(tree, target)) return {target, TVI_FIRST};
    return {ParentOf(tree, target), target};
  }

  bool IsTemplate(HTREEITEM source) const {
    const MenuItem* record = Record(CommandTree(), source);
    return record == commandRecords_[kNewCommandTemplate] || record == commandRecords_[kNewPopupTemplate];
  }

  void InsertCommand(bool before) {
    const HWND tree = MenuTree();
    const HTREEITEM target = TreeView_GetSelection(tree);
    const HTREEITEM source = TreeView_GetSelection(CommandTree());
    if (!target || !source) return;
    const Place place = before ? BeforePlace(tree, target) : AfterPlace(tree, target);
    const HTREEITEM copy = CopyItem(CommandTree(), source, tree, place.parent, place.after);
    if (IsTemplate(source)) {
      MenuItem& blank = *Record(tree, copy);
      blank.caption = blank.status = {};
      blank.captionId = blank.statusId = 0;
      if (!EditRecord(tree, copy)) {
        TreeView_DeleteItem(tree, copy);
        UpdateButtons();
        return;
      }
    }
    if (place.expand) TreeView_Expand(tree, place.expand, TVE_EXPAND);
    TreeView_SelectItem(tree, copy);
    Changed();
  }

  // Edits a copy, which the tree item carries when it is accepted.
  bool EditRecord(HWND tree, HTREEITEM item) {
    MenuItem copy = *Record(tree, item);
    if (copy.kind != MenuItemKind::Command && copy.kind != MenuItemKind::Popup) return false;
    if (!MenuItemDialog(copy).Run()) return false;
    MenuItem& record = records_.emplace_back(std::move(copy));
    std::string text = Text(record);
    TVITEMA data{.mask = TVIF_TEXT | TVIF_PARAM, .hItem = item, .pszText = text.data()};
    data.lParam = reinterpret_cast<LPARAM>(&record);
    TreeView_SetItem(tree, &data);
    return true;
  }

  void Edit() {
    const HWND tree = MenuTree();
    if (const HTREEITEM target = TreeView_GetSelection(tree); target && EditRecord(tree, target)) Changed();
  }

  void Reset() {
    ResetMenusDialog question;
    if (!question.Run() || !(question.main || question.context)) return;
    SetSettingText(SettingId::LinkedMenumap, "");
    SetWindowTextA(Hwnd(), LoadLangString(IDS_MENU_SETUP_TITLE).c_str());
    for (const auto& [kind, chosen] :
         {std::pair{MenuKind::Main, question.main}, {MenuKind::Context, question.context}}) {
      if (!chosen) continue;
      const HWND tree = Tree(kTreeIds[static_cast<int>(kind)]);
      TreeView_DeleteAllItems(tree);
      // The site's menus, where its defaults have them, else the built-in ones.
      const std::optional<MenuModel> site = SiteMenuModel(kind);
      BuildTree(tree, site ? *site : DefaultMenuModel(kind), 0, TVI_ROOT);
      TreeView_SelectItem(tree, TreeView_GetRoot(tree));
      changed_[static_cast<int>(kind)] = true;
    }
    UpdateButtons();
  }

  void Remove() {
    const HWND tree = MenuTree();
    const HTREEITEM target = TreeView_GetSelection(tree);
    if (!target) return;
    const HTREEITEM previous = TreeView_GetPrevSibling(tree, target);
    const bool last = !TreeView_GetNextSibling(tree, target);
    TreeView_DeleteItem(tree, target);
    if (last && previous) TreeView_SelectItem(tree, previous);
    Changed();
  }

  void MoveUp() {
    const HWND tree = MenuTree();
    const HTREEITEM target = TreeView_GetSelection(tree);
    const HTREEITEM above = target ? TreeView_GetPrevVisible(tree, target) : nullptr;
    if (!above) return;
    const HTREEITEM second = TreeView_GetPrevVisible(tree, above);
    Place place{TVI_ROOT, TVI_FIRST};
    if (second && (second == ParentOf(tree, target) || second == ParentOf(tree, above)))
      place = {second, TVI_FIRST};
    else if (second && IsEmptyPopup(tree, second))
      place = {second, TVI_FIRST, second};
    else if (second)
      place = {ParentOf(tree, second), second};
    FinishMove(tree, target, place);
  }

  // The place after the item that decides a move down.
  Place DownPlace(HWND tree, HTREEITEM decider) const {
    if (IsExpanded(tree, decider) || IsEmptyPopup(tree, decider)) return {decider, TVI_FIRST, decider};
    return {ParentOf(tree, decider), decider};
  }

  // The item that decides where a move down goes: the one visible after the item and what it holds open.
  static HTREEITEM ItemBelow(HWND tree, HTREEITEM item) {
    HTREEITEM below = TreeView_GetNextVisible(tree, item);
    if (below && ParentOf(tree, below) == item) {
      below = TreeView_GetNextSibling(tree, item);
      for (HTREEITEM up = item; !below && (up = ParentOf(tree, up));) below = TreeView_GetNextSibling(tree, up);
    }
    return below;
  }

  void MoveDown() {
    const HWND tree = MenuTree();
    const HTREEITEM target = TreeView_GetSelection(tree);
    const HTREEITEM below = target ? ItemBelow(tree, target) : nullptr;
    if (!below) return;
    FinishMove(tree, target, DownPlace(tree, below));
  }

  void FinishMove(HWND tree, HTREEITEM target, Place place) {
    const HTREEITEM moved = Move(tree, target, place.parent, place.after);
    if (place.expand) TreeView_Expand(tree, place.expand, TVE_EXPAND);
    TreeView_SelectItem(tree, moved);
    Changed();
  }

  void Changed() {
    changed_[static_cast<int>(shownMenu)] = true;
    UpdateButtons();
  }

  static bool IsSeparator(HWND tree, HTREEITEM item) {
    return item && Record(tree, item)->kind == MenuItemKind::Separator;
  }

  // The last item shown inside an expanded pop-up, at whatever depth.
  static HTREEITEM LastVisibleDescendant(HWND tree, HTREEITEM item) {
    while (IsExpanded(tree, item)) {
      HTREEITEM last = TreeView_GetChild(tree, item);
      for (HTREEITEM next = last; next; next = TreeView_GetNextSibling(tree, next)) last = next;
      item = last;
    }
    return item;
  }

  void UpdateButtons() {
    const HWND tree = MenuTree();
    const HTREEITEM target = TreeView_GetSelection(tree);
    const HTREEITEM source = TreeView_GetSelection(CommandTree());
    const bool separatorSource = IsSeparator(CommandTree(), source);
    const bool separatorTarget = IsSeparator(tree, target);
    bool before = target && source && !(separatorSource && separatorTarget);
    bool after = before;
    if (before && separatorSource) {
      // A separator goes where it stands between items: never on the menu bar, and never beside another.
      const HTREEITEM previous = TreeView_GetPrevSibling(tree, target);
      const bool expanded = IsExpanded(tree, target);
      if (shownMenu == MenuKind::Main && !ParentOf(tree, target)) {
        before = previous && IsExpanded(tree, previous);
        after = expanded;
      } else {
        before = !IsSeparator(tree, previous);
        after = expanded || !IsSeparator(tree, TreeView_GetNextSibling(tree, target));
      }
      if (previous && IsExpanded(tree, previous) && IsSeparator(tree, LastVisibleDescendant(tree, previous)))
        before = false;
      if (expanded && IsSeparator(tree, TreeView_GetChild(tree, target))) after = false;
    }
    Item(IDC_MENU_SETUP_BEFORE).Enable(before);
    Item(IDC_MENU_SETUP_AFTER).Enable(after);
    Item(IDC_MENU_SETUP_REMOVE).Enable(target != nullptr);
    Item(IDC_MENU_SETUP_EDIT).Enable(target && !separatorTarget);
    bool up = target && TreeView_GetPrevVisible(tree, target);
    bool down = target && ItemBelow(tree, target);
    if (separatorTarget) {
      up = up && TreeView_GetPrevSibling(tree, target);
      down = down && TreeView_GetNextSibling(tree, target);
    }
    for (const auto& [id, enabled] : {std::pair{IDC_MENU_SETUP_UP, up}, {IDC_MENU_SETUP_DOWN, down}}) {
      if (!enabled && GetFocus() == GetDlgItem(Hwnd(), id)) SetFocus(tree);
      Item(id).Enable(enabled);
    }
  }

  void ShowMenu(MenuKind kind) {
    shownMenu = kind;
    for (const int id : kTreeIds) ShowWindow(Tree(id), id == kTreeIds[static_cast<int>(kind)] ? SW_SHOW : SW_HIDE);
    SendDlgItemMessageA(Hwnd(), IDC_MENU_SETUP_CHOICE, CB_SETCURSEL, static_cast<int>(kind), 0);
    UpdateButtons();
  }

  // Commands and separators show one picture, pop-ups the other; false when they cannot be had.
  bool MakeImages() {
    images_ = ImageList_Create(kImageSide, kImageSide, ILC_COLOR24 | ILC_MASK, kImageCount, 0);
    if (!images_) return false;
    for (const int id : {IDB_MENU_COMMAND, IDB_MENU_POPUP}) {
      const win::Bitmap picture{LoadBitmapA(GetLangInstance(), MAKEINTRESOURCEA(id))};
      if (picture) ImageList_AddMasked(images_, picture, kImageBackground);
    }
    if (ImageList_GetImageCount(images_) < kImageCount) return false;
    for (const int id : kTreeIds) TreeView_SetImageList(Tree(id), images_, TVSIL_NORMAL);
    TreeView_SetImageList(CommandTree(), images_, TVSIL_NORMAL);
    return true;
  }

  void OnInit() override {
    for (const int id : {IDC_MENU_SETUP_MAIN, IDC_MENU_SETUP_CONTEXT, IDC_MENU_SETUP_COMMANDS})
      Item(id).Send(WM_SETFONT, reinterpret_cast<WPARAM>(usek::DialogFont()));
    if (!MakeImages()) return;
    separatorText_ = LoadLangString(IDS_MENU_SETUP_SEPARATOR).substr(0, 30);
    for (const MenuKind kind : {MenuKind::Main, MenuKind::Context}) {
      const HWND tree = Tree(kTreeIds[static_cast<int>(kind)]);
      BuildTree(tree, CurrentMenuModel(kind), 0, TVI_ROOT);
      TreeView_SelectItem(tree, TreeView_GetRoot(tree));
    }
    BuildTree(CommandTree(), commands_, 0, TVI_ROOT);
    const HTREEITEM first = TreeView_GetRoot(CommandTree());
    commandRecords_[kNewCommandTemplate] = Record(CommandTree(), first);
    commandRecords_[kNewPopupTemplate] = Record(CommandTree(), TreeView_GetNextSibling(CommandTree(), first));
    TreeView_SelectItem(CommandTree(), TreeView_GetRoot(CommandTree()));
    for (const int text : {IDS_MENU_SETUP_MAIN, IDS_CONTEXT_MENU})
      SendDlgItemMessageA(Hwnd(), IDC_MENU_SETUP_CHOICE, CB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(LoadLangString(text).c_str()));
    usek::FitDropDownList(Item(IDC_MENU_SETUP_CHOICE), 2);
    ShowMenu(shownMenu);
    linkedAtOpening_ = GetSettingString(SettingId::LinkedMenumap);
    char title[kLongestTitle + 1] = {};
    GetWindowTextA(Hwnd(), title, sizeof title);
    if (!linkedAtOpening_.empty()) SetWindowTextA(Hwnd(), LinkedTitle(linkedAtOpening_, title).c_str());
  }

  // Menus of a menu-map document of their own go there, or stop using it; false keeps the dialog open.
  bool SettleLinkedMenus(bool& writeLinked) {
    writeLinked = false;
    const std::string linked = GetSettingString(SettingId::LinkedMenumap);
    if (linked.empty()) return true;
    switch (AskAboutLinkedFile(Hwnd(), linked, kLinkedMenusHelp)) {
      case LinkedFileChoice::Unasked:
        return true;
      case LinkedFileChoice::Cancel:
        return false;
      case LinkedFileChoice::Save:
        writeLinked = true;
        return true;
      case LinkedFileChoice::Unlink:
        SetSettingText(SettingId::LinkedMenumap, "");
        SetSettingsModified(SettingsPart::Menus);
        return true;
    }
    return true;
  }

  // Reset may have stopped the use of a linked menu map; cancelling takes it up again.
  void OnCancel() override {
    if ((changed_[0] || changed_[1]) && !linkedAtOpening_.empty())
      SetSettingText(SettingId::LinkedMenumap, linkedAtOpening_);
    HelpedDialog::OnCancel();
  }

  void OnCommand(int id, int code) override {
    switch (id) {
      case IDC_MENU_SETUP_BEFORE:
        return InsertCommand(true);
      case IDC_MENU_SETUP_AFTER:
        return InsertCommand(false);
      case IDC_MENU_SETUP_REMOVE:
        return Remove();
      case IDC_MENU_SETUP_EDIT:
        return Edit();
      case IDC_MENU_SETUP_RESET:
        return Reset();
      case IDC_MENU_SETUP_UP:
        return MoveUp();
      case IDC_MENU_SETUP_DOWN:
        return MoveDown();
      case IDC_MENU_SETUP_HELP:
        return ShowHelpContext(kMenuSetupHelp);
      case IDC_MENU_SETUP_CHOICE:
        if (code == CBN_SELCHANGE)
          ShowMenu(static_cast<MenuKind>(SendDlgItemMessageA(Hwnd(), IDC_MENU_SETUP_CHOICE, CB_GETCURSEL, 0, 0)));
        return;
      default:
        return;
    }
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DESTROY && images_) {
      ImageList_Destroy(images_);
      images_ = nullptr;
    }
    if (message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == TVN_SELCHANGEDA || header->code == TVN_ITEMEXPANDEDA) UpdateButtons();
    }
    return HelpedDialog::OnMessage(message, wParam, lParam);
  }

  MenuModel TreeModel(HWND tree) const {
    MenuModel model;
    AppendModel(tree, TreeView_GetRoot(tree), model);
    return model;
  }

  // A list of windows, connections or toolbars fills a pop-up; on the menu bar it gets one of its own.
  void WrapTopLevelLists(HWND tree) {
    constexpr CommandId kLists[] = {CommandId::WindowList, CommandId::SuspendedConnectionList, CommandId::ToolbarList};
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) {
      const MenuItem& record = *Record(tree, item);
      if (record.kind != MenuItemKind::Command ||
          std::ranges::find(kLists, static_cast<CommandId>(record.command)) == std::end(kLists))
        continue;
      MenuItem popup = commands_[kNewPopupTemplate];
      popup.caption = MenuItemCaption(record);
      popup.status = MenuItemStatus(record);
      popup.captionId = popup.statusId = 0;
      const HTREEITEM wrapper = Insert(tree, TVI_ROOT, item, popup);
      CopyItem(tree, item, tree, wrapper, TVI_FIRST);
      TreeView_DeleteItem(tree, item);
      item = wrapper;
    }
  }

  bool OnOk() override {
    const bool changed = changed_[0] || changed_[1];
    bool writeLinked = false;
    if (changed) {
      SetSettingsModified(SettingsPart::Menus);
      if (!SettleLinkedMenus(writeLinked)) return false;
    }
    if (changed_[0]) {
      const HWND tree = Tree(IDC_MENU_SETUP_MAIN);
      DeleteTopLevelSeparators(tree);
      WrapTopLevelLists(tree);
      for (HTREEITEM item = TreeView_GetRoot(tree); item;) {
        const HTREEITEM next = TreeView_GetNextSibling(tree, item);
        if (IsLeftOutHere(*Record(tree, item))) TreeView_DeleteItem(tree, item);
        item = next;
      }
      for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item))
        CleanSeparators(tree, TreeView_GetChild(tree, item));
      SetMenuModel(MenuKind::Main, TreeModel(tree));
    }
    if (changed_[1]) {
      const HWND tree = Tree(IDC_MENU_SETUP_CONTEXT);
      CleanSeparators(tree, TreeView_GetRoot(tree));
      SetMenuModel(MenuKind::Context, TreeModel(tree));
    }
    if (writeLinked &&
        SaveDocumentFile(DocumentKind::Menus, GetSettingString(SettingId::LinkedMenumap), SaveOption::FinalName))
      ClearSettingsModified(SettingsPart::Menus);
    return true;
  }

  MenuModel commands_ = AllCommandsMenuModel();
  std::deque<MenuItem> records_;  // what the tree items point at; a deque keeps them in place
  std::string separatorText_;
  std::string linkedAtOpening_;
  HIMAGELIST images_ = nullptr;
  const MenuItem* commandRecords_[2] = {nullptr, nullptr};  // the templates' tree records
  bool changed_[2] = {false, false};
};

}  // namespace

void ShowMenuTreeDialog() {
  InitCommonControls();
  MenuTreeDialog().Run();
}

void InstallMenuSetup() {
  SetCommandHandler(CommandId::MenuSetup, [](CommandId) { ShowMenuTreeDialog(); });
}

}  // namespace terminal
