/*
 * Draws a button's stored picture on a square of the list's size and adds that square to the image
 * list, with one colour keyed out as transparent. The list and the pictures added to it must be
 * made with the same `large`, since both take their side from it.
 */
#include "terminal/companions/tbrk6x/button_pictures.h"

#include <algorithm>

#include "base/win/guards.h"
#include "terminal/companions/tbrk6x/packed_bitmap.h"

namespace terminal::tbrk {
namespace {

constexpr int kSmallSide = 20;
constexpr int kLargeSide = 30;
constexpr COLORREF kTransparent = RGB(192, 192, 192);

int SideOf(bool large) { return large ? kLargeSide : kSmallSide; }

}  // namespace

ImageList MakeImageList(bool large) {
  return ImageList{ImageList_Create(SideOf(large), SideOf(large), ILC_COLOR24 | ILC_MASK, 0, 8)};
}

int AddButtonPicture(HIMAGELIST list, const ToolbarButton& button, bool large) {
  // The wanted size is preferred and the other one stands in when it is empty.
  const bool useLarge = large ? !button.largePicture.empty() : button.smallPicture.empty();
  const auto picture = DecodePackedBitmap(useLarge ? button.largePicture : button.smallPicture);
  if (!picture) return I_IMAGENONE;

  // A picture of about the right size is centred, any other is scaled.
  const int side = SideOf(large);
  const int longest = std::max(picture->width, picture->height);
  // With a side of 20, a longest edge of 16 to 20 keeps its size. A 32 by 16 picture is scaled to
  // 20 by 10.
  const int shown = longest <= side && longest > side * 3 / 4 ? longest : side;
  const int width = picture->width * shown / longest;
  const int height = picture->height * shown / longest;
  const win::WindowDc screen;
  const win::Bitmap bitmap{CreateCompatibleBitmap(screen, side, side)};
  {
    const win::Dc dc{CreateCompatibleDC(screen)};
    const win::Selected selected(dc, bitmap);
    const RECT whole{0, 0, side, side};
    FillRect(dc, &whole, win::Brush{CreateSolidBrush(kTransparent)});
    const BITMAPINFO format{.bmiHeader = {sizeof(BITMAPINFOHEADER), picture->width, picture->height, 1, 32}};
    // This mode drops pixels instead of blending them, so the transparent colour stays exact and
    // can be masked.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, (side - width) / 2, (side - height) / 2, width, height, 0, 0, picture->width, picture->height,
                  picture->pixels.data(), &format, DIB_RGB_COLORS, SRCCOPY);
  }
  // The bitmap must no longer be selected into a device context here, hence the inner block above.
  return ImageList_AddMasked(list, bitmap, kTransparent);
}

}  // namespace terminal::tbrk
