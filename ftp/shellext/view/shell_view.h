// The view that a browser shows for the namespace root and for the engine's folders: a list view
// whose rows each own their item's ID. Its parts are in shell_view.cpp (the window), view_items.cpp,
// view_commands.cpp, view_menus.cpp and view_drops.cpp.
#pragma once

#include "base/com/object.h"
#include "base/win/window.h"
#include "ftp/common/folder_view.h"
#include "ftp/common/item_data.h"
#include "ftp/framework/lists.h"
#include "ftp/shellext/view/icon_cache.h"
#include "ftp/shellext/view_records.h"

namespace ftp {

// Shows a folder's items in a list view within a browser and turns menus, keys, buttons and drops
// into calls on the folder, its context-menu objects or the engine. A row's data is a pointer to
// its item ID, so selecting, sorting, renaming and dragging all start from ItemAt. Commands pass
// through RunCommand, which acts on the list itself or invokes a context-menu object. Filling,
// label edits and drops can run the thread's messages, during which the window may go, so they
// hold references or look at list_ again afterwards.
inline constexpr char kViewWindowClass[] = "VantorelFTP_DefView";

// Once, when the module is loaded; it is removed when the module is unloaded.
bool RegisterViewWindowClass();

class CFtpShellView final : public com::Object<IShellView, IFtpViewInit, IDropTarget>,
                            private win::Window,
                            private SessionView {
 public:
  CFtpShellView();
  ~CFtpShellView() override;

  // IFtpViewInit
  STDMETHODIMP Initialize(IShellFolder* folder, IFtpViewCallback* callback) override;

  // IShellView
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG* message) override;
  STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP UIActivate(UINT state) override;
  STDMETHODIMP Refresh() override;
  STDMETHODIMP CreateViewWindow(IShellView* previous, LPCFOLDERSETTINGS settings, IShellBrowser* browser, RECT* place,
                                HWND* window) override;
  STDMETHODIMP DestroyViewWindow() override;
  STDMETHODIMP GetCurrentInfo(FOLDERSETTINGS* settings) override;
  STDMETHODIMP AddPropertySheetPages(DWORD, LPFNSVADDPROPSHEETPAGE, LPARAM) override { return S_OK; }
  STDMETHODIMP SaveViewState() override;
  STDMETHODIMP SelectItem(LPCITEMIDLIST, SVSIF) override { return E_NOTIMPL; }
  STDMETHODIMP GetItemObject(UINT, REFIID, void**) override { return E_NOTIMPL; }

  // IDropTarget
  STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  STDMETHODIMP DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  STDMETHODIMP DragLeave() override;
  STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

 private:
  // The commands of a context-menu object begin here in the view's menus.
  static constexpr UINT kFirstObjectCommand = 4096;
  // Both ends belong to the range. An object's own number is the menu command less
  // kFirstObjectCommand: 4101 in the menu is 5 to the object.
  static constexpr UINT kLastObjectCommand = 8192;
  static constexpr UINT kFirstArrangeCommand = 256;
  // Wider than the tables need, since it only serves to recognise a sort popup by its first item.
  // Which commands can be run is decided by the size of ArrangeEntries.
  static constexpr UINT kLastArrangeCommand = 287;

  // A sort choice has no command of its own: its index in the table, added to
  // kFirstArrangeCommand, is the command.
  struct ArrangeEntry {
    UINT textId;
    UINT helpId;
    int column;
  };
  struct CommandStates {
    bool copy, paste, remove, properties, connect, disconnect;
  };
  // The item stays empty unless the cursor is over a folder's row; the folder is then still the
  // view's own.
  struct DropSpot {
    CItemIdList folder;
    CItemIdList item;
  };

  // IShellView derives from IOleWindow, but only the derived interface is listed for Object, so a
  // request for the base is answered with IShellView.
  void* FindInterface(REFIID iid) override {
    return Object::FindInterface(iid == IID_IOleWindow ? IID_IShellView : iid);
  }

  // SessionView
  IUnknown* AsObject() override { return Unknown(); }
  std::optional<std::string> CurrentRemotePath() const override;
  void RefreshThroughBrowser() override;
  void ShowBusy(bool busy) override;
  void ShowConnection(bool connected) override;

  // The window
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnNotify(NMHDR& notice);
  void OnFocus();
  void CreateList();
  void InsertColumns();
  std::optional<ColumnDetails> Details(UINT column, LPCITEMIDLIST item = nullptr) const;
  void ReadViewState();
  void TakeLayoutOf(IShellView* previous);

