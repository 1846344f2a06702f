// The dialog object on which every dialog of the library runs: it binds a template of the core's resource module to
// a session, keeps the items of the well-known control ids, and turns each message of its window into one of its
// virtual operations. Derived dialogs override the few operations they need.
#pragma once

#include <windows.h>

#include <array>
#include <cstdarg>
#include <string>

#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/messages.h"
#include "hostsession/dialog/framework/dialog_ids.h"
#include "hostsession/dialog/framework/dialog_item.h"

namespace q7dlg {

class PointerMap;
// The process-wide map of (dialog object, dialog window).
PointerMap& WindowMap();
class DialogObject;

// The owner of a property-sheet page, which may ask to learn the window of the sheet that holds the page.
class PageOwner {
 public:
  virtual void Reserved() {}
  // The second operation: the sheet's window, once the page exists.
  virtual void TakeSheet(HWND sheet) = 0;

 protected:
  ~PageOwner() = default;
};

// The record that a property-sheet page carries as its parameter: the page's owner and its dialog object.
struct PageRecord {
  char reserved[40];
  DWORD tellOwner;  // 1: the owner gets the sheet's window
  PageOwner* owner;
  DialogObject* dialog;
};

class DialogObject {
 public:
  DialogObject(SessionId session, HWND parent);
  DialogObject(const DialogObject&) = delete;
  DialogObject& operator=(const DialogObject&) = delete;
  virtual ~DialogObject();

  // Operations 0 to 34.
  virtual void OnInitDialog(HWND window);
  virtual void OnCancel();
  virtual void OnHelp();
  virtual DWORD GetHelpContext() { return 0; }
  virtual const DWORD* GetHelpTable() { return nullptr; }
  virtual INT_PTR RunModalById(UINT number);
  virtual INT_PTR RunModal(const char* name);
  virtual bool ValidateItems();
  virtual void CollectItems();
  virtual void ReloadItems();
  virtual void ApplyItems();
  virtual void Hook11() {}
  virtual void CommitItems();
  virtual void OnPageLeave() {}
  virtual LRESULT OnPaint(const PAINTSTRUCT& paint);
  virtual LRESULT OnCancelMode();
  virtual LRESULT OnSize(int, int) { return 1; }
  virtual LRESULT OnClose() { return 0; }
  virtual LRESULT OnEnable(BOOL) { return 1; }
  virtual LRESULT OnActivate(WPARAM) { return 1; }
  virtual LRESULT OnInitMenuPopup(HMENU, int, BOOL) { return 0; }
  virtual void OnFocus(bool) {}
  virtual LRESULT OnCtlColor(HWND control, HDC dc, int kind);
  virtual LRESULT OnLButtonDown(WPARAM, int, int) { return 0; }
  virtual LRESULT OnRButtonDown(WPARAM, int, int) { return 0; }
  virtual LRESULT OnLButtonDblClk(WPARAM, int, int) { return 0; }
  virtual LRESULT OnRButtonDblClk(WPARAM, int, int) { return 0; }
  virtual LRESULT OnKeyDown(WPARAM) { return 0; }
  virtual LRESULT OnSysKeyDown(WPARAM) { return 0; }
  virtual LRESULT OnSysCommand(WPARAM);
  virtual LRESULT OnEraseBackground(HDC dc);
  virtual LRESULT OnTimer(UINT_PTR) { return 0; }
  virtual void OnDestroy() {}
  virtual void OnOK();
  virtual void OnCommand(int) {}
  // A notification of a control whose id has no operation of its own; the answer is the message's.
  virtual INT_PTR OnOtherControl(int, int, HWND) { return 0; }
  // Operations 35 to 225, for the controls of the well-known ids.
  // Most take one or two values; the private messages 1524 to 1574 (slot 225) take message, wParam and lParam.
  virtual INT_PTR OnSlot(int slot, INT_PTR a, INT_PTR b, INT_PTR c = 0);

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  static DialogObject* FindDialog(HWND window);
  static bool IsLive(const DialogObject* object);
  // Maps the object to the window in place of any other, and leaves no object pending.
  static void AttachWindow(DialogObject* object, HWND window);

  void EndDialogWith(INT_PTR result) const { EndDialog(window_, result); }
  HWND Window() const { return window_; }
  HWND ParentWindow() const { return parent_; }
  SessionId Session() const { return session_; }
  q7::Application* Application() const { return application_; }
  q7::Processor* Processor() const { return processor_; }
  HMODULE ResourceModule() const { return resources_; }
  HWND MainWindow() const { return mainWindow_; }
  DialogItem* Item(int slot) const { return slot >= 0 && slot < kItemSlots ? items_[size_t(slot)] : nullptr; }
  DialogItem* ItemById(int id) const;
  const std::vector<LONG>* AllowedValues() const { return allowed_.empty() ? nullptr : &allowed_; }
  bool RedrawSuppressed() const { return suppressRedraw_; }

