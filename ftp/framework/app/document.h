// The data that a program's views show, and the hints by which it tells them of a change.
#pragma once

#include <windows.h>

#include <vector>

#include "ftp/framework/app/command_target.h"

namespace ftp {

class View;

class Document : public CommandTarget {
 public:
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // In the order in which they were made.
  const std::vector<View*>& Views() const { return views_; }
  // Every view but the sender hears of the hint; `object` belongs to the caller.
  void UpdateAllViews(View* sender, LPARAM hint = 0, void* object = nullptr) const;

  template <class Wanted>
  Wanted* FindView() const {
    for (View* view : views_)
      if (auto* wanted = dynamic_cast<Wanted*>(view)) return wanted;
    return nullptr;
  }

 private:
  friend class View;

  std::vector<View*> views_;
};

}  // namespace ftp
