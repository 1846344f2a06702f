// A report list whose cells are edited in place, with an edit or a combo box as its parent wishes.
#pragma once

#include <memory>

#include "ftp/dialogs/controls/in_place_editors.h"
#include "ftp/framework/lists.h"

namespace ftp {

// The list's questions to its parent come as WM_NOTIFY with an NMLVDISPINFOA that holds the row, the
// column and, as its lParam, the combo box. The list view uses the same codes for notifications of
// its own: those have an item mask, these have none.
enum EditListCode : UINT {
  kMayEditCell = static_cast<UINT>(-105),  // not 0 refuses
  kTakeComboChoice = static_cast<UINT>(-106),
  kAskEditorKind = static_cast<UINT>(-150),
  kFillCombo = static_cast<UINT>(-151),
};

enum class EditorKind : LRESULT { Edit = 0, DropDownList = 1, DropDown = 2 };

class CZyvEditListCtrl final : public SubclassedControl {
 public:
  static constexpr int kEditId = 12345;
  static constexpr int kComboId = 12346;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnClick(WPARAM keys, POINT point);
  void OnChildKey(ChildKey key);
  void OnEditChanged();
  void OnEditorLeft();

  ListView List() const { return ListView{Hwnd()}; }
  RECT CellRect(int row, int column) const;
  LRESULT AskParent(EditListCode code, int row, int column, HWND combo = nullptr) const;
  void OpenEditor(int row, int column);
  void Commit();

  int row_ = 0;
  int column_ = 0;
  std::unique_ptr<SubclassedControl> editor_;
  // A closed editor may still be inside a message of its own.
  std::unique_ptr<SubclassedControl> closed_;
};

}  // namespace ftp
