// The item objects of a dialog: one for each well-known control, optionally bound to a setting of the framework core,
// which it loads into its control, reads back and commits. Each kind overrides the operations it needs.
#pragma once

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "hostsession/dialog/base/messages.h"

namespace q7dlg {

class DialogObject;

class DialogItem {
 public:
  DialogItem(HWND dialog, int id, DialogObject* owner);
  DialogItem(const DialogItem&) = delete;
  DialogItem& operator=(const DialogItem&) = delete;
  virtual ~DialogItem() = default;

  virtual bool Validate() { return true; }
  virtual void Collect() {}
  virtual void Show();
  virtual LRESULT ParentMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void Enable(bool enable);
  virtual LRESULT DragNotify(LPARAM a, LPARAM b, LPARAM c);

  void Bind(UINT setting);
  void Load();
  void Reload();
  void Commit();
  void SetLabel(int labelId) { labelId_ = labelId; }
  void SetDependency(UINT setting) { dependency_ = setting; }
  // Takes a new owner and finds its control again in the dialog window it was made for.
  void Rebind(DialogObject* owner);

  HWND Control() const { return control_; }
  HWND DialogWindow() const { return dialog_; }
  int Id() const { return id_; }
  UINT Setting() const { return setting_; }
  bool Enabled() const { return enabled_; }
  bool IsText() const;
  LONG Number() const { return number_; }
  const std::string& Text() const { return text_; }
  void SetNumber(LONG value) { number_ = value; }
  void SetValueText(const std::string& text) { text_ = text; }
  int BuddyId() const { return buddyId_; }
  void SetBuddy(int id);

  // Wrappers on the control: any control.
  std::string ControlText() const;
  void SetControlText(const char* text) const;
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  int TextLength() const { return int(Send(WM_GETTEXTLENGTH)); }
  void ShowControl(bool show) const;
  void InvalidateControl() const;  // without erase
  void UpdateControl() const;      // paint at once
  void Focus() const;
  void SetWidth(int width) const;
  void SetLeftAndWidth(int left, int width) const;
  RECT RectInDialog() const;
  void SetRedraw(bool on) const { Send(WM_SETREDRAW, on); }
  void SelectAll() const { Send(EM_SETSEL, 0, 32767); }
  // Buttons.
  int GetCheck() const { return int(Send(BM_GETCHECK)); }
  void SetCheck(int state) const { Send(BM_SETCHECK, WPARAM(state)); }
  // Edit fields and the framework's edit box.
  void LimitText(int length) const { Send(EM_LIMITTEXT, WPARAM(std::max(length, 0))); }
  void SetSigned(bool isSigned) const;
  void SetMinimum(LONG minimum) const;
  void SetMaximum(LONG maximum) const;
  void SetWrap(bool wrap) const;
  void SetFormatMask(const char* mask) const;
  // List boxes.
  void ListReset() const { Send(LB_RESETCONTENT); }
  int ListAdd(const char* text) const { return int(Send(LB_ADDSTRING, 0, LPARAM(text))); }
  void ListSetSelection(int row) const { Send(LB_SETCURSEL, WPARAM(row)); }
  int ListSelection() const { return int(Send(LB_GETCURSEL)); }
  int ListSelectString(const char* text) const { return int(Send(LB_SELECTSTRING, WPARAM(-1), LPARAM(text))); }
  void ListSetData(int row, LPARAM data) const { Send(LB_SETITEMDATA, WPARAM(row), data); }
  LPARAM ListData(int row) const { return LPARAM(Send(LB_GETITEMDATA, WPARAM(row))); }
  std::string ListRowText(int row) const;
  int ListCount() const { return int(Send(LB_GETCOUNT)); }
  void ListSetTabStops(int count, const int* stops) const { Send(LB_SETTABSTOPS, WPARAM(count), LPARAM(stops)); }
  // Combo boxes.
  void ComboLimitText(int length) const { Send(CB_LIMITTEXT, WPARAM(std::max(length, 0))); }
  void ComboReset() const { Send(CB_RESETCONTENT); }
  int ComboAdd(const char* text) const { return int(Send(CB_ADDSTRING, 0, LPARAM(text))); }
  void ComboSetSelection(int row) const { Send(CB_SETCURSEL, WPARAM(row)); }
  int ComboSelection() const { return int(Send(CB_GETCURSEL)); }
  // The row whose item data is the value; -1 when none is.
  int RowOfData(LPARAM data) const;
  void ComboSetData(int row, LPARAM data) const { Send(CB_SETITEMDATA, WPARAM(row), data); }
  LPARAM ComboData(int row) const { return LPARAM(Send(CB_GETITEMDATA, WPARAM(row))); }
  std::string ComboRowText(int row) const;
  // Fits the drop-down to the rows, with redraw off while the dialog asks for it.
  void FitDropHeight() const;

 protected:
  SessionId Session() const { return session_; }
  void EnableLabel(bool enable) const;

  HWND dialog_;
  HWND control_;
  SessionId session_;
  DialogObject* owner_;
  int id_;
  UINT setting_ = 0;
  int labelId_ = 0;
  UINT dependency_ = 0;
  bool enabled_ = true;
  LONG number_ = 0;
  std::string text_;
  int buddyId_ = 0;
  HWND buddy_ = nullptr;
};

class CheckItem : public DialogItem {
 public:
  using DialogItem::DialogItem;
  void Collect() override;
  void Show() override;
};

class RadioGroupItem : public DialogItem {
 public:
  RadioGroupItem(HWND dialog, int id, DialogObject* owner, int firstId, int lastId);
  void Collect() override;
  void Show() override;
  // The index of the checked button counted from the group's first id; the count when none is; -1 for a button that
  // does not start its group.
  int CheckedIndex() const;
  void CheckIndex(int index) const;

 private:
  int firstId_;
  int lastId_;
};

class EditItem : public DialogItem {
 public:
  using DialogItem::DialogItem;
  bool Validate() override;
  void Collect() override;
  void Show() override;
  void Enable(bool enable) override;
};

class ComboItem : public DialogItem {
 public:
  using DialogItem::DialogItem;
  void Collect() override;
  void Show() override;

  std::vector<LONG> allowed;  // empty: every choice
};

class ListViewItem : public DialogItem {
 public:
  using DialogItem::DialogItem;
  LRESULT ParentMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The spin buttons 360 to 367, which step their buddy edit field.
class SpinItem : public DialogItem {
 public:
  using DialogItem::DialogItem;
  void LinkBuddy(int editId);
  void Step(int code);
};

}  // namespace q7dlg
