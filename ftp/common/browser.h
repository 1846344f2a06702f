// The shell's browser windows, as the FTP namespace sees them.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include "base/com/ptr.h"

namespace ftp {

inline constexpr char kExplorerWindowClass[] = "ExploreWClass";
// A browser window answers this with its IShellBrowser, without adding a reference.
inline constexpr UINT kGetShellBrowserMessage = WM_USER + 7;

// One with a folder tree, as against a single-folder window.
bool IsExplorerWindow(HWND window);
// Empty for a window that is no browser.
com::Ptr<IShellBrowser> BrowserOf(HWND window);
// Null when the browser has none.
HWND TreeOf(IShellBrowser* browser);

// Exploring happens in a window with a tree and opening in one without; a new one if need be.
HRESULT OpenInBrowser(HWND window, LPCITEMIDLIST absolute, bool explore);

// Tells BrowserOf of a browser that shows one of our views. Not every shell answers the message.
class KnownBrowser {
 public:
  KnownBrowser(HWND window, IShellBrowser* browser);
  KnownBrowser(const KnownBrowser&) = delete;
  KnownBrowser& operator=(const KnownBrowser&) = delete;
  ~KnownBrowser();

 private:
  HWND window_;
};

}  // namespace ftp
