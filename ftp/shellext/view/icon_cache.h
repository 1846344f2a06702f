// A view's two image lists, in which equal icons are stored once.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <map>
#include <string>

#include "base/win/handles.h"

namespace ftp {

class IconCache {
 public:
  static constexpr int kDefaultImage = 0;

  IconCache();

  HIMAGELIST Large() const { return large_; }
  HIMAGELIST Small() const { return small_; }
  int ImageOf(IShellFolder& folder, LPCITEMIDLIST item);

 private:
  static void Destroy(HIMAGELIST images) { ImageList_Destroy(images); }
  using ImageList = win::Owner<HIMAGELIST, Destroy>;

  // -1 unless both lists take their icon under the same index.
  int Add(HICON large, HICON little);

  ImageList large_;
  ImageList small_;
  std::map<std::tuple<std::string, int, UINT>, int> images_;  // by file, index and flags
};

}  // namespace ftp
