/*
 * Finds the IShellBrowser behind a window and opens folders through it. KnownBrowser attaches the
 * pointer to the window for its own lifetime, and BrowserOf looks there before it asks the window
 * by message.
 */
#include "ftp/common/browser.h"

#include "base/text.h"
#include "base/win/window.h"

namespace ftp {
namespace {

// A window property, so that the engine's copy of this code finds what the extension's has set.
constexpr char kBrowserProperty[] = "Vantorel FTP Browser";

bool IsOfThisProcess(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId();
}

}  // namespace

bool IsExplorerWindow(HWND window) {
  return window && base::EqualsIgnoringCase(win::WindowClassName(window), kExplorerWindowClass);
}

com::Ptr<IShellBrowser> BrowserOf(HWND window) {
  // An interface pointer means nothing in another process, so such windows are refused before
  // either lookup.
  if (!IsOfThisProcess(window)) return nullptr;
  if (const HANDLE known = GetPropA(window, kBrowserProperty)) return static_cast<IShellBrowser*>(known);
  return win::FromParam<IShellBrowser>(SendMessageA(window, kGetShellBrowserMessage, 0, 0));
}

HWND TreeOf(IShellBrowser* browser) {
  HWND tree = nullptr;
  return browser && SUCCEEDED(browser->GetControlWindow(FCW_TREE, &tree)) && IsWindow(tree) ? tree : nullptr;
}

HRESULT OpenInBrowser(HWND window, LPCITEMIDLIST absolute, bool explore) {
  const auto browser = BrowserOf(window);
  if (!browser) return E_UNEXPECTED;
  const bool hasTree = TreeOf(browser.Get()) != nullptr;
  const UINT mode = explore ? SBSP_EXPLOREMODE : SBSP_OPENMODE;
  // The window is reused when its kind fits; exploring from one without a tree asks for a new one.
  return browser->BrowseObject(absolute, mode | (explore == hasTree ? SBSP_DEFBROWSER : SBSP_NEWBROWSER));
}

KnownBrowser::KnownBrowser(HWND window, IShellBrowser* browser) : window_(window) {
  // No reference is added, so the browser must outlive this object.
  SetPropA(window, kBrowserProperty, browser);
}

KnownBrowser::~KnownBrowser() { RemovePropA(window_, kBrowserProperty); }

}  // namespace ftp
