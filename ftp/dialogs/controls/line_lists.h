// List boxes of text lines: one that scrolls sideways as far as its widest line, and the two
// owner-drawn ones in which the fields of a listing are marked and shown.
#pragma once

#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "ftp/dialogs/controls/in_place_editors.h"

namespace ftp {

class CExtentListBox : public SubclassedControl {
 public:
  win::ListControl List() const { return win::ListControl{Hwnd()}; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int Measure(int index);
  void TakeTabStops(std::span<const int> dialogUnits);
  void UpdateExtent() const;

  std::vector<int> widths_;
  std::vector<int> tabStops_;  // in pixels
};

// Lays a read-only edit over each line, so that characters of it can be selected.
class CLineSelectListBox final : public CExtentListBox {
 public:
  static constexpr int kLineEditId = 999;

  // Called when the mouse button is released, with what is selected in the current line.
  std::function<void(int line, int start, int length)> onMark;

  void DrawItem(const DRAWITEMSTRUCT& item) const;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void AddEdit(int line);
  void PlaceEdits() const;
  void SelectLine(int line);
  void ReportMark() const;

  std::deque<CChildKeyEdit> edits_;
};

class CFieldPreviewListBox final : public CExtentListBox {
 public:
  // The mark may lie partly or wholly outside the line.
  void DrawItem(const DRAWITEMSTRUCT& item, int start, int length) const;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace ftp
