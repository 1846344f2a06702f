// What Windows holds for one X font: its font file, and the GDI fonts made from it or from a native face.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "base/win/handles.h"

namespace xserver {

// The description of the installed face of that name, in any case.
std::optional<LOGFONTA> EnumWinFonts(const std::string& faceName);

class WinFontResources {
 public:
  WinFontResources() = default;
  WinFontResources(const WinFontResources&) = delete;
  WinFontResources& operator=(const WinFontResources&) = delete;
  ~WinFontResources();

  // Adds a converted font file to Windows for the life of this object. Its faces are named after the file.
  bool AddFile(const std::string& path);
  // Whether the file is deleted at the end too.
  void SetTemporary(bool temporary) { temporary_ = temporary; }
  std::string FaceName(unsigned row) const;

  HFONT CreateSingleFont(const LOGFONTA& description);

  void PrepareRows(unsigned firstRow, unsigned count);
  HFONT RowFont(unsigned row);
  void CountRowUse(unsigned row, size_t characters);
  static bool TrimRowFonts();

 private:
  struct RowFontEntry {
    void Free();

    win::Font font;
    int64_t weight = 0;
    std::list<RowFontEntry*>::iterator place;  // in heldRows_, while there is a font
  };

  RowFontEntry* FindRow(unsigned row) { return row - firstRow_ < rows_.size() ? &rows_[row - firstRow_] : nullptr; }

  static inline std::list<RowFontEntry*> heldRows_;  // of all fonts, the lowest weight first
  static inline size_t multiRowFonts_ = 0;

  std::string file_;
  bool temporary_ = false;
  win::Font singleFont_;
  unsigned firstRow_ = 0;
  std::vector<RowFontEntry> rows_;
};

}  // namespace xserver
