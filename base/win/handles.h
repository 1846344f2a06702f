// An owner for each kind of Win32 handle. An owner converts to its handle, so it is passed to Win32 as it is.
#pragma once

#include <windows.h>

#include <utility>

namespace win {

template <class T, auto Close>
class Owner {
 public:
  Owner() = default;
  // INVALID_HANDLE_VALUE is taken as "none", so that every owner is tested in the same way.
  explicit Owner(T handle) { Reset(handle); }
  Owner(Owner&& other) noexcept : handle_(other.Release()) {}
  Owner& operator=(Owner&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~Owner() { Reset(); }

  operator T() const { return handle_; }
  T Get() const { return handle_; }
  T Release() { return std::exchange(handle_, nullptr); }

  void Reset(T handle = nullptr) {
    if (handle == INVALID_HANDLE_VALUE) handle = nullptr;
    if (const T earlier = std::exchange(handle_, handle)) Close(earlier);
  }

  // For a function that returns the handle through a pointer.
  T* Put() {
    Reset();
    return &handle_;
  }

 private:
  T handle_ = nullptr;
};

using Handle = Owner<HANDLE, CloseHandle>;
using FindHandle = Owner<HANDLE, FindClose>;
using MappedView = Owner<void*, UnmapViewOfFile>;
using Library = Owner<HMODULE, FreeLibrary>;
using GlobalMemory = Owner<HGLOBAL, GlobalFree>;
using LocalMemory = Owner<HLOCAL, LocalFree>;
using ServiceHandle = Owner<SC_HANDLE, CloseServiceHandle>;

using OwnedWindow = Owner<HWND, DestroyWindow>;
using Menu = Owner<HMENU, DestroyMenu>;
using Icon = Owner<HICON, DestroyIcon>;
using Cursor = Owner<HCURSOR, DestroyCursor>;
using Accelerators = Owner<HACCEL, DestroyAcceleratorTable>;
using Hook = Owner<HHOOK, UnhookWindowsHookEx>;

using Dc = Owner<HDC, DeleteDC>;
using Bitmap = Owner<HBITMAP, DeleteObject>;
using Brush = Owner<HBRUSH, DeleteObject>;
using Font = Owner<HFONT, DeleteObject>;
using Palette = Owner<HPALETTE, DeleteObject>;
using Pen = Owner<HPEN, DeleteObject>;
using Region = Owner<HRGN, DeleteObject>;

}  // namespace win
