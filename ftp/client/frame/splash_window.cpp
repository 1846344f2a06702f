#include "ftp/client/frame/splash_window.h"

#include <optional>

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "ftp/client/picture/splash_picture.h"

namespace ftp {
namespace {

constexpr char kSplashClass[] = "VantorelFtpSplash";
constexpr UINT_PTR kSplashTimer = 0;
constexpr UINT kSplashTime = 3000;
constexpr int kPaletteVersion = 0x300;
// Far more than any start-up picture needs.
constexpr DWORD kLargestPicture = 16 << 20;

// The picture file, searched for as OpenFile searches: the program's folder, the current folder,
// the system and Windows folders, then the PATH.
std::optional<base::ByteVector> ReadPictureFile(const char* name) {
  OFSTRUCT found{.cBytes = sizeof found};
  const HFILE opened = OpenFile(name, &found, OF_READ);
  if (opened == HFILE_ERROR) return std::nullopt;
  const win::Handle file{reinterpret_cast<HANDLE>(static_cast<INT_PTR>(opened))};
  const DWORD size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE || size > kLargestPicture) return std::nullopt;
  base::ByteVector bytes(size);
  DWORD read = 0;
  if (size && !ReadFile(file, bytes.data(), size, &read, nullptr)) return std::nullopt;
  bytes.resize(read);
  return bytes;
}

}  // namespace

bool CSplashWindow::CreateSplash() {
  bool paletteDisplay = false;
  int depth = 8;
  if (const win::WindowDc screen{nullptr}; screen) {
    depth = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
    paletteDisplay = GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE;
  }
  const auto bytes = ReadPictureFile(depth > 7 ? "vftplog8.bmp" : "vftplog4.bmp");
  if (!bytes) return false;
  auto picture = ReadSplashPicture(*bytes);
  if (!picture) return false;
  picture_ = std::move(picture->block);
  width_ = picture->width;
  height_ = picture->height;
  colours_ = picture->colours;
  bitsOffset_ = picture->bitsOffset;
  const size_t headerSize = bitsOffset_ - static_cast<size_t>(colours_) * 4;
  if (paletteDisplay && colours_) {
    std::vector<BYTE> block(sizeof(LOGPALETTE) + colours_ * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = kPaletteVersion;
    logical->palNumEntries = static_cast<WORD>(colours_);
    const BYTE* table = picture_.data() + headerSize;
    for (int i = 0; i < colours_; ++i) logical->palPalEntry[i] = {table[i * 4 + 2], table[i * 4 + 1], table[i * 4], 0};
    palette_.Reset(CreatePalette(logical));
  }
  Register({.hCursor = LoadCursorA(nullptr, IDC_APPSTARTING), .lpszClassName = kSplashClass});
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width_) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height_) / 2;
  if (!Create({.className = kSplashClass,
               .style = WS_POPUP,
               .exStyle = WS_EX_TOPMOST,
               .x = x,
               .y = y,
               .width = width_ + 1,
               .height = height_ + 1}))
    return false;
  ShowWindow(Hwnd(), SW_SHOWNORMAL);
  UpdateWindow(Hwnd());
  SetTimer(Hwnd(), kSplashTimer, kSplashTime, nullptr);
  return true;
}

void CSplashWindow::Realize(HDC dc, bool invalidate) {
  SelectPalette(dc, palette_, FALSE);
  if (RealizePalette(dc) && invalidate) InvalidateRect(Hwnd(), nullptr, TRUE);
}

LRESULT CSplashWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      const win::PaintDc dc{Hwnd()};
      if (picture_.empty()) return 0;
      if (palette_) Realize(dc, false);
      const auto* info = reinterpret_cast<const BITMAPINFO*>(picture_.data());
      const BYTE* bits = picture_.data() + bitsOffset_;
      StretchDIBits(dc, 0, 0, width_, height_, 0, 0, width_, height_, bits, info, DIB_RGB_COLORS, SRCCOPY);
      return 0;
    }
    case WM_TIMER:
      KillTimer(Hwnd(), wParam);
      ShowWindow(Hwnd(), SW_HIDE);
      DestroyWindow(Hwnd());
      return 0;
    case WM_QUERYNEWPALETTE: {
      if (!palette_) return 0;
      const win::WindowDc dc{Hwnd()};
      Realize(dc, true);
      return 1;
    }
    case WM_PALETTECHANGED: {
      const LRESULT result = Window::OnMessage(message, wParam, lParam);
      if (reinterpret_cast<HWND>(wParam) != Hwnd() && palette_) {
        {
          const win::WindowDc dc{Hwnd()};
          Realize(dc, false);
        }
        // Another window's palette may have moved the colours, whether or not realizing changed any.
        InvalidateRect(Hwnd(), nullptr, TRUE);
      }
      return result;
    }
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
