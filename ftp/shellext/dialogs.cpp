#include "ftp/shellext/dialogs.h"

#include <algorithm>
#include <memory>

#include "base/com/object.h"
#include "base/nlr/language.h"
#include "base/win/dialog.h"
#include "base/win/guards.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/shellext/ids.h"

namespace ftp {
namespace {

// Ends with the id of the push button that is pressed. An empty caption or text leaves the template's.
class CFtpDialog final : public win::Dialog {
 public:
  CFtpDialog(int templateId, std::string caption, std::string text, HICON icon = nullptr)
      : Dialog(nlr::GetResourceInstance(), templateId),
        caption_(std::move(caption)),
        text_(std::move(text)),
        icon_(icon) {}

 private:
  void OnInit() override {
    if (!caption_.empty()) SetWindowTextA(Hwnd(), caption_.c_str());
    Centre();
    if (!text_.empty()) Item(IDC_MESSAGE_TEXT).SetText(text_);
    if (TemplateId() == IDD_MESSAGE || GetForegroundWindow() == GetWindow(Hwnd(), GW_OWNER))
      SetForegroundWindow(Hwnd());
  }

  // Over the owner, or over the whole screen without one, and kept on the screen.
  void Centre() const {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const HWND owner = GetParent(Hwnd());
    const RECT reference = owner ? win::WindowRect(owner) : RECT{0, 0, screenWidth, screenHeight};
    const RECT frame = win::WindowRect(Hwnd());
    const int width = win::Width(frame);
    const int height = win::Height(frame);
    int left = std::max<int>(0, reference.left + (win::Width(reference) - width) / 2);
    int top = std::max<int>(0, reference.top + (win::Height(reference) - height) / 2);
    if (left + width > screenWidth) left = screenWidth - width;
    if (top + height > screenHeight) top = screenHeight - height;
    MoveWindow(Hwnd(), left, top, width, height, TRUE);
  }

  void OnCommand(int id, int) override {
    if (Item(id).Send(WM_GETDLGCODE) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) End(id);
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM) override {
    if (message == WM_HELP || message == WM_CONTEXTMENU) return TRUE;
    if (message != WM_PAINT || !icon_) return std::nullopt;
    const RECT place = win::WindowRect(Item(IDC_MESSAGE_ICON));
    POINT corner{place.left, place.top};
    ScreenToClient(Hwnd(), &corner);
    DrawIcon(win::PaintDc{Hwnd()}, corner.x, corner.y, icon_);
    return 0;
  }

  std::string caption_;
  std::string text_;
  HICON icon_;
};

// As a COM object it keeps the shell from unloading the library; the handle covers the thread's last steps.
struct PendingMessage final : com::Object<IUnknown> {
  explicit PendingMessage(std::string message) : text(std::move(message)) {
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const char*>(win::ThisModule()),
                       library.Put());
  }

  std::string text;
  win::Library library;
};

DWORD WINAPI ShowPendingMessage(void* parameter) {
  auto* message = static_cast<PendingMessage*>(parameter);
  ShowErrorMessage(nullptr, message->text);
  const HMODULE library = message->library.Release();
  message->Release();
  FreeLibraryAndExitThread(library, 0);
}

}  // namespace

void ShowErrorMessage(HWND owner, const std::string& text) {
  CFtpDialog{IDD_MESSAGE, "", text, LoadIconA(nullptr, IDI_ERROR)}.RunModal(owner);
}

void ShowErrorMessageLater(const std::string& text) {
  auto message = com::Make<PendingMessage>(text);
  if (win::Handle{CreateThread(nullptr, 0, ShowPendingMessage, message.Get(), 0, nullptr)}) message.Detach();
}

bool ConfirmSiteDelete(HWND owner, const std::string& site) {
  return CFtpDialog{IDD_CONFIRM_DELETE, UiText(IDS_CONFIRM_SITE_DELETE), UiText(IDS_DELETE_SITE, {site})}.RunModal(
             owner) == IDYES;
}

bool ConfirmNamespaceDelete(HWND owner) { return CFtpDialog{IDD_DELETE_NAMESPACE, "", ""}.RunModal(owner) == IDYES; }

}  // namespace ftp
