// A window whose messages go to a C++ object, and small operations on any window.
#pragma once

#include <windows.h>

#include <string>

namespace win {

class Window {
 public:
  struct Creation {
    const char* className;
    std::string title;
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    int childId = 0;
  };

  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  // Destroys the window if it still exists; its last messages no longer reach the object.
  virtual ~Window();

  // Registers a class for such windows, filling in the procedure and the instance. True also when it exists already.
  static bool Register(WNDCLASSA windowClass);

  // Registers a plain class with an arrow cursor first, if there is none of that name.
  bool Create(const Creation& creation);
  void Destroy();

  HWND Hwnd() const { return window_; }

 protected:
  // Overrides pass on to this what they do not handle.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The window is gone; the object may delete itself here.
  virtual void OnFinalMessage() {}

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

  HWND window_ = nullptr;
};

std::string WindowText(HWND window);
std::string WindowClassName(HWND window);
RECT ClientRect(HWND window);
RECT WindowRect(HWND window);
constexpr int Width(const RECT& rect) { return rect.right - rect.left; }
constexpr int Height(const RECT& rect) { return rect.bottom - rect.top; }

// Centres a window over its visible owner or else the screen, inside the work area.
void CentreWindow(HWND window);
// The same over another window, when that is visible.
void CentreWindowOver(HWND window, HWND over);

// Dispatches the messages that are waiting. False when WM_QUIT was among them; it is left for the outer loop.
bool PumpMessages();

// Pointers as message parameters and back.
template <class T>
LPARAM ToParam(T* pointer) {
  return reinterpret_cast<LPARAM>(pointer);
}
template <class T>
T* FromParam(LPARAM parameter) {
  return reinterpret_cast<T*>(parameter);
}

}  // namespace win
