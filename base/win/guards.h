// Guards that take something from Win32 for one scope and put it back at its end.
#pragma once

#include <windows.h>

#include <span>

namespace win {

class Guard {
 protected:
  Guard() = default;
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
};

// Selects a pen, brush, font or bitmap into a device context.
class Selected : Guard {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), earlier_(SelectObject(dc, object)) {}
  ~Selected() { SelectObject(dc_, earlier_); }

 private:
  HDC dc_;
  HGDIOBJ earlier_;
};

// Restores the whole state of a device context.
class SavedDc : Guard {
 public:
  explicit SavedDc(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
  ~SavedDc() { RestoreDC(dc_, level_); }

 private:
  HDC dc_;
  int level_;
};

// The device context of a window's client area, or of the screen.
class WindowDc : Guard {
 public:
  explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() { ReleaseDC(window_, dc_); }

  operator HDC() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The device context for answering WM_PAINT.
class PaintDc : Guard {
 public:
  explicit PaintDc(HWND window) : window_(window) { BeginPaint(window, &paint_); }
  ~PaintDc() { EndPaint(window_, &paint_); }

  operator HDC() const { return paint_.hdc; }
  const RECT& Area() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
};

class WaitCursor : Guard {
 public:
  WaitCursor() : earlier_(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(earlier_); }

 private:
  HCURSOR earlier_;
};

// The contents of a global memory block; empty when the handle is none.
template <class T = BYTE>
class LockedMemory : Guard {
 public:
  explicit LockedMemory(HGLOBAL block) : block_(block), data_(block ? static_cast<T*>(GlobalLock(block)) : nullptr) {}
  ~LockedMemory() {
    if (data_) GlobalUnlock(block_);
  }

  explicit operator bool() const { return data_ != nullptr; }
  T* Get() const { return data_; }
  T* operator->() const { return data_; }
  std::span<T> Span() const { return {data_, data_ ? GlobalSize(block_) / sizeof(T) : 0}; }

 private:
  HGLOBAL block_;
  T* data_;
};

// Holds a Win32 mutex. One whose owner died is taken over.
class MutexLock : Guard {
 public:
  explicit MutexLock(HANDLE mutex, DWORD timeoutMs = INFINITE) {
    const DWORD result = WaitForSingleObject(mutex, timeoutMs);
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) held_ = mutex;
  }
  ~MutexLock() {
    if (held_) ReleaseMutex(held_);
  }

  explicit operator bool() const { return held_ != nullptr; }

 private:
  HANDLE held_ = nullptr;
};

}  // namespace win
