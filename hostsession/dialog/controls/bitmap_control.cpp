// "Q7bitmap32": shows a bitmap from a file or a resource, at its own size or stretched, with its own palette on
// palette displays; and the start-up picture that uses the same class.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "base/text.h"
#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/control_object.h"
#include "hostsession/dialog/base/placement.h"
#include "hostsession/dialog/dib/dib_reader.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

constexpr DWORD kStretched = 0x8;
constexpr DWORD kNoFrame = kStyle10;
constexpr int kFrame = 2;
constexpr size_t kNameRoom = 260;
constexpr WORD kPaletteVersion = 0x300;

// Finds the file along the Windows search path and reads it whole. A file that cannot be found or
// opened gives no value; an empty file, one of 64 MB or more, or a failed read gives an empty
// vector instead.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& name) {
  char path[262] = "";
  if (!SearchPathA(nullptr, name.c_str(), nullptr, sizeof path, path, nullptr)) return std::nullopt;
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<uint8_t> bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (LONGLONG(64) << 20)) {
    bytes.resize(size_t(size.QuadPart));
    DWORD read = 0;
    if (!::ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr)) read = 0;
    // Cuts the buffer to what was really read, so that a short read does not leave zero bytes at
    // the end that look like file data.
    bytes.resize(read);
  }
  CloseHandle(file);
  return bytes;
}

// The bytes from an address to the end of the committed memory region that holds it; 0 for no readable memory.
SIZE_T ReadableBytes(const void* address) {
  MEMORY_BASIC_INFORMATION region{};
  if (!address || !VirtualQuery(address, &region, sizeof region) || region.State != MEM_COMMIT) return 0;
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  // Touching a guard page raises an exception even when its protection is otherwise readable, so
  // such a region counts as unreadable.
  if (!(region.Protect & kReadable) || (region.Protect & PAGE_GUARD)) return 0;
  const auto* base = static_cast<const char*>(region.BaseAddress);
  // The region's base lies at or below the address: a region of 0x3000 bytes at 0x10000 leaves
  // 0x2F00 for the address 0x10100.
  return region.RegionSize - SIZE_T(static_cast<const char*>(address) - base);
}

}  // namespace

// SetName and SetResource both fill dib_ and end in Show, which derives the device bitmap, the
// palette and, for an unstretched control, the window size from it. OnPaint then draws the DIB
// itself when stretched and the device bitmap otherwise.
class BitmapControl : public ControlObject {
 public:
  DWORD OwnStyleBits() const override { return kStretched; }
  explicit BitmapControl(HWND window) : ControlObject(window, ControlType::Bitmap) {}
  ~BitmapControl() override {
    if (device_) DeleteObject(device_);
    if (palette_) DeleteObject(palette_);
  }

  void OnCreate(const CREATESTRUCTA& creation) override {
    ControlObject::OnCreate(creation);
    Inner();
  }

  void SetName(const char* name) {
    name_ = std::string{name ? name : ""}.substr(0, kNameRoom - 1);
    // Dropped before the file is read, so that a file that cannot be read leaves no picture
    // instead of the previous one.
    dib_.reset();
    if (const auto bytes = ReadFile(name_)) dib_ = ReadDibFile(*bytes);
    Show();
  }

  void SetResource(HGLOBAL resource, DWORD size) {
    if (!resource) return;
    const void* memory = LockResource(resource);
    if (!memory) return;
    // The size bounds the reader, because the memory itself does not say where the resource ends.
    dib_ = ReadPackedDib({static_cast<const uint8_t*>(memory), size});
    Show();
  }

