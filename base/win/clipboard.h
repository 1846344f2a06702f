// The clipboard, and the global memory blocks that it and OLE data transfer use.
#pragma once

#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/win/guards.h"
#include "base/win/handles.h"

namespace win {

GlobalMemory CopyToGlobal(base::ByteSpan bytes, UINT flags = GMEM_MOVEABLE);
base::ByteVector CopyFromGlobal(HGLOBAL block);

// Keeps the clipboard open. Opening waits briefly for another program to let go of it.
class Clipboard : Guard {
 public:
  explicit Clipboard(HWND owner);
  ~Clipboard();

  explicit operator bool() const { return open_; }

  std::optional<base::ByteVector> Get(UINT format) const;
  bool Set(UINT format, base::ByteSpan bytes) const;

 private:
  bool open_ = false;
};

std::optional<std::string> ClipboardText(HWND owner);
// Replaces all that the clipboard holds.
bool SetClipboardText(HWND owner, const std::string& text);

}  // namespace win