  // The items
  LPCITEMIDLIST ItemAt(int row) const { return win::FromParam<const ITEMIDLIST>(list_.Data(row)); }
  // The focused one comes first.
  std::vector<LPCITEMIDLIST> SelectedItems() const;
  // Takes the item over. Returns its row, or -1 when there is no item or no list or the insertion
  // fails, and the item is then freed.
  int InsertItem(TaskIdList item);
  void Fill();
  void Sort();
  void Describe(LVITEMA& item);
  int FindName(const std::string& name, bool ignoreCase = false) const;
  void NewFolder();
  // True only when the row already holds an item ID with the new name.
  bool EndLabelEdit(int row, const char* text);
  bool ChangeName(const CFtpItemData& record, LPCITEMIDLIST item, const std::string& name, bool placeholder);

  // Commands
  template <class Interface>
  com::Ptr<Interface> SelectionObject() const;
  com::Ptr<IContextMenu> BackgroundMenu() const;
  com::Ptr<IContextMenu> CurrentMenu() const;
  HRESULT Invoke(const com::Ptr<IContextMenu>& object, UINT command) const;
  // Pass the object that filled the menu, if there is one; without it the focus decides which
  // object is asked.
  void RunCommand(UINT command, com::Ptr<IContextMenu> object = nullptr);
  void RunRangedCommand(UINT command, const com::Ptr<IContextMenu>& object);
  void BeginRename() const;
  void SetConnection(bool connect, const com::Ptr<IContextMenu>& object);
  void SetViewMode(UINT mode);
  UINT ViewModeCommand() const;
  std::span<const ArrangeEntry> ArrangeEntries() const;
  CommandStates CurrentCommandStates() const;

  // Menus, toolbar and status bar
  void MergeMenus(UINT state);
  void RemoveMenus();
  void BuildArrangeEntries(HMENU menu) const;
  void OnInitMenu(HMENU popup, UINT position);
  POINT KeyboardMenuPoint() const;
  void ShowContextMenu(POINT point, bool defaultOnly);
  LRESULT SendToControl(UINT control, UINT message, WPARAM wParam, LPARAM lParam) const;
  void SetToolbar();
  void UpdateToolbar() const;
  void EnableButton(UINT command, bool on) const;
  void OnMenuSelect(UINT item, UINT flags, HMENU menu) const;
  void ShowHelpFor(UINT command) const;
  static std::string TipFor(UINT_PTR command);

  // Drag and drop
  void BeginDrag();
  std::optional<DropSpot> SpotAtCursor() const;

  com::Ptr<IShellFolder> folder_;
  com::Ptr<IFtpViewCallback> callback_;
  com::Ptr<IFtpEngineFolder> engineFolder_;  // none at the namespace root
  com::Ptr<IShellBrowser> browser_;
  HWND browserWindow_ = nullptr;
  // Null without a list window, hence the tests after calls that run messages.
  ListView list_{nullptr};
  IconCache icons_;
  FOLDERSETTINGS settings_{FVM_ICON};
  int sortColumn_ = 0;
  // Set while Fill runs, so that a message handled during the listing cannot start a second one.
  bool filling_ = false;
  bool refreshed_ = false;
  bool editingLabel_ = false;

  // SVUIA_DEACTIVATE means that nothing is merged and mergedMenu_ is not in use.
  UINT mergedFor_ = SVUIA_DEACTIVATE;
  win::Menu mergedMenu_;
  HACCEL accelerators_;
  bool inMenuLoop_ = false;
  // Kept after the File menu closes, because its commands arrive later and the focus may by then
  // select another object.
  com::Ptr<IContextMenu> fileMenuObject_;

  com::Ptr<IFtpDropHandler> dropHandler_;
  // Set only while DoDragDrop runs; DragOver compares pointers with it to accept the view's own
  // data without asking the drop handler.
  com::Ptr<IDataObject> ownDrag_;
  // Held from DragEnter to DragLeave or Drop, since DragOver is not given the data.
  com::Ptr<IDataObject> entered_;
};

// The selection's object of the wanted interface, or null when nothing is selected or the folder
// offers none.
template <class Interface>
com::Ptr<Interface> CFtpShellView::SelectionObject() const {
  std::vector<LPCITEMIDLIST> items = SelectedItems();
  com::Ptr<Interface> object;
  if (!items.empty())
    folder_->GetUIObjectOf(browserWindow_, static_cast<UINT>(items.size()), items.data(), __uuidof(Interface), nullptr,
                           object.PutVoid());
  return object;
}

}  // namespace ftp
