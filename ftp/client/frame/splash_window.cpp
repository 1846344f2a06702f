#include "ftp/client/frame/splash_window.h"

#include <fstream>

#include "base/byte_reader.h"
#include "base/win/guards.h"
#include "base/win/module.h"

namespace ftp {
namespace {

constexpr char kSplashClass[] = "VantorelFtpSplash";
constexpr UINT_PTR kSplashTimer = 0;
constexpr UINT kSplashTime = 3000;
constexpr uint16_t kBitmapMark = 0x4D42;  // "BM"
constexpr size_t kFileHeaderSize = 14;
constexpr int kPaletteVersion = 0x300;

}  // namespace

bool CSplashWindow::CreateSplash() {
  bool paletteDisplay = false;
  int depth = 8;
  if (const win::WindowDc screen{nullptr}; screen) {
    depth = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
    paletteDisplay = GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE;
  }
  // Beside the program only: the current folder is the download folder.
  const std::string file = win::ProgramFolder() + "\\" + (depth > 7 ? "vftplog8.bmp" : "vftplog4.bmp");
  std::ifstream in{file, std::ios::binary};
  if (!in) return false;
  std::vector<BYTE> header(kFileHeaderSize);
  if (!in.read(reinterpret_cast<char*>(header.data()), kFileHeaderSize)) return false;
  base::ByteReader fileHeader{header};
  const uint16_t mark = fileHeader.U16();
  const uint32_t size = fileHeader.U32();
  if (!fileHeader || mark != kBitmapMark || size <= kFileHeaderSize + sizeof(BITMAPINFOHEADER)) return false;
  picture_.resize(size - kFileHeaderSize);
  if (!in.read(reinterpret_cast<char*>(picture_.data()), static_cast<std::streamsize>(picture_.size()))) return false;
  base::ByteReader info{picture_};
  const uint32_t headerSize = info.U32();
  width_ = static_cast<int32_t>(info.U32());
  height_ = static_cast<int32_t>(info.U32());
  info.U16();
  const uint16_t bits = info.U16();
  info.Skip(4 * 4);
  const uint32_t used = info.U32();
  colours_ = used ? static_cast<int>(used) : bits && bits <= 8 ? 1 << bits : 0;
  // A colour table that runs past the data makes the file damaged.
  if (!info || headerSize + static_cast<size_t>(colours_) * 4 > picture_.size() || width_ <= 0 || height_ <= 0)
    return false;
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
      const BYTE* bits = picture_.data() + info->bmiHeader.biSize + colours_ * 4;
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
    case WM_PALETTECHANGED:
      if (reinterpret_cast<HWND>(wParam) != Hwnd() && palette_) {
        const win::WindowDc dc{Hwnd()};
        Realize(dc, true);
      }
      return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
