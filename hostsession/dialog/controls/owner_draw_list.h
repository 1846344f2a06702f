// The owner-drawn list box and combo box of the framework's dialogs: items with a second column after a tab, bitmaps
// with masks, colour swatches and indents, key-letter navigation, a natural-number sort, drop-target highlighting,
// and copying the selection into an edit field. The directory list, drive combo, file list, tree view and command
// history combo derive from it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "hostsession/dialog/base/control_object.h"

namespace q7dlg {

struct ListItemRecord {
  LPARAM userData = 0;
  char keyLetter = 0;
  HBITMAP bitmap = nullptr;
  HBITMAP mask = nullptr;
  int bitmapWidth = 0;
  int bitmapHeight = 0;
  int swatch = 0;
  int shadow = 0;
  std::string text;
  int level = 0;
  int indent = 0;
  int gapAfter = 0;
  int gapBefore = 0;
  LPARAM values[3] = {};
  std::vector<uint8_t> extra;
};

enum ItemElement : int {
  kUserData = 0,
  kBitmap = 1,
  kMask = 2,
  kSwatch = 3,
  kShadow = 4,
  kEditField = 5,
  kCopySuffix = 6,
  kIndent = 7,
  kGapAfter = 8,
  kGapBefore = 9,
  kLevel = 10,
  kValue1 = 11,
  kValue2 = 12,
  kValue3 = 13,
};

class OwnerDrawList : public ControlObject {
 public:
  static constexpr size_t kTextRoom = 512;

  OwnerDrawList(HWND window, ControlType kind);
  ~OwnerDrawList() override;

  bool IsCombo() const { return type_ == ControlType::ComboBox; }
  int Count() const { return count_; }
  ListItemRecord* Record(int index) const;
  LRESULT SetItemElement(int index, int element, LPARAM value);
  LRESULT GetItemElement(int index, int element) const;
  void MeasureBitmap(HBITMAP bitmap, ListItemRecord* record);
  int ItemHeight() const { return itemHeight_; }
  int ItemAt(POINT parentPoint) const;

  bool Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  LRESULT ParentMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetElement(int kind, LPARAM value) override;
  LRESULT DragNotify(LPARAM x, LPARAM y, LPARAM flag) override;
  void OnCreate(const CREATESTRUCTA& creation) override;
  void AfterCreate() override;
  LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnMouseMove(LPARAM position) override;
  LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam) override;
  void CancelMode() override;
  void PaintReticle(HWND reticle) override;
  LRESULT OnSetText(UINT message, WPARAM wParam, const char* text) override {
    return CallBase(message, wParam, LPARAM(text));
  }
  LRESULT OnGetText(UINT message, WPARAM size, char* buffer) override {
    return CallBase(message, size, LPARAM(buffer));
  }
  LRESULT OnChar(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnSetFont(UINT message, WPARAM font, LPARAM redraw) override;
  LRESULT DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SelectSingleItem(int index) override;

  // Operations that the derived lists change.
  virtual void ApplyItemHeight();
  virtual void DrawItem(const DRAWITEMSTRUCT& draw);
  // Parts of the item drawing that the derived lists change.
  virtual void DrawBackground(const DRAWITEMSTRUCT& draw, const ListItemRecord* record);
  virtual RECT FocusRect(const DRAWITEMSTRUCT& draw, const ListItemRecord* record) const;
  // The part of a row, in client coordinates, that the hot-item overlay covers: the whole row as a rule.
  virtual RECT ReticleArea(int, const RECT& row) const { return row; }
  virtual void MeasureItem(MEASUREITEMSTRUCT& measure);
  virtual int CompareItems(const std::string& a, const std::string& b) const;
  virtual int Insert(int position, const char* text);
  virtual bool DeleteItem(int index);
  int ItemWidth(int index) const;
  int SortedPosition(const std::string& text) const;
  int FindString(int start, const char* text, bool exact) const;
  void CopyToEditField();
  LRESULT KeyLetterSearch(char letter);
  int CurrentItem() const;
  int HotItem() const { return hotItem_; }
  HWND Reticle() const { return reticle_; }

 protected:
  UINT Message(int which) const;
  void FreeAll();
  void Reset();
  int BitmapColumn(const ListItemRecord* record) const;
  void DrawBitmap(const DRAWITEMSTRUCT& draw, const ListItemRecord& record);
  // Returns the column where the text starts after the swatches.
  int DrawSwatches(const DRAWITEMSTRUCT& draw, const ListItemRecord& record, int column);
  void DrawItemText(const DRAWITEMSTRUCT& draw, const ListItemRecord& record, int column);
  void DrawFrame3d();
  void DrawListFrame(HDC dc, const RECT& frame) const;
  void FillBelowItems();
  // Hot tracking: the item under the pointer is shown at its full width in the reticle.
  bool HotTracking() const;
  void TrackHotItem(LPARAM position);
  void ResetHotTracking();
  void ShowReticle();
  void HideReticle();
  bool PointerOverReticle(POINT point) const;
  void NotifyHot(int code, LPARAM value);
  LRESULT OnRightButton(UINT message, WPARAM wParam, LPARAM lParam);
  int RowAt(int y) const;
  int RowHeight() const;

  int count_ = 0;
  int keyLetterPosition_ = 0;
  int sortMode_ = 0;
  int widestTab_ = 0;
  size_t extraSize_ = 0;
  int editFieldId_ = 0;
  std::string copySuffix_;
  int textHeight_ = 0;
  int tallestBitmap_ = 0;
  int widestBitmap_ = 0;
  int textOffset_ = 0;
  bool swatchesOn_ = false;
  // Whether a swatch colour was ever set, which raised the item height once.
  bool swatchSet_ = false;
  int swatchWidth_, swatchHeight_, shadowX_, shadowY_, swatchMargin_;
  int dropTarget_ = -1;
  bool simpleCombo_ = false;
  bool hasEditField_ = false;
  HWND edit_ = nullptr;
  WNDPROC editProcedure_ = nullptr;
  HDC memoryDc_ = nullptr;
  bool normalFont_ = false;
  int hotItem_ = -1;
  POINT lastPointer_{-1, -1};
  HWND reticle_ = nullptr;
  bool overlayPainting_ = false;
};

}  // namespace q7dlg
