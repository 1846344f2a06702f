#include "xserver/desktop/input/ime.h"

#include <ime.h>
#include <imm.h>
#include <winnls32.h>

#include <optional>

#include "base/win/clipboard.h"
#include "base/win/guards.h"
#include "base/win/module.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/clipboard/ime_paste.h"
#include "xserver/desktop/desktop_state.h"

namespace xserver {
namespace {

struct InputMethod {
  template <class Function>
  Function* Bind(HMODULE library, const char* name) {
    Function* function = win::FindExport<Function>(library, name);
    complete &= function != nullptr;
    return function;
  }

  bool complete = true;
  win::Library user = win::LoadSystemLibrary("USER32.DLL");
  win::Library imm = win::LoadSystemLibrary("IMM32.DLL");
  decltype(&WINNLSEnableIME) enable = Bind<decltype(WINNLSEnableIME)>(user, "WINNLSEnableIME");
  decltype(&SendIMEMessageExA) sendMessage = Bind<decltype(SendIMEMessageExA)>(user, "SendIMEMessageExA");
  decltype(&ImmGetContext) getContext = Bind<decltype(ImmGetContext)>(imm, "ImmGetContext");
  decltype(&ImmReleaseContext) releaseContext = Bind<decltype(ImmReleaseContext)>(imm, "ImmReleaseContext");
  decltype(&ImmGetCompositionStringA) getString =
      Bind<decltype(ImmGetCompositionStringA)>(imm, "ImmGetCompositionStringA");
  decltype(&ImmSetOpenStatus) setOpenStatus = Bind<decltype(ImmSetOpenStatus)>(imm, "ImmSetOpenStatus");
  // Not used here, but a library without it is not the input method interface that the others belong to.
  decltype(&ImmGetOpenStatus) getOpenStatus = Bind<decltype(ImmGetOpenStatus)>(imm, "ImmGetOpenStatus");
  win::GlobalMemory conversionWindow;  // the input method may keep referring to it
};

std::optional<InputMethod> ime;

class InputContext : win::Guard {
 public:
  explicit InputContext(HWND hwnd) : hwnd_(hwnd), context_(ime ? ime->getContext(hwnd) : nullptr) {}
  ~InputContext() {
    if (context_) ime->releaseContext(hwnd_, context_);
  }

  operator HIMC() const { return context_; }

 private:
  HWND hwnd_;
  HIMC context_;
};

void SetImeOpenStatus(HWND hwnd, bool open) {
  if (const InputContext context{hwnd}) ime->setOpenStatus(context, open);
}

std::string ImeResultString(HWND hwnd) {
  const InputContext context{hwnd};
  const LONG length = context ? ime->getString(context, GCS_RESULTSTR, nullptr, 0) : 0;
  std::string text(static_cast<size_t>(std::max<LONG>(length, 0)), '\0');
  if (text.empty() || ime->getString(context, GCS_RESULTSTR, text.data(), static_cast<DWORD>(length)) < 0) return {};
  return text;
}

}  // namespace

bool LoadImeFunctions() {
  if (!ime.emplace().complete) ime.reset();
  return ImeAvailable();
}

void UnloadImeFunctions() { ime.reset(); }

bool ImeAvailable() { return ime.has_value(); }

void EnableIme(bool enable) {
  if (ime) ime->enable(nullptr, enable);
}

void SetImeConversionWindow(HWND hwnd) {
  if (!ime || ime->conversionWindow) return;
  ime->conversionWindow.Reset(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(IMESTRUCT)));
  {
    const win::LockedMemory<IMESTRUCT> request{ime->conversionWindow};
    // Without the block the input method cannot be told where to convert.
    if (!request) return UnloadImeFunctions();
    request.Get()->fnc = IME_SETCONVERSIONWINDOW;
    request.Get()->wParam = MCW_DEFAULT;
  }
  ime->sendMessage(hwnd, reinterpret_cast<LPARAM>(ime->conversionWindow.Get()));
}

LRESULT HandleImeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_IME_STARTCOMPOSITION:
      imeComposing = true;
      return 0;
    case WM_IME_ENDCOMPOSITION:
      imeComposing = false;
      if (OnWindows95()) {
        SetImeOpenStatus(hwnd, false);
        SetImeOpenStatus(hwnd, true);
      }
      return 0;
    case WM_IME_COMPOSITION:
      if (!(lParam & GCS_RESULTSTR)) break;
      PasteImeString(ImeResultString(hwnd));
      return 0;
    case WM_IME_REPORT:
      if (wParam == IR_STRING) PasteImeString(base::AsText(win::CopyFromGlobal(reinterpret_cast<HGLOBAL>(lParam))));
      return 0;
    case WM_IME_SETCONTEXT:
      if (wParam && SettingOn(Setting::DisableLocalIme)) EnableIme(false);
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace xserver