  LRESULT OnPaint(UINT, WPARAM, LPARAM) override {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window_, &paint);
    // Restoring this state deselects the palette again, whichever branch below selected it.
    const int saved = SaveDC(dc);
    RECT meet;
    if (StyleFlag(kStretched)) {
      if (dib_ && IntersectRect(&meet, &paint.rcPaint, &rect_)) {
        if (palette_) {
          SelectPalette(dc, palette_, FALSE);
          RealizePalette(dc);
        }
        // COLORONCOLOR drops surplus rows and columns when shrinking; the default mode combines
        // their pixels bit by bit, which distorts colours.
        SetStretchBltMode(dc, COLORONCOLOR);
        const auto* info = reinterpret_cast<const BITMAPINFO*>(dib_->packed.data());
        // The pixels follow the header and the colour table of four bytes an entry: 256 colours
        // put them 1024 bytes after the header.
        const uint8_t* bits = dib_->packed.data() + kInfoHeaderSize + dib_->colourCount * 4;
        StretchDIBits(dc, inner_.left, inner_.top, inner_.right - inner_.left, inner_.bottom - inner_.top, 0, 0,
                      dib_->width, std::abs(dib_->height), bits, info, DIB_RGB_COLORS, SRCCOPY);
      }
    } else if (device_) {
      const HDC memory = CreateCompatibleDC(dc);
      if (palette_) {
        SelectPalette(dc, palette_, FALSE);
        RealizePalette(dc);
        SelectPalette(memory, palette_, FALSE);
        RealizePalette(memory);
      }
      const HGDIOBJ before = SelectObject(memory, device_);
      // A framed picture starts at 2, 2, inside the border; Show has made the window larger by the
      // same amount on each side.
      const int offset = StyleFlag(kNoFrame) ? 0 : kFrame;
      BitBlt(dc, offset, offset, size_.cx, size_.cy, memory, 0, 0, SRCCOPY);
      // The bitmap must leave the memory DC, since Show or the destructor deletes it later and a
      // selected bitmap cannot be deleted.
      SelectObject(memory, before);
      DeleteDC(memory);
    } else {
      FillRect(dc, &paint.rcPaint, HBRUSH(GetStockObject(BLACK_BRUSH)));
    }
    RestoreDC(dc, saved);
    if (!StyleFlag(kNoFrame)) DrawFrame(dc, rect_, 0, 0);
    EndPaint(window_, &paint);
    return 0;
  }

  LRESULT ParentMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    // Windows sends the palette messages to top-level windows, so a child control depends on its
    // parent for them. Intercept handles those that reach the control itself.
    if (message == WM_QUERYNEWPALETTE || message == WM_PALETTECHANGED) return Palette(message, wParam);
    return ControlObject::ParentMessage(window, message, wParam, lParam);
  }

  LRESULT DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Done at WM_DESTROY because ReleasePalette still needs the window for its DC; the palette
    // handle itself lives until the destructor.
    if (message == WM_DESTROY && palette_) ReleasePalette();
    return ControlObject::DefaultMessage(message, wParam, lParam);
  }

  // Unlike a plain static, the control can be clicked.
  bool Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_QUERYNEWPALETTE || message == WM_PALETTECHANGED) {
      result = Palette(message, wParam);
      return true;
    }
    if (message == WM_NCHITTEST) {
      result = DefWindowProcA(window_, message, wParam, lParam);
      return true;
    }
    return false;
  }

 private:
  // Takes the frame's two pixels off each side of the control's rectangle, so 100 by 60 leaves 96
  // by 56 for a stretched picture.
  void Inner() {
    UpdateRect();
    inner_ = rect_;
    InflateRect(&inner_, -kFrame, -kFrame);
  }

  // Rebuilds what is drawn from dib_. The old device bitmap goes first, so without a DIB an
  // unstretched control has nothing to copy and paints black.
  void Show() {
    if (device_) DeleteObject(device_);
    device_ = nullptr;
    if (!dib_) return;
    const HDC dc = GetDC(window_);
    if (palette_) DeleteObject(palette_);
    palette_ = nullptr;
    if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) && dib_->colourCount > 0) {
      // LOGPALETTE already holds one entry, so the storage has room for one more than the colour
      // count.
      std::vector<uint8_t> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * dib_->colourCount);
      auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
      logical->palVersion = kPaletteVersion;
      logical->palNumEntries = WORD(dib_->colourCount);
      const uint8_t* table = dib_->packed.data() + kInfoHeaderSize;
      for (uint32_t i = 0; i < dib_->colourCount; ++i) {
        // The DIB's table stores blue, green, red and a spare byte, while a palette entry wants
        // red first: the bytes 10, 20, 30, 0 become red 30, green 20, blue 10.
        logical->palPalEntry[i] = {table[i * 4 + 2], table[i * 4 + 1], table[i * 4], 0};
      }
      palette_ = CreatePalette(logical);
      // The palette has to be realized in this DC before CreateDIBitmap, which matches the DIB's
      // colours to the palette selected there.
      SelectPalette(dc, palette_, FALSE);
      RealizePalette(dc);
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib_->packed.data());
    const uint8_t* bits = dib_->packed.data() + kInfoHeaderSize + dib_->colourCount * 4;
    device_ = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    ReleaseDC(window_, dc);
    // The DIB is kept, so that a stretched control can draw it.
    size_ = {dib_->width, std::abs(dib_->height)};
    if (!StyleFlag(kStretched)) {
      if (StyleFlag(kNoFrame)) {
        // A frameless window is put at 0, 0 as well as sized; a framed one keeps its place, and a
        // 100 by 50 picture makes it 104 by 54.
        SetWindowPos(window_, nullptr, 0, 0, size_.cx, size_.cy, SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        SetWindowPos(window_, nullptr, 0, 0, size_.cx + 2 * kFrame, size_.cy + 2 * kFrame,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      Inner();
    }
    InvalidateRect(window_, nullptr, TRUE);
  }

  LRESULT Palette(UINT message, WPARAM wParam) {
    // The window that caused WM_PALETTECHANGED is named in wParam. Realizing again in answer to
    // its own change could set off an endless round of these messages.
    if (!palette_ || (message == WM_PALETTECHANGED && HWND(wParam) == window_)) return 0;
    const HDC dc = GetDC(window_);
    const HPALETTE before = SelectPalette(dc, palette_, FALSE);
    const UINT changed = RealizePalette(dc);
    // A nonzero count means that system palette entries changed, so the pixels on screen have to
    // be drawn again with the new mapping.
    if (changed) {
      InvalidateRect(window_, nullptr, TRUE);
      UpdateWindow(window_);
    }
    SelectPalette(dc, before, TRUE);
    ReleaseDC(window_, dc);
    return LRESULT(changed);
  }

  // Realizes a palette of one black entry and then the DC's former one in place of the picture's
  // colours, and tells the desktop window of the change with this window as its cause.
  void ReleasePalette() {
    LOGPALETTE black{kPaletteVersion, 1, {{0, 0, 0, 0}}};
    const HPALETTE single = CreatePalette(&black);
    const HDC dc = GetDC(window_);
    const HPALETTE before = SelectPalette(dc, single, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, before, TRUE);
    RealizePalette(dc);
    ReleaseDC(window_, dc);
    DeleteObject(single);
    SendMessageA(GetDesktopWindow(), WM_PALETTECHANGED, WPARAM(window_), 0);
  }

  std::string name_;
  std::optional<Dib> dib_;
  HBITMAP device_ = nullptr;
  HPALETTE palette_ = nullptr;
  SIZE size_{};
  RECT inner_{};
};

ControlObject* MakeBitmapControl(HWND window) { return new BitmapControl(window); }

extern "C" {

void WINAPI bmSetBitmapName(HWND window, const char* name) {
  if (auto* control = GetControl<BitmapControl>(window)) control->SetName(name);
}

// Passes the exact resource size on, whereas bmSetBitmap has only a handle. A missing module or
// bitmap leaves the control as it was.
void WINAPI bmCreateBitmap(HWND window, HMODULE module, UINT id) {
  auto* control = GetControl<BitmapControl>(window);
  if (!control || !module) return;
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
  if (!found) return;
  control->SetResource(LoadResource(module, found), SizeofResource(module, found));
}

void WINAPI bmSetBitmap(HWND window, HGLOBAL resource) {
  auto* control = GetControl<BitmapControl>(window);
  if (!control || !resource) return;
  // A loaded resource carries no size of its own, so the reader is bounded by the readable memory it lies in.
  control->SetResource(resource, DWORD(std::min<SIZE_T>(ReadableBytes(LockResource(resource)), MAXDWORD)));
}

// Returns the window, or null when it cannot be created. With an owner it is a child at 0, 0;
// without one it is a top-level window centred at the end.
HWND WINAPI bmCreateStartScreen(const char* name, HWND owner) {
  const HWND window =
      owner ? CreateWindowExA(0, "Q7bitmap32", "", WS_CHILD | WS_DLGFRAME, 0, 0, 0, 0, owner, nullptr, nullptr, nullptr)
            : CreateWindowExA(0, "Q7bitmap32", "", WS_OVERLAPPED | WS_DLGFRAME, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
  if (!window) return nullptr;
  // An overlapped window is given a title bar on creation. WS_BORDER and WS_DLGFRAME together make
  // up that caption style, so clearing both removes it, and SWP_FRAMECHANGED below makes Windows
  // recompute the client area.
  SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) & ~LONG_PTR(WS_BORDER | WS_DLGFRAME));
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  // Set before the picture is loaded, because Show reads the flag to decide the window's size.
  vcSetStyle(window, vcGetStyle(window) | kNoFrame);
  bmSetBitmapName(window, name);
  // Centring comes after loading, when the window has the picture's size.
  if (!owner) CentreWindow(window, nullptr);
  ShowWindow(window, SW_SHOW);
  return window;
}

}  // extern "C"

}  // namespace q7dlg
