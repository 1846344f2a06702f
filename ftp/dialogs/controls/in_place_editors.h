// An edit and a combo box that lie over a list and report keys to it with the child-key message.
#pragma once

#include "ftp/framework/child_key.h"
#include "ftp/framework/subclass.h"

namespace ftp {

enum class ChildKey : WPARAM {
  Tab = 1,
  ShiftTab = 2,
  Enter = 3,
  Escape = 4,
  Focused = 6,  // comes with the edit's line in place of its id
};

// The parent may destroy either editor while it hears of a key.
class CChildKeyEdit final : public SubclassedControl {
 public:
  explicit CChildKeyEdit(int line = 0) : line_(line) {}

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  int line_;
};

class CChildKeyComboBox final : public SubclassedControl {
 public:
  // A drop-down combo box keeps the focus in an edit of its own, whose keys it reports as its own. Called
  // once the combo box is made.
  void ReportKeysOfItsEdit();

 private:
  // The edit inside the combo box.
  class ItsEdit final : public SubclassedControl {
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  };

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  ItsEdit edit_;
};

}  // namespace ftp