  // Operations on the dialog's own window and items.
  DialogItem* FindItem(HWND control) const;
  static bool IsButton(HWND window);
  void SetItemText(int id, const char* text) const { SetDlgItemTextA(window_, id, text); }
  std::string GetItemText(int id, int size = 261) const;
  void SetTitle(const char* text) const { SetWindowTextA(window_, text); }
  // Formats as wvsprintf does, into a buffer of at least 1024 bytes; the length written.
  int FormatText(char* buffer, const char* format, va_list values) const;
  int FormatText(char* buffer, const char* format, ...) const;
  // The timers of the dialog window (named so as not to hide the system's SetTimer and KillTimer).
  UINT_PTR StartTimer(UINT_PTR id, UINT period) const;
  bool StopTimer(UINT_PTR id) const;
  // The whole dialog invalidated with erase; painted at once.
  void Invalidate() const;
  void Update() const;
  // The item's window rectangle in dialog client coordinates; false without such an item.
  bool GetItemRect(int id, RECT& rect) const;
  void EnableItem(int id, bool enable);
  void ShowItem(int id, bool show) const;
  bool IsItemVisible(int id) const { return IsWindowVisible(GetDlgItem(window_, id)) != FALSE; }
  int FocusedItemId() const;
  bool IsCurrent() const { return FindDialog(window_) == this; }
  DialogItem* DefaultButton() const;
  void SetDefaultButton(int id) const;
  void CheckRadio(int group, int id) const;
  void ShowNumber(int id, int displayType, bool isSigned, DWORD value) const;
  bool ReadNumber(int id, int width, int radix, bool isSigned, DWORD& result, bool message) const;
  bool CheckFieldValue(int id, UINT setting) const;
  void UseSmallFont(int id) const;
  void MoveFocusFrom(DialogItem& item);
  void BeginBusy();
  void EndBusy();
  void SetInitialFocus(int id) { initialFocus_ = id; }
  void SetBackgroundBitmap(HBITMAP bitmap);
  void SetNoContextHelp(bool set) { noContextHelp_ = set; }
  int SetupCount() const { return setups_; }
  void SetSharedOwner(DialogObject* owner, bool share) { sharedOwner_ = owner, share_ = share; }
  // The page of a panel dialog that was activated last, on the dialog object whose items the pages share.
  DialogObject* CurrentPage() const { return currentPage_; }
  void SetRedrawSuppressed(bool set) { suppressRedraw_ = set; }
  void SetAllowedValues(std::vector<LONG> values) { allowed_ = std::move(values); }

  LONG GetSettingNumber(UINT setting) const { return q7::GetNumber(application_, setting); }
  std::string GetSettingText(UINT setting) const;
  LONG SetSettingNumber(UINT setting, LONG value) const { return q7::SetNumber(application_, setting, value); }
  void SetSettingText(UINT setting, const char* text) const { q7::SetString(application_, setting, text); }

 protected:
  void AttachItems(HWND window);
  void LinkSpinButtons();
  void RebindItems();
  void RefreshItems();
  void ReleaseItems();
  INT_PTR Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnCommandMessage(int id, int code, HWND control);
  LRESULT DispatchToItem(HWND key, UINT message, WPARAM wParam, LPARAM lParam);
  void SetResult(LRESULT result) const { SetWindowLongPtrA(window_, DWLP_MSGRESULT, result); }
  void CloseComboDropDown() const;
  void ShowContextHelp(HWND window, UINT command);
  void RunInitialisation(HWND window);
  void InitialisePage(HWND window, const PageRecord* record);
  void ActivatePage(HWND frame);
  INT_PTR QueryPageLeave(HWND frame);

  SessionId session_;
  HWND parent_;
  q7::Application* application_;
  q7::Processor* processor_;
  HWND window_ = nullptr;
  HWND mainWindow_;
  HMODULE resources_;
  HBITMAP background_ = nullptr;
  DialogObject* sharedOwner_ = nullptr;
  DialogObject* currentPage_ = nullptr;
  bool share_ = false;
  bool busy_ = false;
  bool starting_ = false;
  HWND capturedItem_ = nullptr;
  bool suppressRedraw_ = false;
  bool erase_ = true;
  int initialFocus_ = 0;
  std::vector<LONG> allowed_;  // the values that setting 88 may take in this dialog; empty for any
  bool contiguousIds_ = true;
  LONG savedModal_ = 0;
  int setups_ = 0;
  bool applying_ = false;
  bool noContextHelp_ = false;
  int lastRadio_[4] = {};
  std::array<DialogItem*, kItemSlots> items_{};
  std::array<bool, kItemSlots> ownsItem_{};
};

}  // namespace q7dlg
