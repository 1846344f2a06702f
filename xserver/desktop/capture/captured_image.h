// A picture on its way to the clipboard, a file or the printer.
#pragma once

#include <optional>

#include "base/bytes.h"
#include "base/win/handles.h"

namespace xserver {

struct CapturedImage {
  const BITMAPINFO& Info() const { return *reinterpret_cast<const BITMAPINFO*>(dib.data()); }
  // Where the pixels begin.
  size_t BitsOffset() const { return dib.size() - Info().bmiHeader.biSizeImage; }

  base::ByteVector dib;  // header, colour table and pixels
  win::Bitmap bitmap;
  win::Palette palette;  // on a palette display only
};

// Makes the device-independent form of a bitmap that no device context holds. A failure has been reported.
std::optional<CapturedImage> BitmapToDib(win::Bitmap bitmap);

}  // namespace xserver
