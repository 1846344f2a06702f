#include "ftp/companions/vFtpCom/shell/item_menu.h"

#include "base/enums.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "ftp/common/browser.h"
#include "ftp/common/menus.h"
#include "ftp/companions/vFtpCom/resources/ids.h"
#include "ftp/companions/vFtpCom/session/prompts.h"
#include "ftp/companions/vFtpCom/shell/drop_handler.h"
#include "ftp/companions/vFtpCom/shell/remote_data.h"

namespace ftp {
namespace {

constexpr Verb kVerbs[] = {
    {ItemCommand::Open, "Open", IDS_HELP_OPEN},
    {ItemCommand::Download, "Download", IDS_HELP_DOWNLOAD},
    {ItemCommand::Copy, "Copy", IDS_HELP_COPY},
    {ItemCommand::Paste, "Paste", IDS_HELP_PASTE},
    {ItemCommand::Delete, "Delete", IDS_HELP_DELETE},
    {ItemCommand::DeleteFolder, "Delete", IDS_HELP_DELETE},
    {ItemCommand::Rename, "Rename", IDS_HELP_RENAME},
    {ItemCommand::Properties, "Properties", IDS_HELP_PROPERTIES},
    {ItemCommand::NewFolder, "NewFolder", IDS_HELP_NEW_FOLDER},
};

class PropertiesDialog final : public win::Dialog {
 public:
  PropertiesDialog(const std::vector<CItemIdList>& items, std::string location)
      : Dialog(win::ThisModule(), IDD_ITEM_PROPERTIES), items_(items), location_(std::move(location)) {}

 private:
  void OnInit() override {
    uint64_t bytes = 0;
    for (const CItemIdList& list : items_) bytes += NamesFolder(list) ? 0 : ViewItem(LastItemId(list)).size;
    Item(IDC_ITEM_LOCATION).SetText(location_);
    if (items_.size() > 1) {
      Item(IDC_ITEM_NAME).SetText(GroupedNumber(items_.size()) + " items");
      Item(IDC_ITEM_SIZE).SetText(GroupedNumber(bytes) + " bytes, not counting folders");
      return;
    }
    CFtpItemData item;
    item.FromItemIdList(items_[0]);
    SetWindowTextA(Hwnd(), (item.name.String() + " Properties").c_str());
    Item(IDC_ITEM_NAME).SetText(item.name.String());
    Item(IDC_ITEM_TYPE).SetText(item.kind == ItemKind::Site ? "FTP Site" : item.GetTypeName());
    Item(IDC_ITEM_SIZE)
        .SetText(ColumnText(RemoteColumn::Size, item) + (!item.IsFolder() && item.GetSize(bytes) ? " bytes" : ""));
    Item(IDC_ITEM_MODIFIED).SetText(item.GetTimeText());
    Item(IDC_ITEM_ATTRIBUTES).SetText(item.attributes.String());
  }

  const std::vector<CItemIdList>& items_;
  std::string location_;
};

// Inside the shell, the current directory is not one that the user has chosen.
std::string DownloadFolder(const Session& session) {
  if (!session.connectOnDemand) return win::CurrentFolder();
  if (!session.settings.downloadDirectory.IsEmpty()) return session.settings.downloadDirectory.String();
  char desktop[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop);
  return desktop;
}

// Without items it is the menu of the folder's background.
class ItemMenu final : public com::Object<IContextMenu> {
 public:
  ItemMenu(RemoteFolder& folder, std::vector<CItemIdList> items)
      : folder_(&folder), session_(folder.TheEngine().session), items_(std::move(items)) {}

  STDMETHODIMP QueryContextMenu(HMENU menu, UINT position, UINT firstId, UINT lastId, UINT flags) override {
    const win::Menu popup{CreatePopupMenu()};
    const auto add = [&](ItemCommand command, const char* text, bool enabled = true) {
      AppendMenuA(popup, enabled ? MF_STRING : MF_GRAYED, base::ToNumber(command), text);
    };
    const auto separate = [&] { AppendMenuA(popup, MF_SEPARATOR, 0, nullptr); };
    const bool editing = !(flags & kForFileMenu);  // a browser has these in its Edit menu
    const bool real = !items_.empty() && !IsSite();
    if (IsOneFolder()) add(ItemCommand::Open, "&Open");
    if (real) add(ItemCommand::Download, "Do&wnload");
    separate();
    if (editing && real) add(ItemCommand::Copy, "&Copy");
    if (editing && (items_.empty() || IsOneFolder())) add(ItemCommand::Paste, "&Paste", Paste(false) == S_OK);
    separate();
    if (items_.empty()) add(ItemCommand::NewFolder, "Ne&w Folder");
    if (real) add(ItemCommand::Delete, "&Delete");
    if (real) add(ItemCommand::Rename, "Rena&me", items_.size() == 1);
    separate();
    add(ItemCommand::Properties, "P&roperties");
    TidySeparators(popup);
    std::optional<ItemCommand> usual;
    if (!items_.empty()) usual = IsOneFolder() ? ItemCommand::Open : ItemCommand::Download;
    return OfferMenu(menu, popup, position, firstId, lastId, flags, usual);
  }

  STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* info) override {
    const auto command = info ? VerbTable{kVerbs}.CommandOf(*info) : std::nullopt;
    if (!command) return E_INVALIDARG;
    const com::Ptr alive{this};
    const HWND owner = IsWindow(info->hwnd) ? GetAncestor(info->hwnd, GA_ROOT) : session_.Owner();
    if (command == ItemCommand::Paste) return Paste(true);
    if (command == ItemCommand::Properties) return ShowProperties(owner);
    if (command == ItemCommand::NewFolder) return folder_->MakeRemoteDirectory("New Folder");
    if (command == ItemCommand::Open && IsOneFolder()) return Open(info->hwnd);
    if (items_.empty() || IsSite()) return E_INVALIDARG;
    switch (*command) {
      case ItemCommand::Download:
        return Data()->DownloadTo(DownloadFolder(session_));
      case ItemCommand::Copy:
        return OleSetClipboard(Data().Get());
      case ItemCommand::Delete:
      case ItemCommand::DeleteFolder:
        return Delete(owner);
      case ItemCommand::Rename:
        return S_FALSE;
      default:
        return E_INVALIDARG;
    }
  }

  STDMETHODIMP GetCommandString(UINT_PTR command, UINT type, UINT*, char* text, UINT size) override {
    return VerbTable{kVerbs}.GetCommandString(command, type, text, size);
  }

 private:
  bool IsOneFolder() const { return items_.size() == 1 && NamesFolder(items_[0]); }
  bool IsSite() const { return ViewItem(LastItemId(items_[0])).kind == ItemKind::Site; }
  com::Ptr<RemoteData> Data() const { return com::Make<RemoteData>(folder_->TheEngine(), items_); }

  // The client, which turns connecting on demand off, has no browser: it follows the engine's directory.
  HRESULT Open(HWND window) {
    if (session_.connectOnDemand) return OpenInBrowser(window, items_[0], TreeOf(BrowserOf(window).Get()) != nullptr);
    const std::string directory = DirectoryOfList(session_, items_[0]);
    return session_.Run("cd " + Quoted(directory), [&] { return session_.ChangeDirectory(directory); });
  }

  HRESULT Paste(bool really) {
    const auto handler = com::Make<DropHandler>();
    const CItemIdList& target = IsOneFolder() ? items_[0] : folder_->Absolute();
    return really ? handler->DropData(nullptr, folder_.Get(), target, nullptr, nullptr)
                  : handler->CanDropData(nullptr, folder_.Get(), target, nullptr);
  }

  HRESULT ShowProperties(HWND owner) {
    const std::vector shown = items_.empty() ? std::vector{folder_->Absolute()} : items_;
    PropertiesDialog{shown, ItemOfList(session_, shown[0]).directory}.RunModal(owner);
    return S_OK;
  }

  std::string Description() const {
    if (items_.size() > 1) return "these " + GroupedNumber(items_.size()) + " items";
    const std::string name = '\'' + ItemOfList(session_, items_[0]).name + '\'';
    return IsOneFolder() ? "the folder " + name + " and all its contents" : name;
  }

  HRESULT Delete(HWND owner) {
    if (session_.view.confirmDelete && !ConfirmDelete(owner, Description())) return kEngineCancelled;
    return session_.Run("", [&] {
      for (const CItemIdList& list : items_) {
        const RemoteItem item = ItemOfList(session_, list);
        session_.events.Say(EngineEvent::Command,
                            (item.folder && !item.link ? "deltree " : "delete ") + Quoted(item.Path()));
        if (Status status = DeleteRemote(session_, item); !status) return status;
      }
      return Status{};
    });
  }

  com::Ptr<RemoteFolder> folder_;
  Session& session_;
  std::vector<CItemIdList> items_;
};

}  // namespace

com::Ptr<IContextMenu> MakeItemMenu(RemoteFolder& folder, std::vector<CItemIdList> items) {
  return com::Make<ItemMenu>(folder, std::move(items));
}

com::Ptr<IContextMenu> MakeBackgroundMenu(RemoteFolder& folder) { return MakeItemMenu(folder, {}); }

}  // namespace ftp
