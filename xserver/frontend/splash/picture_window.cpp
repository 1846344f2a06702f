#include "xserver/frontend/splash/picture_window.h"

#include <cstdlib>
#include <vector>

#include "base/win/files.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "xserver/frontend/splash/splash_window.h"

namespace xserver {
namespace {

constexpr char kPictureClass[] = "picture";
constexpr UINT kLoadPicture = WM_USER + 1;  // 1025: wParam the resource id, lParam the file or null
constexpr UINT kFreePicture = WM_USER + 2;  // 1026
constexpr int kBitmapSlot = 0;
constexpr int kPaletteSlot = sizeof(LONG_PTR);
constexpr int kPaletteCaps = RC_PALETTE;
constexpr WORD kPaletteVersion = 0x300;

// Style bits of a picture window without parent.
constexpr DWORD kCentreAfterLoading = 0x1;
constexpr DWORD kSizeToBitmap = 0x2;

HBITMAP BitmapOf(HWND window) { return reinterpret_cast<HBITMAP>(GetWindowLongPtrA(window, kBitmapSlot)); }
HPALETTE PaletteOf(HWND window) { return reinterpret_cast<HPALETTE>(GetWindowLongPtrA(window, kPaletteSlot)); }

void FreePicture(HWND window) {
  if (HBITMAP bitmap = BitmapOf(window)) DeleteObject(bitmap);
  if (HPALETTE palette = PaletteOf(window)) DeleteObject(palette);
  SetWindowLongPtrA(window, kBitmapSlot, 0);
  SetWindowLongPtrA(window, kPaletteSlot, 0);
}

bool IsPaletteDevice(HDC dc) { return (GetDeviceCaps(dc, RASTERCAPS) & kPaletteCaps) != 0; }

HPALETTE PaletteFor(const Dib& dib) {
  if (dib.colours == 0) return nullptr;
  std::vector<uint8_t> storage(sizeof(LOGPALETTE) + dib.colours * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
  palette->palVersion = kPaletteVersion;
  palette->palNumEntries = static_cast<WORD>(dib.colours);
  const base::ByteSpan table = dib.ColourTable();
  for (uint32_t entry = 0; entry < dib.colours; ++entry) {
    // The colour table holds blue, green, red and a reserved byte.
    palette->palPalEntry[entry] = {table[entry * 4 + 2], table[entry * 4 + 1], table[entry * 4], 0};
  }
  return CreatePalette(palette);
}

bool LoadPicture(HWND window, int resourceId, const char* file) {
  const auto dib = file ? LoadDibFile(file) : LoadDibResource(resourceId, GetModuleHandleA(nullptr));
  if (!dib) return false;
  FreePicture(window);
  const win::WindowDc screen{nullptr};
  HPALETTE palette = IsPaletteDevice(screen) ? PaletteFor(*dib) : nullptr;
  if (palette) {
    SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);
  }
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib->block.data());
  HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, dib->Bits().data(), info, DIB_RGB_COLORS);
  SetWindowLongPtrA(window, kBitmapSlot, reinterpret_cast<LONG_PTR>(bitmap));
  SetWindowLongPtrA(window, kPaletteSlot, reinterpret_cast<LONG_PTR>(palette));
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
  if (style & kSizeToBitmap)
    SetWindowPos(window, nullptr, 0, 0, dib->width, std::abs(dib->height), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (style & kCentreAfterLoading) win::CentreWindow(window);
  InvalidateRect(window, nullptr, TRUE);
  return bitmap != nullptr;
}

void Paint(HWND window) {
  const win::PaintDc paint{window};
  const RECT client = win::ClientRect(window);
  HBITMAP bitmap = BitmapOf(window);
  if (!bitmap) {
    FillRect(paint, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return;
  }
  const win::Dc memory{CreateCompatibleDC(paint)};
  const win::Selected picture{memory, bitmap};
  if (HPALETTE palette = PaletteOf(window)) {
    SelectPalette(memory, palette, FALSE);
    RealizePalette(memory);
    SelectPalette(paint, palette, FALSE);
    RealizePalette(paint);
  }
  BITMAP size{};
  GetObjectA(bitmap, sizeof size, &size);
  SetStretchBltMode(paint, COLORONCOLOR);
  StretchBlt(paint, 0, 0, client.right, client.bottom, memory, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
}

LRESULT RealizeOwnPalette(HWND window, bool repaintOnChange) {
  HPALETTE palette = PaletteOf(window);
  if (!palette) return 0;
  const win::WindowDc dc{window};
  SelectPalette(dc, palette, FALSE);
  const UINT changed = RealizePalette(dc);
  if (changed && repaintOnChange) InvalidateRect(window, nullptr, TRUE);
  return changed;
}

LRESULT CALLBACK PictureProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SetWindowLongPtrA(window, kBitmapSlot, 0);
      SetWindowLongPtrA(window, kPaletteSlot, 0);
      return 0;
    case WM_DESTROY:
    case kFreePicture:
      FreePicture(window);
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      DestroySplashWindow();
      return 0;
    case WM_LBUTTONDBLCLK:
      if (HWND parent = GetParent(window)) {
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        MapWindowPoints(window, parent, &point, 1);
        PostMessageA(parent, message, wParam, MAKELPARAM(point.x, point.y));
      }
      return 0;
    case WM_QUERYNEWPALETTE:
      return RealizeOwnPalette(window, true);
    case WM_PALETTECHANGED:
      if (reinterpret_cast<HWND>(wParam) != window) {
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
          RealizeOwnPalette(window, false);
          const win::WindowDc dc{window};
          UpdateColors(dc);
        } else {
          RealizeOwnPalette(window, true);
        }
      }
      return 0;
    case WM_ERASEBKGND:
      return 0;
    case kLoadPicture:
      return LoadPicture(window, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool RegisterPictureClass(HINSTANCE instance) {
  WNDCLASSA existing;
  if (GetClassInfoA(instance, kPictureClass, &existing)) return true;
  const WNDCLASSA pictureClass{.style = CS_DBLCLKS,
                               .lpfnWndProc = &PictureProcedure,
                               .cbWndExtra = 2 * sizeof(LONG_PTR),
                               .hInstance = instance,
                               .hIcon = LoadIconA(nullptr, IDI_APPLICATION),
                               .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                               .lpszClassName = kPictureClass};
  return RegisterClassA(&pictureClass) != 0;
}

}  // namespace

HWND CreatePictureWindow(const char* file, int resourceId, HINSTANCE instance, HWND parent, const RECT* place) {
  if (!RegisterPictureClass(instance)) return nullptr;
  HWND window = nullptr;
  if (parent) {
    const RECT area = place ? *place : win::ClientRect(parent);
    window = CreateWindowExA(0, kPictureClass, "", WS_CHILD, area.left, area.top, win::Width(area), win::Height(area),
                             parent, nullptr, instance, nullptr);
  } else {
    window = CreateWindowExA(WS_EX_TOOLWINDOW, kPictureClass, "", WS_POPUP | kCentreAfterLoading | kSizeToBitmap, 0, 0,
                             0, 0, nullptr, nullptr, instance, nullptr);
  }
  if (!window) return nullptr;
  if (!SendMessageA(window, kLoadPicture, resourceId, reinterpret_cast<LPARAM>(file))) {
    DestroyWindow(window);
    UnregisterClassA(kPictureClass, instance);
    return nullptr;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  return window;
}

void DestroyPictureWindow(HWND window) {
  if (!IsWindow(window)) return;
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  ShowWindow(window, SW_HIDE);
  DestroyWindow(window);
  UnregisterClassA(kPictureClass, instance);
}

std::optional<Dib> LoadDibFile(const std::string& path) {
  constexpr size_t kLargestPictureFile = 64 << 20;
  const auto bytes = win::ReadWholeFile(path, kLargestPictureFile);
  return bytes ? ReadDibFile(*bytes) : std::nullopt;
}

std::optional<Dib> LoadDibResource(int id, HINSTANCE instance) {
  const base::ByteSpan bytes = win::ResourceBytes(instance, MAKEINTRESOURCEA(id), RT_BITMAP);
  return bytes.empty() ? std::nullopt : ReadDibResource(bytes);
}

}  // namespace xserver
