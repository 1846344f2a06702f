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
 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace ftp
